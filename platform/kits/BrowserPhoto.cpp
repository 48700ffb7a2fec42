#include "kits/BrowserPhoto.h"

#include "foundation/NSURL.h"

std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithURL(std::shared_ptr<NSURL> url) {
  auto photo = std::make_shared<BrowserPhoto>();
  photo->photoURL = std::move(url);
  return photo;
}

std::shared_ptr<const std::string> BrowserPhoto::captionWithText(const std::optional<std::string>& text) {
  return text ? std::make_shared<const std::string>(*text) : nullptr;
}
