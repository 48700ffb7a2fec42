/*
 * Defines the image-title-subtitle cell object. Every constructor and maker ends in the full
 * constructor, and cellStyle picks the row style from the subtitle.
 */
#include "framework/XBTableViewCellObject.h"

#include "framework/XBTableViewCell.h"
#include "graphics/UIImage.h"

XBTableViewCellObject::XBTableViewCellObject(std::shared_ptr<UIImage> image, std::optional<std::string> title,
                                             std::optional<std::string> subTitle, std::optional<XBClass> cellClass,
                                             std::shared_ptr<NSObject> userInfo)
    : XBCellObject(std::move(cellClass), std::move(userInfo)),
      image(std::move(image)),
      title(std::move(title)),
      subTitle(std::move(subTitle)) {}

// This short form fixes the cell class to XBTableViewCell and the user info to nullptr.
XBTableViewCellObject::XBTableViewCellObject(std::shared_ptr<UIImage> image, std::optional<std::string> title,
                                             std::optional<std::string> subTitle)
    : XBTableViewCellObject(std::move(image), std::move(title), std::move(subTitle), XBClass::of<XBTableViewCell>(),
                            nullptr) {}

std::shared_ptr<XBTableViewCellObject> XBTableViewCellObject::objectWithImage_title_subTitle(
    std::shared_ptr<UIImage> image, std::optional<std::string> title, std::optional<std::string> subTitle) {
  return std::make_shared<XBTableViewCellObject>(std::move(image), std::move(title), std::move(subTitle));
}

// The caller's cellClass is passed on as it is, nullopt included. The user info is always nullptr
// here.
std::shared_ptr<XBTableViewCellObject> XBTableViewCellObject::objectWithCellClass_image_title_subTitle(
    std::optional<XBClass> cellClass, std::shared_ptr<UIImage> image, std::optional<std::string> title,
    std::optional<std::string> subTitle) {
  return std::make_shared<XBTableViewCellObject>(std::move(image), std::move(title), std::move(subTitle),
                                                 std::move(cellClass), nullptr);
}

std::optional<UITableViewCellStyle> XBTableViewCellObject::cellStyle() const {
  // Only two styles come out, never nullopt. Example: a subtitle of "3" gives Value1; "" or no
  // subtitle gives Default.
  return subTitle && !subTitle->empty() ? UITableViewCellStyleValue1 : UITableViewCellStyleDefault;
}
