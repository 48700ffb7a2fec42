#include "portal/VQPicsObj.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSURL.h"
#include "kits/BrowserPhoto.h"

void VQPicsObj::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "title");
  desc = textForKey(dic, "description");
  hits = textForKey(dic, "hits");
  comments = textForKey(dic, "comments");
  digg_num = textForKey(dic, "digg_num");
  const nlohmann::json* urls = JSON::objectOrNil(dic, "photourl");
  if (!urls || !urls->is_array()) return;
  std::vector<std::shared_ptr<BrowserPhoto>> list;
  // Every photo shows the set's description: one text for all of them, so a
  // long description is not held once per photo.
  const auto caption = BrowserPhoto::captionWithText(desc);
  for (const auto& element : *urls) {
    if (!element.is_string()) continue;  // only texts name a picture
    // Read as a URL when it shows: a set of many photos keeps only their texts.
    auto photo = BrowserPhoto::photoWithURLString(element.get<std::string>());
    photo->caption = caption;
    list.push_back(std::move(photo));
  }
  photos = std::move(list);
}
