/*
 * Builds row objects that pair an optional cell class with a caller value; the factory function
 * moves both arguments into the constructor.
 */
#include "framework/XBCellObject.h"

XBCellObject::XBCellObject(std::optional<XBClass> cellClass, std::shared_ptr<NSObject> userInfo)
    : cellClass_(std::move(cellClass)), userInfo_(std::move(userInfo)) {}

std::shared_ptr<XBCellObject> XBCellObject::objectWithCellClass_userInfo(std::optional<XBClass> cellClass,
                                                                         std::shared_ptr<NSObject> userInfo) {
  return std::make_shared<XBCellObject>(std::move(cellClass), std::move(userInfo));
}
