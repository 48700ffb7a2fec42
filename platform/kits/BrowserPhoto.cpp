#include "kits/BrowserPhoto.h"

#include "foundation/NSURL.h"

std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithURL(std::shared_ptr<NSURL> url) {
  auto photo = std::make_shared<BrowserPhoto>();
  photo->photoURL = std::move(url);
  return photo;
}
