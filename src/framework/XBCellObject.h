#pragma once

#include <memory>
#include <optional>

#include "foundation/NSObject.h"
#include "framework/XBClass.h"
#include "uikit/UITableViewCell.h"

// An object that names the cell class that shows it (the XBCellObject
// protocol). cellStyle is optional: nothing means "not answered", and the
// cell factory then uses the default style.
class XBCellObjectProtocol {
 public:
  virtual ~XBCellObjectProtocol() = default;
  virtual std::optional<XBClass> cellClass() const = 0;
  virtual std::optional<UITableViewCellStyle> cellStyle() const { return std::nullopt; }
};

// A row object of an object-driven table: a cell class and a value of the
// caller's own.
class XBCellObject : public NSObject, public XBCellObjectProtocol {
 public:
  XBCellObject() = default;
  // initWithCellClass:userInfo:
  XBCellObject(std::optional<XBClass> cellClass, std::shared_ptr<NSObject> userInfo);
  static std::shared_ptr<XBCellObject> initWithCellClass_userInfo(std::optional<XBClass> cellClass,
                                                                  std::shared_ptr<NSObject> userInfo) {
    return std::make_shared<XBCellObject>(std::move(cellClass), std::move(userInfo));
  }
  static std::shared_ptr<XBCellObject> objectWithCellClass_userInfo(std::optional<XBClass> cellClass,
                                                                    std::shared_ptr<NSObject> userInfo);

  std::optional<XBClass> cellClass() const override { return cellClass_; }
  void setCellClass(std::optional<XBClass> cellClass) { cellClass_ = std::move(cellClass); }
  const std::shared_ptr<NSObject>& userInfo() const { return userInfo_; }
  void setUserInfo(std::shared_ptr<NSObject> userInfo) { userInfo_ = std::move(userInfo); }

 private:
  std::optional<XBClass> cellClass_;
  std::shared_ptr<NSObject> userInfo_;
};
