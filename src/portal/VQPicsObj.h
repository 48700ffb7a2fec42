#pragma once

#include "kits/BrowserPhoto.h"
#include "portal/RUVKModel.h"

// One picture set with its photos for the photo browser.
class VQPicsObj : public RUVKModel {
 public:
  std::optional<std::string> desc;
  std::optional<std::string> hits;
  std::optional<std::string> comments;
  std::optional<std::string> digg_num;
  // One photo per text of "photourl", each captioned with desc (one shared
  // text); the addresses are held packed until a photo is asked for.
  std::optional<BrowserPhotoList> photos;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQPicsObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQPicsObj>(value);
  }
};
