/*
 * Serves table-view data-source calls from a list of sections of row objects. Counts and titles go
 * through sectionAt, which turns a negative or too large index into nullptr, so a bad index gives
 * 0 rows or no title rather than a fault. A cell comes from createCellBlock first and from the
 * weakly held delegate second. indexPathForObject scans every section and row in order.
 */
#include "framework/XBTableModel.h"

#include "portal/RUVKModel.h"

namespace {

// Equality of row objects: the same object, or records that are equal.
bool rowEquals(const std::shared_ptr<NSObject>& row, const std::shared_ptr<NSObject>& object) {
  // Pointer identity comes first. Only the row's own type decides whether record equality is
  // tried; the type of the searched object is not checked here.
  if (row == object) return true;
  if (auto record = std::dynamic_pointer_cast<RUVKModel>(row)) return record->isEqual(object.get());
  return false;
}

}  // namespace

// The rows are copied into one new section, so the model has exactly one section even when the
// list is empty.
std::shared_ptr<XBTableModel> XBTableModel::initWithCellObjects(const XBTableRows& objects) {
  auto model = std::make_shared<XBTableModel>();
  model->sections.push_back(XBTableSection::sectionWithRows(objects));
  return model;
}

// The vector of shared pointers is copied, so the caller and the model still share the same
// section objects, and changes to a section show in both.
std::shared_ptr<XBTableModel> XBTableModel::initWithSections(
    const std::vector<std::shared_ptr<XBTableSection>>& sections) {
  auto model = std::make_shared<XBTableModel>();
  model->sections = sections;
  return model;
}

std::shared_ptr<XBTableSection> XBTableModel::sectionAt(long section) const {
  // The negative test comes before the cast because -1 cast to size_t would become the largest
  // value. Example: with 2 sections, indexes 0 and 1 return a section, while -1 and 2 return
  // nullptr.
  if (section < 0 || static_cast<std::size_t>(section) >= sections.size()) return nullptr;
  return sections[section];
}

std::shared_ptr<NSObject> XBTableModel::objectAtIndexPath(const NSIndexPath& indexPath) const {
  auto section = sectionAt(indexPath.section);
  // Example: a section with 3 rows gives objects for rows 0 to 2; row 3 or a missing section gives
  // nullptr.
  if (!section || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= section->rows.size()) return nullptr;
  return section->rows[indexPath.row];
}

std::optional<NSIndexPath> XBTableModel::indexPathForObject(const std::shared_ptr<NSObject>& object) const {
  // A null object returns nothing at once; otherwise rowEquals would match it against a null row.
  if (!object) return std::nullopt;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    // Null entries in the list are skipped here, but numberOfSectionsInTableView still counts
    // them.
    if (!sections[s]) continue;
    const auto& rows = sections[s]->rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The first match wins, in section order and then row order. The factory takes the row first
      // and the section second.
      if (rowEquals(rows[r], object)) return NSIndexPath::indexPathForRow_inSection(long(r), long(s));
    }
  }
  return std::nullopt;
}

long XBTableModel::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) { return long(sections.size()); }

long XBTableModel::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long section) {
  auto s = sectionAt(section);
  // A missing or null section reports 0 rows.
  return s ? long(s->rows.size()) : 0;
}

std::shared_ptr<UITableViewCell> XBTableModel::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  // For a path out of range the object is nullptr, and it is still passed to the block or the
  // delegate.
  auto object = objectAtIndexPath(indexPath);
  if (createCellBlock) {
    // The block is copied before the call, so the call keeps working even if the block replaces
    // createCellBlock while it runs.
    auto block = createCellBlock;
    // A block that returns null falls through to the delegate.
    if (auto cell = block(tableView, indexPath, object)) return cell;
  }
  // delegate() locks a weak pointer, so a delegate that has been released counts as none and the
  // method returns nullptr.
  if (auto d = delegate()) {
    return d->tableViewModel_cellForTableView_atIndexPath_withObject(self<XBTableModel>(), tableView, indexPath,
                                                                     object);
  }
  return nullptr;
}

std::optional<std::string> XBTableModel::tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>&,
                                                                           long section) {
  auto s = sectionAt(section);
  // A section that exists but has no title still gives nothing.
  return s ? s->headerTitle : std::nullopt;
}

std::optional<std::string> XBTableModel::tableView_titleForFooterInSection(const std::shared_ptr<UITableView>&,
                                                                           long section) {
  auto s = sectionAt(section);
  return s ? s->footerTitle : std::nullopt;
}
