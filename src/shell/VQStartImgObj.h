#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "portal/RUVKModel.h"

// One published launch image: its id ("id", archived as "mid") and the
// absolute URL of the picture ("picurl" in the reply and the archive).
class VQStartImgObj : public RUVKModel {
 public:
  std::optional<std::string> imgurl;

  // Reads only "id" and "picurl" (a JSON null reads as absent).
  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQStartImgObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQStartImgObj>(value);
  }

  // Keyed coding: "mid" and "picurl" (absent fields are left out).
  void encodeWithCoder(nlohmann::json& coder) const;
  void initWithCoder(const nlohmann::json& coder);
};
