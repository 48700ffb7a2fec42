/*
 * Declares a cell object that holds an optional image, title and subtitle, and passes its cell
 * class and user info to XBCellObject. Both constructors and all four static makers create it
 * through make_shared. The three-argument forms fix the class to XBTableViewCell with no user
 * info. objectWithCellClass_image_title_subTitle takes the caller's class with no user info.
 * cellStyle chooses the row style from the subtitle, which XBTableViewCell also reads to set its
 * detail text and accessory.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/XBCellObject.h"

class UIImage;

// A row of an image, a title and a subtitle, shown by XBTableViewCell
// unless another cell class is given.
class XBTableViewCellObject : public XBCellObject {
 public:
  // The image starts null and title and subtitle start as nullopt.
  XBTableViewCellObject() = default;
  // initWithImage:title:subTitle:cellClass:userInfo:
  XBTableViewCellObject(std::shared_ptr<UIImage> image, std::optional<std::string> title,
                        std::optional<std::string> subTitle, std::optional<XBClass> cellClass,
                        std::shared_ptr<NSObject> userInfo);
  // initWithImage:title:subTitle: (shown by XBTableViewCell, no user info)
  XBTableViewCellObject(std::shared_ptr<UIImage> image, std::optional<std::string> title,
                        std::optional<std::string> subTitle);

  // Same as the five-argument constructor, returned as a shared pointer.
  static std::shared_ptr<XBTableViewCellObject> initWithImage_title_subTitle_cellClass_userInfo(
      std::shared_ptr<UIImage> image, std::optional<std::string> title, std::optional<std::string> subTitle,
      std::optional<XBClass> cellClass, std::shared_ptr<NSObject> userInfo) {
    return std::make_shared<XBTableViewCellObject>(std::move(image), std::move(title), std::move(subTitle),
                                                   std::move(cellClass), std::move(userInfo));
  }
  static std::shared_ptr<XBTableViewCellObject> initWithImage_title_subTitle(std::shared_ptr<UIImage> image,
                                                                             std::optional<std::string> title,
                                                                             std::optional<std::string> subTitle) {
    return std::make_shared<XBTableViewCellObject>(std::move(image), std::move(title), std::move(subTitle));
  }
  static std::shared_ptr<XBTableViewCellObject> objectWithImage_title_subTitle(std::shared_ptr<UIImage> image,
                                                                               std::optional<std::string> title,
                                                                               std::optional<std::string> subTitle);
  // The cell class comes first here, unlike the constructor's order of arguments.
  static std::shared_ptr<XBTableViewCellObject> objectWithCellClass_image_title_subTitle(
      std::optional<XBClass> cellClass, std::shared_ptr<UIImage> image, std::optional<std::string> title,
      std::optional<std::string> subTitle);

  // The value-1 style (detail text on the right) with a non-empty subtitle,
  // else the default style.
  std::optional<UITableViewCellStyle> cellStyle() const override;

  // This may be null; XBTableViewCell then sets a null image.
  std::shared_ptr<UIImage> image;
  std::optional<std::string> title;
  // Empty and nullopt are treated the same by cellStyle and by the cell's accessory rule.
  std::optional<std::string> subTitle;
};
