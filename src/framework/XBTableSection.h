#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

// The rows of a table section: any objects (records, cell objects).
using XBTableRows = std::vector<std::shared_ptr<NSObject>>;

// One table section: its row objects, header and footer titles and a value
// of the caller's own. The section model of the table base and the table kit.
class XBTableSection : public NSObject {
 public:
  XBTableSection() = default;

  // A new section whose rows are a copy of the rows given (changing one
  // leaves the other as it was); no rows give an empty section.
  static std::shared_ptr<XBTableSection> sectionWithRows(const XBTableRows& rows);

  XBTableRows rows;
  std::optional<std::string> headerTitle;
  std::optional<std::string> footerTitle;
  std::shared_ptr<NSObject> userInfo;

  std::string description() const override;
};
