/*
 * Fills a home section, reading its "listdata" value into a list of picture records.
 */
#include "portal/VQIndexModel.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"

void VQIndexModel::initWithDictionary(const nlohmann::json& dic) {
  isRead = false;
  mid = textForKey(dic, "id");
  name = textForKey(dic, "name");
  logoUrl = textForKey(dic, "logo");
  contentList = VQImageObj::modelsWithDics(JSON::objectOrNil(dic, "listdata"));
}
