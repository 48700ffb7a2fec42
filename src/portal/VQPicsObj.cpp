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
  // Every photo shows the set's description: one text for all of them, so a
  // long description is not held once per photo. The addresses are packed
  // in one block: a set of many photos keeps little more than its texts.
  BrowserPhotoList list;
  list.setCaption(BrowserPhoto::captionWithText(desc));
  std::size_t count = 0, bytes = 0;
  for (const auto& element : *urls) {
    if (!element.is_string()) continue;  // only texts name a picture
    ++count;
    bytes += element.get_ref<const std::string&>().size();
  }
  list.reserve(count, bytes);
  for (const auto& element : *urls) {
    if (element.is_string()) list.appendAddress(element.get_ref<const std::string&>());
  }
  photos = std::move(list);
}
