#pragma once

#include <cstdint>

#include "portal/RUVKModel.h"

// A favourite read back from the local favourites table (never from JSON).
class VQCollectObj : public RUVKModel {
 public:
  std::optional<std::string> collecttime;
  std::int32_t type = 0;

  static std::optional<RUVKModelList<VQCollectObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQCollectObj>(value);
  }
};
