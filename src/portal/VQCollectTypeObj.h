#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"

// A tab of the favourites pager: its title and the favourite type it lists.
class VQCollectTypeObj : public NSObject {
 public:
  std::int32_t type = 0;
  std::optional<std::string> name;

  static std::shared_ptr<VQCollectTypeObj> InitWithType_name(std::int32_t type, std::optional<std::string> name);
};
