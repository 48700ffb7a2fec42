/*
 * Fills a schedule programme from its dictionary and clears both current flags, which schedule
 * screens set later.
 */
#include "portal/VQPlayBillObj.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"

void VQPlayBillObj::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "name");
  time = textForKey(dic, "time");
  const nlohmann::json* flag = JSON::objectOrNil(dic, "enabled");
  // A JSON boolean true, or the text "True", both give false.
  enabled = flag && flag->is_string() && flag->get_ref<const std::string&>() == "true";
  playurl = textForKey(dic, "ios");
  if (playurl == "null") playurl = "";
  currentPlay = false;
  currentLive = false;
}
