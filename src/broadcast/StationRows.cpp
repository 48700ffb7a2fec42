/*
 * Turns an optional station list into the list controller's only table section and reloads the
 * table, and reads a row's station back out of that section.
 */
#include "broadcast/StationRows.h"

#include "Common/Base/KDTableBaseViewController.h"
#include "framework/XBTableSection.h"
#include "portal/VQLiveObj.h"

std::vector<std::shared_ptr<VQLiveObj>> StationRows::fill(KDTableBaseViewController& list,
                                                          const std::optional<RUVKModelList<VQLiveObj>>& stations) {
  // No list (nullopt) gives an empty section, so the table still reloads, to zero rows.
  std::vector<std::shared_ptr<VQLiveObj>> shown = stations ? *stations : std::vector<std::shared_ptr<VQLiveObj>>();
  list.sections = {XBTableSection::sectionWithRows(XBTableRows(shown.begin(), shown.end()))};
  list.tableView()->reloadData();
  return shown;
}

std::shared_ptr<VQLiveObj> StationRows::atRow(const std::shared_ptr<XBTableSection>& section, long row) {
  if (!section || row < 0 || row >= static_cast<long>(section->rows.size())) return nullptr;
  return std::dynamic_pointer_cast<VQLiveObj>(section->rows[static_cast<std::size_t>(row)]);
}
