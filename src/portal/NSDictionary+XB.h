#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "portal/NSArray+XB.h"

// Nil-safe reads of dictionaries: parsed JSON objects (as replies hold them)
// and std::map (as request parameters are built).
namespace NSDictionary_XB {

// The value for the key; nothing when the key is missing, its value is a
// JSON null or the receiver is not an object (JSON::objectOrNil).
const nlohmann::json* objectOrNilForKey(const nlohmann::json& dictionary, std::string_view key);
const nlohmann::json* objectOrNilForKey(const nlohmann::json* dictionary, std::string_view key);
// The value, or the text " " (one blank) when it is missing or null.
nlohmann::json objectOrSpaceStrForKey(const nlohmann::json& dictionary, std::string_view key);
// The value, or the text "0" when it is missing or null.
nlohmann::json objectOrZeroStrForKey(const nlohmann::json& dictionary, std::string_view key);
// Whether some value (or key) equals the argument. JSON values have no
// identity apart from their value, so the identical forms compare values too.
bool hasObjectEqualTo(const nlohmann::json& dictionary, const nlohmann::json& value);
bool hasObjectIdenticalTo(const nlohmann::json& dictionary, const nlohmann::json& value);
bool hasKeyEqualTo(const nlohmann::json& dictionary, std::string_view key);
bool hasKeyIdenticalTo(const nlohmann::json& dictionary, std::string_view key);
// "key=value" pairs in the dictionary's own order joined with "&": the key as
// it is, the value (a text, or the description of another value) through
// NSString_XB::URLEncodedString. Nothing for an empty dictionary.
std::optional<std::string> queryString(const nlohmann::json& dictionary);

// std::map: the stored value (a pointer into the map), or nothing.
template <class Map>
requires requires { typename Map::mapped_type; }
const typename Map::mapped_type* objectOrNilForKey(const Map& dictionary, const typename Map::key_type& key) {
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &it->second;
}
template <class Map>
requires requires { typename Map::mapped_type; }
bool hasKeyEqualTo(const Map& dictionary, const typename Map::key_type& key) {
  return dictionary.find(key) != dictionary.end();
}
template <class Map>
requires requires { typename Map::mapped_type; }
bool hasObjectEqualTo(const Map& dictionary, const typename Map::mapped_type& value) {
  for (const auto& [k, v] : dictionary) {
    if (XBNil::isEqual(v, value)) return true;
  }
  return false;
}
template <class Map>
requires requires { typename Map::mapped_type; }
bool hasObjectIdenticalTo(const Map& dictionary, const typename Map::mapped_type& value) {
  for (const auto& [k, v] : dictionary) {
    if (XBNil::isIdentical(v, value)) return true;
  }
  return false;
}
// Text parameters in key order as a query; nothing when empty.
std::optional<std::string> queryString(const std::map<std::string, std::string>& dictionary);

}  // namespace NSDictionary_XB
