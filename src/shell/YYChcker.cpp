/*
 * Runs the update check: updatecheck sends the request, handleReply compares the published version
 * with the installed one and shows an alert or, for a user-requested check, a toast, and
 * alertView_clickedButtonAtIndex opens the address its alert was made for. Each alert is kept as
 * an Offer with its own address.
 */
#include "shell/YYChcker.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSBundle.h"
#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/StringText.h"
#include "portal/FCHTTPClient.h"
#include "portal/FCUtil.h"
#include "portal/PortalRequest.h"
#include "uikit/UIApplication.h"

namespace {

// The platform's reading of a version as a single-precision number, widened.
double versionValue(const nlohmann::json* value) { return static_cast<float>(JSON::doubleValue(value)); }

// The URL of an address when it is an http or https one.
std::shared_ptr<NSURL> openableURL(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  auto url = NSURL::URLWithString(*text);
  if (!url) return nullptr;
  // A URL without a scheme reads as an empty scheme and is refused.
  const std::string scheme = url->scheme().value_or("");
  const std::string lower = StringText::lowercase(scheme);
  return lower == "http" || lower == "https" ? url : nullptr;
}

}  // namespace

std::shared_ptr<YYChcker> YYChcker::sharedChecker() {
  // The pointer is allocated once and never deleted, so the checker outlives static destruction at
  // exit.
  static auto* checker = new std::shared_ptr<YYChcker>(std::make_shared<YYChcker>());
  return *checker;
}

double YYChcker::getInfoVersion() {
  const auto text = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
  return static_cast<float>(JSON::doubleValueOfText(text.value_or("")));
}

void YYChcker::updatecheck(long flag) {
  ++checkCount_;
  std::weak_ptr<YYChcker> weak = weakSelf<YYChcker>();
  PortalRequest::GET(*FCHTTPClient::sharedClient(), "updateios.php", {},
                     [weak, flag](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
                       auto self = weak.lock();
                       // A checker already released ignores the reply.
                       if (!self) return;
                       if (error) {
                         NSLog(error->description());
                         return;
                       }
                       self->handleReply(reply, flag);
                     });
}

void YYChcker::handleReply(const nlohmann::json* reply, long flag) {
  // A reply that is not an object with status 1, or whose version is not newer, falls through to
  // the toast check.
  if (reply && reply->is_object() && JSON::integerValue(JSON::objectOrNil(*reply, "status")) == 1) {
    const double published = versionValue(JSON::objectOrNil(*reply, "version"));
    if (getInfoVersion() < published) {
      updateUrl_ = JSON::stringValue(JSON::objectOrNil(*reply, "apkurl"));
      auto alert = std::make_shared<UIAlertView>(
          std::string("更新"), JSON::stringValue(JSON::objectOrNil(*reply, "msg")), weakSelf<YYChcker>(),
          std::string("以后再说"), std::vector<std::string>{"更新"});
      // Offers whose alert is gone are dropped before the new one is added, so the list does not
      // grow over repeated checks.
      std::erase_if(offers_, [](const Offer& o) { return o.alert.expired(); });
      offers_.push_back({alert, updateUrl_});
      alert->show();
      return;
    }
  }
  if (flag == 1) FCUtil::showTopInfo("已经是最新版本");
}

void YYChcker::alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) {
  auto it = std::find_if(offers_.begin(), offers_.end(), [&](const Offer& o) { return o.alert.lock() == alertView; });
  if (it == offers_.end()) return;
  // Copied before erase, because erasing invalidates the iterator.
  const std::optional<std::string> address = it->url;
  offers_.erase(it);
  // Button 0 is the cancel button "以后再说", button 1 the single other button "更新".
  if (buttonIndex != 1) return;
  if (auto url = openableURL(address)) UIApplication::sharedApplication()->openURL(url);
}

void YYChcker::resetForTesting() {
  checkCount_ = 0;
  updateUrl_.reset();
  offers_.clear();
}
