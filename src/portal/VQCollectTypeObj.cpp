/*
 * Builds a favourites tab object from a type number and a title, moving the title in.
 */
#include "portal/VQCollectTypeObj.h"

std::shared_ptr<VQCollectTypeObj> VQCollectTypeObj::InitWithType_name(std::int32_t type,
                                                                      std::optional<std::string> name) {
  auto object = std::make_shared<VQCollectTypeObj>();
  object->type = type;
  object->name = std::move(name);
  return object;
}
