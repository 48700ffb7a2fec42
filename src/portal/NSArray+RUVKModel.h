#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "portal/RUVKModel.h"

// Record lists.
namespace NSArray_RUVKModel {
// The ids of the records in list order joined with separator (an absent id as
// an empty text).
template <class T>
std::string idsJoinedByString(const std::vector<std::shared_ptr<T>>& list, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) joined += separator;
    if (list[i] && list[i]->mid) joined += *list[i]->mid;
  }
  return joined;
}
}  // namespace NSArray_RUVKModel
