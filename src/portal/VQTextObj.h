#pragma once

#include "portal/RUVKModel.h"

// The home notice: an id and a title of its own (name stays absent).
class VQTextObj : public RUVKModel {
 public:
  std::optional<std::string> title;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQTextObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQTextObj>(value);
  }
};
