#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"

class RUVKModel;

// A column news list: the column's items, paged. Until the full list is
// built it shows the column it was given.
class VQNewsListViewController : public KDBaseViewController {
 public:
  VQNewsListViewController() = default;

  // The column (its mid is sent as the column id).
  const std::shared_ptr<RUVKModel>& model() const { return model_; }
  void setModel(std::shared_ptr<RUVKModel> model) { model_ = std::move(model); }
  // The navigation title taken each time the list comes on screen.
  const std::optional<std::string>& colTitle() const { return colTitle_; }
  void setColTitle(std::optional<std::string> title) { colTitle_ = std::move(title); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  std::shared_ptr<RUVKModel> model_;
  std::optional<std::string> colTitle_;
};
