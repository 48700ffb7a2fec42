/*
 * Fills a channel from its dictionary. Only the picture URL is built; the stream URL stays as
 * text.
 */
#include "portal/VQLiveObj.h"

#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"

void VQLiveObj::initWithDictionary(const nlohmann::json& dic) {
  liveurl = textForKey(dic, "liveurl");
  mid = textForKey(dic, "id");
  name = textForKey(dic, "title");
  desc = textForKey(dic, "description");
  picURL = imageURLWithString(urlTextForKey(dic, "picurl"));
}
