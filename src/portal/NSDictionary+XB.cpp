/*
 * Implements the JSON forms of the nil-safe dictionary reads and the two query-string builders;
 * the std::map lookups are header templates. Every JSON lookup goes through JSON::objectOrNil, and
 * the defaulting readers answer a copy of either the found value or a fixed text. Both queryString
 * forms put "&" only between pairs and pass each value, never the key, through
 * NSString_XB::URLEncodedString.
 */
#include "portal/NSDictionary+XB.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "portal/NSString+XB.h"

namespace NSDictionary_XB {

const nlohmann::json* objectOrNilForKey(const nlohmann::json& dictionary, std::string_view key) {
  return JSON::objectOrNil(dictionary, key);
}

const nlohmann::json* objectOrNilForKey(const nlohmann::json* dictionary, std::string_view key) {
  return JSON::objectOrNil(dictionary, key);
}

nlohmann::json objectOrSpaceStrForKey(const nlohmann::json& dictionary, std::string_view key) {
  const nlohmann::json* value = JSON::objectOrNil(dictionary, key);
  // The fallback is a JSON string, so a missing number comes back as the text " ", not as a
  // number.
  return value ? *value : nlohmann::json(" ");
}

nlohmann::json objectOrZeroStrForKey(const nlohmann::json& dictionary, std::string_view key) {
  const nlohmann::json* value = JSON::objectOrNil(dictionary, key);
  // Likewise the fallback is the JSON string "0", not the number 0.
  return value ? *value : nlohmann::json("0");
}

bool hasObjectEqualTo(const nlohmann::json& dictionary, const nlohmann::json& value) {
  if (!dictionary.is_object()) return false;
  // Iterating a JSON object visits its values, not its keys; arrays and scalars were already
  // answered false above.
  for (const auto& element : dictionary) {
    if (element == value) return true;
  }
  return false;
}

bool hasObjectIdenticalTo(const nlohmann::json& dictionary, const nlohmann::json& value) {
  return hasObjectEqualTo(dictionary, value);
}

bool hasKeyEqualTo(const nlohmann::json& dictionary, std::string_view key) {
  return dictionary.is_object() && dictionary.find(key) != dictionary.end();
}

bool hasKeyIdenticalTo(const nlohmann::json& dictionary, std::string_view key) {
  return hasKeyEqualTo(dictionary, key);
}

std::optional<std::string> queryString(const nlohmann::json& dictionary) {
  // A non-object or an empty object answers nothing rather than an empty text.
  if (!dictionary.is_object() || dictionary.empty()) return std::nullopt;
  std::string query;
  for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
    // The separator goes before every pair but the first, so two entries give key=value&key=value
    // with no leading or trailing "&".
    if (!query.empty()) query += "&";
    // Non-text values such as numbers or booleans are written out through JSON::description before
    // being encoded.
    const std::string value = it->is_string() ? it->get<std::string>() : JSON::description(&*it);
    query += it.key() + "=" + NSString_XB::URLEncodedString(value);
  }
  return query;
}

std::optional<std::string> queryString(const std::map<std::string, std::string>& dictionary) {
  if (dictionary.empty()) return std::nullopt;
  std::string query;
  for (const auto& [key, value] : dictionary) {
    if (!query.empty()) query += "&";
    query += key + "=" + NSString_XB::URLEncodedString(value);
  }
  return query;
}

}  // namespace NSDictionary_XB
