#include "framework/XBListFetcher.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "net/HTTPRequestOperation.h"
#include "portal/FCHTTPClient.h"
#include "portal/XBWebRequestProtocol.h"

std::string XBListJSONItem::description() const { return JSON::description(value_.get()); }

XBListFetcher::XBListFetcher() = default;

XBListFetcher::~XBListFetcher() {
  // Completions hold the loader weakly, so the ones these cancellations
  // deliver find no loader.
  if (webRequest_) webRequest_->cancelAllRequests();
}

std::shared_ptr<XBWebRequestProtocol> XBListFetcher::webRequest() {
  if (!webRequest_) webRequest_ = FCHTTPClient::init();
  return webRequest_;
}

bool XBListFetcher::refreshList() {
  // Everything sent before this refresh is superseded: its completion is
  // dropped whatever it brings.
  ++generation_;
  if (webRequest_) webRequest_->cancelAllRequests();
  sendRequestWithLoadMore(false);
  return true;
}

bool XBListFetcher::loadMore() {
  if (!hasMore_) return false;
  sendRequestWithLoadMore(true);
  return true;
}

void XBListFetcher::sendRequestWithLoadMore(bool loadMore) {
  const HTTPParameters parameters = requestParameters_;
  std::weak_ptr<XBListFetcher> weak = weakSelf<XBListFetcher>();
  const std::uint64_t generation = generation_;
  // The started operation, so that the loader can keep the reply it parsed
  // instead of a copy.
  auto started = std::make_shared<std::weak_ptr<HTTPRequestOperation>>();
  *started = webRequest()->getWithURL_postDic_completion(
      requestURL_, parameters,
      [weak, generation, loadMore, started](const nlohmann::json* result, std::shared_ptr<NSError> error) {
        auto fetcher = weak.lock();
        if (!fetcher || fetcher->generation_ != generation) return;
        std::shared_ptr<const nlohmann::json> reply;
        if (result) {
          auto operation = started->lock();
          if (operation && operation->responseObject() == result) {
            reply = std::shared_ptr<const nlohmann::json>(operation, result);  // held with its operation
          } else {
            reply = std::make_shared<const nlohmann::json>(*result);
          }
        }
        fetcher->applyResponse_loadMore_error(std::move(reply), loadMore, std::move(error));
      });
}

void XBListFetcher::applyResponse_loadMore_error(std::shared_ptr<const nlohmann::json> response, bool loadMore,
                                                 std::shared_ptr<NSError> error) {
  auto keep = self<XBListFetcher>();  // the callback may drop the screen that owns the loader
  responses_ = std::move(response);
  const nlohmann::json* reply = responses_.get();

  // A reply that is not an object is a failed request; so is a "list" that
  // is not an array when no list callback reads it. A screen's list
  // callback decides itself what such a "list" holds (as a rule: nothing).
  if (reply && !error) {
    const nlohmann::json* list = reply->is_object() ? JSON::objectOrNil(*reply, "list") : nullptr;
    if (!reply->is_object() || (!generateListBlock_ && list && !list->is_array())) {
      error = FCHTTPClient::responseParamError(JSON::description(reply));
    }
  }

  std::optional<XBListItems> items;
  if (reply && !error) {
    if (generateListBlock_) {
      items = generateListBlock_(keep, *reply);
    } else if (const nlohmann::json* list = JSON::objectOrNil(*reply, "list")) {
      XBListItems page;
      page.reserve(list->size());
      for (const auto& element : *list) page.push_back(std::make_shared<XBListJSONItem>(responses_, element));
      items = std::move(page);
    }
  }

  if (!loadMore) list_.clear();
  if (items) list_.insert(list_.end(), items->begin(), items->end());
  hasMore_ = reply && !error ? JSON::boolValue(JSON::objectOrNil(*reply, "status")) : false;
  responseDate_ = NSDate::date();
  lastError_ = error;
  if (dataChangedBlock_) {
    auto block = dataChangedBlock_;  // the callback may replace it
    block(keep, loadMore, items, error);
  }
}

bool XBListFetcher::shouldShowNoMoreStatus() const { return !list_.empty() && !hasMore_; }

bool XBListFetcher::shouldShowEmptyStatus() const { return list_.empty() && !lastError_; }

bool XBListFetcher::shouldShowErrorStatus() const { return lastError_ && list_.empty(); }
