#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/TTImageAttrHandler.h"

// The application's image-attribute handler: the keyword "[-pt-]" is drawn
// with the picture "hpit"; splitting, image and GIF loading are the base's.
class RUVKImageHandler : public TTImageAttrHandler {
 public:
  RUVKImageHandler();

  // The process's one handler, made on first use.
  static std::shared_ptr<RUVKImageHandler> sharedImageHandler();

  const std::vector<std::string>& keywordArray() const { return keywordArray_; }
  const std::vector<std::string>& imageArray() const { return imageArray_; }

  // TTImageAttrDelegate:
  bool isImageKeyword(const std::string& text) override;
  std::optional<TTImageAttr> getImageAttrWithKeyword(const std::string& keyword) override;

 private:
  // The keyword at index i is drawn with the image resource at index i.
  std::vector<std::string> keywordArray_;
  std::vector<std::string> imageArray_;
};
