/*
 * Fills a text record with only its id and title.
 */
#include "portal/VQTextObj.h"

#include <nlohmann/json.hpp>

void VQTextObj::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  title = textForKey(dic, "title");
}
