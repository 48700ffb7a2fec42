#pragma once

#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"

// The vote-topic list. Until the full list is built it shows its title.
class VQSubjectVoteListViewController : public KDBaseViewController {
 public:
  VQSubjectVoteListViewController() = default;

  const std::optional<std::string>& colTitle() const { return colTitle_; }
  void setColTitle(std::optional<std::string> title) { colTitle_ = std::move(title); }

  void viewDidLoad() override;

 private:
  std::optional<std::string> colTitle_;
};
