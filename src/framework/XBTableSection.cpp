/*
 * Builds sections from copied rows and describes a section by its row count.
 */
#include "framework/XBTableSection.h"

std::shared_ptr<XBTableSection> XBTableSection::sectionWithRows(const XBTableRows& rows) {
  auto section = std::make_shared<XBTableSection>();
  section->rows = rows;
  return section;
}

std::string XBTableSection::description() const { return "<XBTableSection rows: " + std::to_string(rows.size()) + ">"; }
