#pragma once

#include <memory>

#include "foundation/NSObject.h"

class NSURL;

// A request for a URL as web views load it: the URL, a cache policy (the
// platform's values; 0 is the default) and a time-out.
class NSURLRequest : public NSObject {
 public:
  NSURLRequest(std::shared_ptr<NSURL> url, int cachePolicy = 0, double timeoutInterval = 60.0)
      : url_(std::move(url)), cachePolicy_(cachePolicy), timeoutInterval_(timeoutInterval) {}

  static std::shared_ptr<NSURLRequest> requestWithURL(std::shared_ptr<NSURL> url) {
    return std::make_shared<NSURLRequest>(std::move(url));
  }
  static std::shared_ptr<NSURLRequest> requestWithURL_cachePolicy_timeoutInterval(std::shared_ptr<NSURL> url,
                                                                                  int cachePolicy, double timeout) {
    return std::make_shared<NSURLRequest>(std::move(url), cachePolicy, timeout);
  }

  const std::shared_ptr<NSURL>& URL() const { return url_; }
  int cachePolicy() const { return cachePolicy_; }
  double timeoutInterval() const { return timeoutInterval_; }

 private:
  std::shared_ptr<NSURL> url_;
  int cachePolicy_;
  double timeoutInterval_;
};
