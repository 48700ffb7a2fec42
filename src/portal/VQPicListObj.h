#pragma once

#include "portal/RUVKModel.h"

// A picture set in the picture-gallery list (it carries no title).
class VQPicListObj : public RUVKModel {
 public:
  std::optional<std::string> desc;
  std::optional<std::string> hits;
  std::optional<std::string> comments;  // comment count
  std::optional<std::string> digg_num;  // like count
  std::shared_ptr<NSURL> picURL;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQPicListObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQPicListObj>(value);
  }
};
