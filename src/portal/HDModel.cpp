/*
 * Fills a community post from one parsed JSON object: eight text fields read by their keys, then
 * the picture list.
 */
#include "portal/HDModel.h"

#include <nlohmann/json.hpp>

void HDModel::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "title");
  desc = textForKey(dic, "description");
  hits = textForKey(dic, "hits");
  postTime = textForKey(dic, "posttime");
  type = textForKey(dic, "type");
  vodid = textForKey(dic, "vodid");
  usericon = textForKey(dic, "icon");
  readPictureList(dic, imgURLs);
}
