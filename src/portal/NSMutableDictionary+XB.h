#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "portal/NSArray+XB.h"

// Nil-safe changes of dictionaries: std::map (request parameters are a
// std::map<std::string, std::string>) and parsed JSON objects.
namespace NSMutableDictionary_XB {

// Stores the value under the key only when both are present; otherwise
// nothing changes (an existing entry of the key stays as it was).
template <class Map>
requires requires { typename Map::mapped_type; }
void setObject_forKeyIfNotNil(Map& dictionary, const XBNil::Maybe<typename Map::mapped_type>& value,
                              const XBNil::Maybe<typename Map::key_type>& key) {
  using V = XBNil::Traits<typename Map::mapped_type>;
  using K = XBNil::Traits<typename Map::key_type>;
  if (V::isNil(value) || K::isNil(key)) return;
  dictionary[K::value(key)] = V::value(value);
}
// Removes the key's entry when the key is present.
template <class Map>
requires requires { typename Map::mapped_type; }
void removeObjectForKeyIfNotNil(Map& dictionary, const XBNil::Maybe<typename Map::key_type>& key) {
  using K = XBNil::Traits<typename Map::key_type>;
  if (!K::isNil(key)) dictionary.erase(K::value(key));
}

// JSON objects: an absent value (nullptr) or key changes nothing; a null
// receiver becomes an object; a receiver of another kind is left alone.
void setObject_forKeyIfNotNil(nlohmann::json& dictionary, const nlohmann::json* value,
                              const std::optional<std::string>& key);
void removeObjectForKeyIfNotNil(nlohmann::json& dictionary, const std::optional<std::string>& key);

}  // namespace NSMutableDictionary_XB
