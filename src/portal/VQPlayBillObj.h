#pragma once

#include "portal/RUVKModel.h"

// A programme of a schedule.
class VQPlayBillObj : public RUVKModel {
 public:
  std::optional<std::string> time;     // start time text
  bool enabled = false;                // "enabled" is exactly the text "true"
  std::optional<std::string> playurl;  // play-back stream ("ios"; the text "null" reads as "")
  bool currentPlay = false;            // set by schedule screens
  bool currentLive = false;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQPlayBillObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQPlayBillObj>(value);
  }
};
