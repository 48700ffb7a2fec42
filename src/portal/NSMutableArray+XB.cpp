/*
 * Appends a copy of a present value to a JSON array and answers the element as stored there.
 */
#include "portal/NSMutableArray+XB.h"

#include <nlohmann/json.hpp>

namespace NSMutableArray_XB {

const nlohmann::json* addObjectIfNotNil(nlohmann::json& array, const nlohmann::json* value) {
  if (!value || !(array.is_array() || array.is_null())) return nullptr;
  array.push_back(*value);
  return &array.back();
}

}  // namespace NSMutableArray_XB
