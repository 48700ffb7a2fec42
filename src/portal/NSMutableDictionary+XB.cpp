/*
 * Implements the JSON-object forms of the nil-safe store and remove declared in the header.
 */
#include "portal/NSMutableDictionary+XB.h"

#include <nlohmann/json.hpp>

namespace NSMutableDictionary_XB {

void setObject_forKeyIfNotNil(nlohmann::json& dictionary, const nlohmann::json* value,
                              const std::optional<std::string>& key) {
  if (!value || !key || !(dictionary.is_object() || dictionary.is_null())) return;
  // operator[] turns a null receiver into an object and replaces any existing value of the key.
  dictionary[*key] = *value;
}

void removeObjectForKeyIfNotNil(nlohmann::json& dictionary, const std::optional<std::string>& key) {
  if (key && dictionary.is_object()) dictionary.erase(*key);
}

}  // namespace NSMutableDictionary_XB
