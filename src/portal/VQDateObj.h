#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"

// A day tab of the programme-schedule pager.
class VQDateObj : public NSObject {
 public:
  std::optional<std::string> showName;  // the tab label
  std::optional<std::string> value;     // the day sent as "data" ("yyyy-MM-dd")
  bool today = false;

  static std::shared_ptr<VQDateObj> InitWithShow_value_today(std::optional<std::string> showName,
                                                             std::optional<std::string> value, bool today);
};
