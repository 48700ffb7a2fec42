/*
 * Maps each keyword to the image resource at the same index. The attribute for a keyword is built
 * from that resource's PNG, read at scale 2, with its size written as whole-number strings.
 */
#include "framework/RUVKImageHandler.h"

#include <algorithm>
#include <cstdio>

#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"

namespace {
std::string wholeNumber(double value) {
  char text[64];
  // "%.f" prints no decimals and rounds, so 21.7 becomes "22".
  std::snprintf(text, sizeof text, "%.f", value);
  return text;
}
}  // namespace

RUVKImageHandler::RUVKImageHandler() : keywordArray_{"[-pt-]"}, imageArray_{"hpit"} {}

std::shared_ptr<RUVKImageHandler> RUVKImageHandler::sharedImageHandler() {
  // A function-local static, so the handler is constructed only once, even when first calls are
  // concurrent.
  static const std::shared_ptr<RUVKImageHandler> shared = std::make_shared<RUVKImageHandler>();
  return shared;
}

bool RUVKImageHandler::isImageKeyword(const std::string& text) {
  return std::find(keywordArray_.begin(), keywordArray_.end(), text) != keywordArray_.end();
}

std::optional<TTImageAttr> RUVKImageHandler::getImageAttrWithKeyword(const std::string& keyword) {
  auto it = std::find(keywordArray_.begin(), keywordArray_.end(), keyword);
  if (it == keywordArray_.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(it - keywordArray_.begin());
  // A keyword with no image at its index yields nothing instead of reading past imageArray_.
  if (index >= imageArray_.size()) return std::nullopt;
  auto url = resourceURL(imageArray_[index], "png");
  if (!url) return std::nullopt;  // the artwork is missing
  std::string data;
  // A missing resource, an unreadable file or data that does not decode each end in nullopt.
  if (!FileUtil::readFile(url->path(), data)) return std::nullopt;
  auto image = UIImage::imageWithData(data, 2.0);
  if (!image) return std::nullopt;
  const CGSize size = image->size();
  // The width is passed as it is and the height is reduced by one before both are rounded.
  return TTImageAttr{wholeNumber(size.width), wholeNumber(size.height - 1), "1", url};
}
