/*
 * Fills a column record from one parsed JSON object: id, name, description, and the logo as an
 * image URL.
 */
#include "portal/LMObject.h"

#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"

void LMObject::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "name");
  desc = textForKey(dic, "descrip");  // the portal spells the key so
  logo = imageURLWithString(urlTextForKey(dic, "logo"));
}
