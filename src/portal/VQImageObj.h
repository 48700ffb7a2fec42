/*
 * Declares a picture record that holds a built image URL and a vodid, with modelsWithDics turning
 * a JSON value into a list of them.
 */
#pragma once

#include "portal/RUVKModel.h"

// A banner or home-section picture.
class VQImageObj : public RUVKModel {
 public:
  std::shared_ptr<NSURL> picURL;
  std::optional<std::string> vodid;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQImageObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQImageObj>(value);
  }
};
