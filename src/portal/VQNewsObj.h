#pragma once

#include "foundation/URLList.h"
#include "portal/RUVKModel.h"

// A news or video item of the news lists.
class VQNewsObj : public RUVKModel {
 public:
  std::optional<std::string> desc;
  std::optional<std::string> hits;  // view count
  std::optional<URLList> imgURLs;   // pictures of "picurl"
  std::optional<std::string> img;
  std::optional<std::string> postTime;  // seconds since 1970 as text
  std::optional<std::string> vodid;     // non-empty for a video item

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQNewsObj>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQNewsObj>(value);
  }
};
