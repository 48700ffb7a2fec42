#pragma once

#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"

// The news tab: the sub-columns of a parent column as segments over paged
// column lists. Until the full tab is built it shows the parent column.
class VQPagedNewsViewController : public KDBaseViewController {
 public:
  VQPagedNewsViewController() = default;

  // The parent column whose sub-columns become the segments.
  const std::optional<std::string>& typeLmid() const { return typeLmid_; }
  void setTypeLmid(std::optional<std::string> lmid) { typeLmid_ = std::move(lmid); }

  void viewDidLoad() override;

 private:
  std::optional<std::string> typeLmid_;
};
