/*
 * Declares a vote-topic record whose fields mirror a news item plus the ifvote number.
 */
#pragma once

#include <cstdint>

#include "foundation/URLList.h"
#include "portal/RUVKModel.h"

// A vote topic of the vote list.
class VQActiveVoeteObj : public RUVKModel {
 public:
  std::optional<std::string> desc;
  std::optional<std::string> hits;
  std::optional<URLList> imgURLs;
  std::optional<std::string> img;
  std::optional<std::string> postTime;
  std::optional<std::string> vodid;
  std::int64_t ifvote = 0;  // 1 marks a vote topic

  void initWithDictionary(const nlohmann::json& dic) override;
  // Passes the value straight to modelsOfClass, which decides what an absent or non-list value
  // gives.
  static std::optional<RUVKModelList<VQActiveVoeteObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQActiveVoeteObj>(value);
  }
};
