#pragma once

#include <memory>

#include "foundation/NSObject.h"

class NSURL;

// A request for a URL as web views load it.
class NSURLRequest : public NSObject {
 public:
  explicit NSURLRequest(std::shared_ptr<NSURL> url) : url_(std::move(url)) {}

  static std::shared_ptr<NSURLRequest> requestWithURL(std::shared_ptr<NSURL> url) {
    return std::make_shared<NSURLRequest>(std::move(url));
  }

  const std::shared_ptr<NSURL>& URL() const { return url_; }

 private:
  std::shared_ptr<NSURL> url_;
};
