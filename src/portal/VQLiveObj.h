#pragma once

#include "portal/RUVKModel.h"

// A TV channel or radio station.
class VQLiveObj : public RUVKModel {
 public:
  std::optional<std::string> desc;
  std::shared_ptr<NSURL> picURL;       // the channel's logo
  std::optional<std::string> liveurl;  // the stream URL text

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQLiveObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQLiveObj>(value);
  }
};
