/*
 * Fills a picture record from its dictionary, keeping the picurl text and building picURL from it.
 */
#include "portal/VQImageObj.h"

#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"

void VQImageObj::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "title");
  basepicurl = urlTextForKey(dic, "picurl");
  vodid = textForKey(dic, "vodid");
  picURL = imageURLWithString(basepicurl);
}
