/*
 * Fills a news item from its dictionary, reads the picture list into imgURLs, and marks the item
 * unread.
 */
#include "portal/VQNewsObj.h"

#include <nlohmann/json.hpp>

void VQNewsObj::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "title");
  desc = textForKey(dic, "description");
  hits = textForKey(dic, "hits");
  postTime = textForKey(dic, "posttime");
  vodid = textForKey(dic, "vodid");
  img = textForKey(dic, "icon");
  readPictureList(dic, imgURLs);
  isRead = false;
}
