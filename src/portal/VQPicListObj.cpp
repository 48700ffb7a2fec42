/*
 * Fills a gallery entry from its dictionary; name is not set here.
 */
#include "portal/VQPicListObj.h"

#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"

void VQPicListObj::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  desc = textForKey(dic, "description");
  hits = textForKey(dic, "hits");
  comments = textForKey(dic, "comments");
  digg_num = textForKey(dic, "digg_num");
  // picURL is built only when picurl text is present; otherwise it keeps its earlier value.
  if (auto text = urlTextForKey(dic, "picurl")) picURL = imageURLWithString(text);
}
