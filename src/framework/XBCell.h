#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UITableViewCell.h"

// A cell that updates itself from a row object (the XBCell protocol).
class XBCellProtocol {
 public:
  virtual ~XBCellProtocol() = default;
  // Shows the object; answers whether anything changed.
  virtual bool shouldUpdateCellWithObject(const std::shared_ptr<NSObject>& object) = 0;
};

// A table cell that keeps the row object it shows.
class XBCell : public UITableViewCell, public XBCellProtocol {
 public:
  XBCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  // Keeps the object and answers true, unless it is the very object shown
  // already (then nothing changes and the answer is false).
  bool shouldUpdateCellWithObject(const std::shared_ptr<NSObject>& object) override;
  // The row object shown.
  const std::shared_ptr<NSObject>& object() const { return object_; }

  // Forgets the object.
  void prepareForReuse() override;

 private:
  std::shared_ptr<NSObject> object_;
};
