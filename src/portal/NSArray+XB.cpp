/*
 * Passes the nil-safe JSON array reads on to JSON::objectOrNilAtIndex; the pointer form first
 * gives nothing for a null array.
 */
#include "portal/NSArray+XB.h"

#include "foundation/JSON.h"

namespace NSArray_XB {

const nlohmann::json* objectOrNilAtIndex(const nlohmann::json& array, std::size_t index) {
  return JSON::objectOrNilAtIndex(array, index);
}

const nlohmann::json* objectOrNilAtIndex(const nlohmann::json* array, std::size_t index) {
  return array ? JSON::objectOrNilAtIndex(*array, index) : nullptr;
}

// Index 0, so an empty array gives nothing.
const nlohmann::json* firstObject(const nlohmann::json& array) { return JSON::objectOrNilAtIndex(array, 0); }

}  // namespace NSArray_XB
