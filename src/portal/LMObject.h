#pragma once

#include "portal/RUVKModel.h"

// A column (video sub-column grid and column lists).
class LMObject : public RUVKModel {
 public:
  std::optional<std::string> desc;
  std::shared_ptr<NSURL> logo;  // the column's icon

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<LMObject>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<LMObject>(value);
  }
};
