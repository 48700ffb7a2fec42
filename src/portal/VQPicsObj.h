#pragma once

#include "portal/RUVKModel.h"

class BrowserPhoto;

// One picture set with its photos for the photo browser.
class VQPicsObj : public RUVKModel {
 public:
  std::optional<std::string> desc;
  std::optional<std::string> hits;
  std::optional<std::string> comments;
  std::optional<std::string> digg_num;
  // One photo per text of "photourl", each captioned with desc (one shared text).
  std::optional<std::vector<std::shared_ptr<BrowserPhoto>>> photos;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQPicsObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQPicsObj>(value);
  }
};
