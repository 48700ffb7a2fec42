#pragma once

#include "foundation/URLList.h"
#include "portal/RUVKModel.h"

// A community post.
class HDModel : public RUVKModel {
 public:
  std::optional<std::string> desc;
  std::optional<std::string> hits;
  std::optional<URLList> imgURLs;
  std::optional<std::string> usericon;  // the poster's avatar URL text
  std::optional<std::string> postTime;
  std::optional<std::string> vodid;
  std::optional<std::string> type;  // "vod" marks a video post

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<HDModel>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<HDModel>(value);
  }
};
