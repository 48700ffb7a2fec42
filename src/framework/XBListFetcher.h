#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/NSDate.h"
#include "foundation/NSObject.h"
#include "net/HTTPRequest.h"

class NSError;
class NSURL;
class XBWebRequestProtocol;

// The items of a list: records, or (on a loader without a generate-list
// callback) the elements of the reply's "list" held as XBListJSONItem.
using XBListItems = std::vector<std::shared_ptr<NSObject>>;

// One element of a reply's "list", kept as parsed: in place in its reply,
// which it keeps (the elements of a page share one reply rather than each
// holding a copy of its element).
class XBListJSONItem : public NSObject {
 public:
  XBListJSONItem(std::shared_ptr<const nlohmann::json> reply, const nlohmann::json& element)
      : value_(std::move(reply), &element) {}

  const nlohmann::json& value() const { return *value_; }
  std::string description() const override;

 private:
  std::shared_ptr<const nlohmann::json> value_;  // the element, owning its reply
};

// The cursor-paged list loader of a list screen. It GETs one portal list
// endpoint (an absolute URL) with the parameters the screen puts into it,
// keeps every item loaded since the last refresh, and reports each reply
// through dataChangedBlock, on the main run loop.
//
// A refresh cancels every earlier request of the loader; the completions of
// the requests it supersedes are dropped (no change to the list, no
// callback). A load-more cancels nothing. Destroying the loader cancels its
// requests and no callback follows. Completions hold the loader weakly.
class XBListFetcher : public NSObject {
 public:
  // Turns a reply (a JSON object) into the page's items; nothing for none.
  using GenerateListBlock = std::function<std::optional<XBListItems>(const std::shared_ptr<XBListFetcher>& fetcher,
                                                                     const nlohmann::json& reply)>;
  // Told after every reply: the loadMore flag of its request, the page's
  // items (nothing after a failure) and the error (nullptr after a success).
  using DataChangedBlock =
      std::function<void(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                         const std::optional<XBListItems>& items, const std::shared_ptr<NSError>& error)>;

  XBListFetcher();
  ~XBListFetcher() override;

  // Cancels every running request, then sends the first-page request.
  // Always answers true.
  bool refreshList();
  // Sends the next-page request and answers true; answers false, sending
  // nothing and calling nothing, while hasMore is false.
  bool loadMore();

  // The list holds items and hasMore is false.
  bool shouldShowNoMoreStatus() const;
  // The list is empty and the last reply brought no error.
  bool shouldShowEmptyStatus() const;
  // The last reply brought an error and the list is empty.
  bool shouldShowErrorStatus() const;

  // Absolute URL of the list endpoint.
  const std::shared_ptr<NSURL>& requestURL() const { return requestURL_; }
  void setRequestURL(std::shared_ptr<NSURL> url) { requestURL_ = std::move(url); }
  // Query parameters of the following requests (copied into each request).
  const HTTPParameters& requestParameters() const { return requestParameters_; }
  void setRequestParameters(HTTPParameters parameters) { requestParameters_ = std::move(parameters); }
  // Kept for the caller; no request carries it. 20 at first.
  std::int64_t pageSize() const { return pageSize_; }
  void setPageSize(std::int64_t size) { pageSize_ = size; }

  const GenerateListBlock& generateListBlock() const { return generateListBlock_; }
  void setGenerateListBlock(GenerateListBlock block) { generateListBlock_ = std::move(block); }
  const DataChangedBlock& dataChangedBlock() const { return dataChangedBlock_; }
  void setDataChangedBlock(DataChangedBlock block) { dataChangedBlock_ = std::move(block); }

  // Every item loaded since the last refresh, in server order.
  XBListItems& list() { return list_; }
  const XBListItems& list() const { return list_; }
  void setList(XBListItems list) { list_ = std::move(list); }

  // Whether the last reply said that more pages follow ("status" read as a
  // boolean).
  bool hasMore() const { return hasMore_; }
  // When the last reply was applied; nothing before the first.
  const std::optional<NSDate>& responseDate() const { return responseDate_; }
  // The error of the last reply; nullptr after a successful one.
  const std::shared_ptr<NSError>& lastError() const { return lastError_; }
  // The last reply as received; nullptr after a transfer failure.
  const std::shared_ptr<const nlohmann::json>& responses() const { return responses_; }
  void setResponses(std::shared_ptr<const nlohmann::json> reply) { responses_ = std::move(reply); }

  // The request interface: when none was set, the loader makes its own
  // FCHTTPClient (never the shared one) on first use.
  std::shared_ptr<XBWebRequestProtocol> webRequest();
  void setWebRequest(std::shared_ptr<XBWebRequestProtocol> webRequest) { webRequest_ = std::move(webRequest); }

  // Applies one reply (or, with error set, a failed request) as the
  // completion of a request with this loadMore flag does; the loader keeps
  // the reply as responses. A reply that is not a JSON object, or whose
  // "list" is neither an array nor missing or null, is applied as a failed
  // request (XBWebRequestErrorDomain code 5).
  void applyResponse_loadMore_error(std::shared_ptr<const nlohmann::json> reply, bool loadMore,
                                    std::shared_ptr<NSError> error);

 private:
  void sendRequestWithLoadMore(bool loadMore);

  std::shared_ptr<NSURL> requestURL_;
  HTTPParameters requestParameters_;
  std::int64_t pageSize_ = 20;
  GenerateListBlock generateListBlock_;
  DataChangedBlock dataChangedBlock_;
  XBListItems list_;
  bool hasMore_ = false;
  std::optional<NSDate> responseDate_;
  std::shared_ptr<NSError> lastError_;
  std::shared_ptr<const nlohmann::json> responses_;
  std::shared_ptr<XBWebRequestProtocol> webRequest_;
  // Bumped by every refresh; a completion of an older generation is dropped.
  std::uint64_t generation_ = 0;
};
