#include "kits/BrowserPhoto.h"

#include "foundation/NSURL.h"

std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithURL(std::shared_ptr<NSURL> url) {
  auto photo = std::make_shared<BrowserPhoto>();
  photo->url_ = std::move(url);
  return photo;
}

std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithURLString(std::string text) {
  auto photo = std::make_shared<BrowserPhoto>();
  photo->urlText_ = std::move(text);
  return photo;
}

std::shared_ptr<NSURL> BrowserPhoto::photoURL() const {
  if (urlText_) {
    url_ = NSURL::URLWithString(*urlText_);
    urlText_.reset();
  }
  return url_;
}

std::shared_ptr<const std::string> BrowserPhoto::captionWithText(const std::optional<std::string>& text) {
  return text ? std::make_shared<const std::string>(*text) : nullptr;
}
