#pragma once

#include "portal/RUVKModel.h"

// A comment on an item; name is the commenter's user name.
class VQCommentModel : public RUVKModel {
 public:
  std::optional<std::string> conTent;
  std::optional<std::string> postTime;

  void initWithDictionary(const nlohmann::json& dic) override;
  static std::optional<RUVKModelList<VQCommentModel>> modelsWithDics(const nlohmann::json* value) {
    return modelsOfClass<VQCommentModel>(value);
  }
};
