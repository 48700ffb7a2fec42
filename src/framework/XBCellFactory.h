#pragma once

#include <memory>

#include "framework/XBClass.h"
#include "uikit/NSIndexPath.h"

class NSObject;
class UITableView;
class UITableViewCell;

// Makes or reuses the cells of row objects.
class XBCellFactory {
 public:
  XBCellFactory() = delete;

  // A cell of the class: one of the table's reuse pool under the class's
  // name, or a new one with that identifier and the style the object asks
  // for (the default style when it asks none); an XBCell is then updated
  // with the object. nullptr when the class makes no cells.
  static std::shared_ptr<UITableViewCell> cellWithClass_tableView_object(const XBClass& cellClass,
                                                                         const std::shared_ptr<UITableView>& tableView,
                                                                         const std::shared_ptr<NSObject>& object);
  // The same with the cell class the object names; nullptr for an object
  // that names none.
  static std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath_withCellObject(
      const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath,
      const std::shared_ptr<NSObject>& object);
};
