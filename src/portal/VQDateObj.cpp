/*
 * Builds a schedule day tab that holds its label, the day value and whether it is today.
 */
#include "portal/VQDateObj.h"

std::shared_ptr<VQDateObj> VQDateObj::InitWithShow_value_today(std::optional<std::string> showName,
                                                               std::optional<std::string> value, bool today) {
  auto object = std::make_shared<VQDateObj>();
  object->showName = std::move(showName);
  object->value = std::move(value);
  object->today = today;
  return object;
}
