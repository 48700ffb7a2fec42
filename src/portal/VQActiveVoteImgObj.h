/*
 * Declares the vote-banner record: a built picture URL, a vodid text and the ifvote number, all
 * filled by initWithDictionary.
 */
#pragma once

#include <cstdint>

#include "portal/RUVKModel.h"

// A banner picture of the vote list.
class VQActiveVoteImgObj : public RUVKModel {
 public:
  std::shared_ptr<NSURL> picURL;
  std::optional<std::string> vodid;
  std::int64_t ifvote = 0;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQActiveVoteImgObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQActiveVoteImgObj>(value);
  }
};
