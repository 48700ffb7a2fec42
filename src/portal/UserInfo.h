#pragma once

#include "portal/FCUser.h"

// The profile of a user as the profile request returns it; never stored.
class UserInfo : public FCUser {
 public:
  std::optional<std::string> email;
  std::optional<std::string> sex;  // "男" for the code "1", "女" for any other
  std::optional<std::string> referee;
  std::optional<std::string> beathday;
  std::optional<std::string> introduce;

  void initWithDictionary(const nlohmann::json& dic) override;
};
