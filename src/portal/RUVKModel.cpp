/*
 * Turns JSON objects from portal replies into records. modelsOfClass walks an array through
 * forEachObjectElement and calls each new record's initWithDictionary, which reads fields with
 * textForKey, urlTextForKey, integerForKey and readPictureList. isEqual, hash and copyWithZone all
 * rest on the id text.
 */
#include "portal/RUVKModel.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/URLList.h"
#include "foundation/NSURL.h"

void RUVKModel::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "name");
}

std::optional<RUVKModelList<RUVKModel>> RUVKModel::modelsWithDics(const nlohmann::json* value) {
  return modelsOfClass<RUVKModel>(value);
}

std::shared_ptr<NSURL> RUVKModel::imageURLWithString(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return NSURL::URLWithString(*text);
}

bool RUVKModel::isEqual(const NSObject* other) const {
  const auto* record = dynamic_cast<const RUVKModel*>(other);
  if (!record || !mid || !record->mid) return false;
  return *mid == *record->mid;
}

// Equal ids give equal hashes; every record without an id hashes to 0.
std::size_t RUVKModel::hash() const { return mid ? std::hash<std::string>{}(*mid) : 0; }

// Only id and name are copied; basepicurl and isRead keep their defaults.
std::shared_ptr<RUVKModel> RUVKModel::copyWithZone() const {
  auto record = std::make_shared<RUVKModel>();
  record->mid = mid;
  record->name = name;
  return record;
}

std::string RUVKModel::description() const {
  return "[" + mid.value_or("(null)") + ":" + name.value_or("(null)") + "]";
}

bool RUVKModel::forEachObjectElement(const nlohmann::json* value,
                                     const std::function<void(const nlohmann::json&)>& body) {
  if (!value || !value->is_array()) return false;
  for (const auto& element : *value) {
    if (element.is_object()) body(element);
  }
  return true;
}

std::optional<std::string> RUVKModel::textForKey(const nlohmann::json& dic, std::string_view key) {
  return JSON::stringValue(JSON::objectOrNil(dic, key));
}

// Unlike textForKey, a number here gives nothing rather than its decimal text.
std::optional<std::string> RUVKModel::urlTextForKey(const nlohmann::json& dic, std::string_view key) {
  const nlohmann::json* value = JSON::objectOrNil(dic, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

long long RUVKModel::integerForKey(const nlohmann::json& dic, std::string_view key) {
  return JSON::integerValue(JSON::objectOrNil(dic, key));
}

void RUVKModel::readPictureList(const nlohmann::json& dic, std::optional<URLList>& imgURLs) {
  const nlohmann::json* array = JSON::objectOrNil(dic, "picurl");
  if (!array || !array->is_array()) return;
  URLList urls;
  std::shared_ptr<NSURL> first;
  for (const auto& element : *array) {
    // The is_string test comes first because get_ref on a value of any other type throws.
    if (!element.is_string() || element.get_ref<const std::string&>().empty()) continue;
    const auto& text = element.get_ref<const std::string&>();
    auto url = NSURL::URLWithString(text);
    if (!url) continue;
    // basepicurl takes the first URL's absoluteString, while the list keeps each text as it was
    // given.
    if (!first) first = url;
    urls.appendText(text);
  }
  if (!first) return;
  basepicurl = first->absoluteString();
  imgURLs = std::move(urls);
}
