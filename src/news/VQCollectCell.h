#pragma once

#include <memory>
#include <optional>
#include <string>

#include "news/VQNewsCell.h"

class VQCollectObj;

// A favourite row: the stored picture on the left (a play mark over it for a
// video), the title on up to two lines, the time it was saved as stored, a
// video tag at the bottom right for videos, and a separator. Built on the
// news row's views, with a layout of its own.
class VQCollectCell : public VQNewsCell {
 public:
  VQCollectCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<VQCollectObj>& collectObj() const { return collectObj_; }
  // Shows the favourite; a null record leaves the row as it was.
  void setCollectObj(std::shared_ptr<VQCollectObj> record);

 private:
  std::shared_ptr<VQCollectObj> collectObj_;
};
