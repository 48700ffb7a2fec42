/*
 * Fills the profile from the response dictionary, mapping "truename" to nickname and "question" to
 * referee.
 */
#include "portal/UserInfo.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"

void UserInfo::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  email = textForKey(dic, "email");
  name = textForKey(dic, "name");
  nickname = textForKey(dic, "truename");
  icon = textForKey(dic, "icon");
  // Without a "sex" key, the field keeps its earlier value.
  if (const nlohmann::json* code = JSON::objectOrNil(dic, "sex")) {
    sex = JSON::stringValue(code) == "1" ? "男" : "女";
  }
  referee = textForKey(dic, "question");
}
