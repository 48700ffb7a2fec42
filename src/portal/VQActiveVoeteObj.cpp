/*
 * Fills a vote topic from its dictionary, clears isRead, and reads the picture list from the same
 * dictionary into imgURLs.
 */
#include "portal/VQActiveVoeteObj.h"

#include <nlohmann/json.hpp>

void VQActiveVoeteObj::initWithDictionary(const nlohmann::json& dic) {
  isRead = false;
  mid = textForKey(dic, "id");
  name = textForKey(dic, "title");
  desc = textForKey(dic, "description");
  hits = textForKey(dic, "hits");
  postTime = textForKey(dic, "posttime");
  vodid = textForKey(dic, "vodid");
  img = textForKey(dic, "icon");
  readPictureList(dic, imgURLs);
  ifvote = integerForKey(dic, "ifvote");
}
