/*
 * Builds table cells for row objects: the object-driven entry checks that the object names a cell
 * class, then the class-driven entry reuses or creates the cell and feeds it the object.
 */
#include "framework/XBCellFactory.h"

#include "framework/XBCell.h"
#include "framework/XBCellObject.h"
#include "uikit/UITableView.h"

std::shared_ptr<UITableViewCell> XBCellFactory::cellWithClass_tableView_object(
    const XBClass& cellClass, const std::shared_ptr<UITableView>& tableView, const std::shared_ptr<NSObject>& object) {
  // The class name is also the reuse identifier, so all cells of one class share one reuse pool.
  const std::string identifier = cellClass.name();
  std::shared_ptr<UITableViewCell> cell =
      tableView ? tableView->dequeueReusableCellWithIdentifier(identifier) : nullptr;
  if (!cell) {
    UITableViewCellStyle style = UITableViewCellStyleDefault;
    if (auto cellObject = std::dynamic_pointer_cast<XBCellObjectProtocol>(object)) {
      // The object's style only reaches a newly made cell; a dequeued cell is returned with the
      // style it was created with.
      style = cellObject->cellStyle().value_or(UITableViewCellStyleDefault);
    }
    cell = cellClass.makeCell(style, identifier);
  }
  if (auto updating = std::dynamic_pointer_cast<XBCellProtocol>(cell)) updating->shouldUpdateCellWithObject(object);
  return cell;
}

std::shared_ptr<UITableViewCell> XBCellFactory::tableView_cellForRowAtIndexPath_withCellObject(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath&, const std::shared_ptr<NSObject>& object) {
  auto cellObject = std::dynamic_pointer_cast<XBCellObjectProtocol>(object);
  if (!cellObject) return nullptr;
  auto cellClass = cellObject->cellClass();
  if (!cellClass) return nullptr;
  return cellWithClass_tableView_object(*cellClass, tableView, object);
}
