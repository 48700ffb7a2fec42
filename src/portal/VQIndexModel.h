#pragma once

#include "portal/RUVKModel.h"
#include "portal/VQImageObj.h"

// A section of the home page: a title and its rows.
class VQIndexModel : public RUVKModel {
 public:
  std::optional<std::string> logoUrl;  // the "logo" text as given
  std::optional<RUVKModelList<VQImageObj>> contentList;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQIndexModel>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQIndexModel>(value);
  }
};
