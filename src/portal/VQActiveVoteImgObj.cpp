/*
 * Fills a vote banner from its dictionary. picURL is built from the picurl text, which is also
 * kept in basepicurl.
 */
#include "portal/VQActiveVoteImgObj.h"

#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"

void VQActiveVoteImgObj::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "title");
  vodid = textForKey(dic, "vodid");
  basepicurl = urlTextForKey(dic, "picurl");
  picURL = imageURLWithString(basepicurl);
  ifvote = integerForKey(dic, "ifvote");
}
