/*
 * Fills a comment from its dictionary, using "username" as the name and "content" as conTent.
 */
#include "portal/VQCommentModel.h"

#include <nlohmann/json.hpp>

void VQCommentModel::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  conTent = textForKey(dic, "content");
  name = textForKey(dic, "username");
  postTime = textForKey(dic, "posttime");
}
