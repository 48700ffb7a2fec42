#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "uikit/UITableView.h"

class UIImageView;
class XBTableSection;

// Base of table screens: a plain table over the whole view with the
// load-failure image on top of it, hidden until a subclass shows it; a tap on
// the image calls refreshAction. The base answers the table from `sections`.
class KDTableBaseViewController : public KDBaseViewController,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate {
 public:
  KDTableBaseViewController() = default;

  // The table (made on first use, which viewDidLoad does): plain, the view's
  // bounds, clear, no separators, this screen as data source and delegate,
  // with the views of the header and footer hooks of that moment.
  std::shared_ptr<UITableView> tableView();
  // The full-view load-failure image (made on first use, hidden).
  std::shared_ptr<UIImageView> refreshBtn();
  // The section model the base's answers come from (no sections when empty).
  std::vector<std::shared_ptr<XBTableSection>> sections;

  // Header and footer hooks, read once when the table is made; nothing in
  // the base. A screen that wants a header overrides the getter: storing a
  // view changes nothing on the table.
  virtual std::shared_ptr<UIView> tableHeaderView() { return nullptr; }
  virtual void setTableHeaderView(std::shared_ptr<UIView> view) { storedHeaderView_ = std::move(view); }
  virtual std::shared_ptr<UIView> tableFooterView() { return nullptr; }
  virtual void setTableFooterView(std::shared_ptr<UIView> view) { storedFooterView_ = std::move(view); }

  // The retry hook of the load-failure image; empty in the base.
  virtual void refreshAction(const std::shared_ptr<NSObject>& sender) {}

  // Adds the table, then the load-failure image, after the common look.
  void viewDidLoad() override;

  // UITableViewDataSource:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::optional<std::string> tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                               long section) override;
  // A default-style cell reused under "cell", showing the row object's text.
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;

 protected:
  // The section at an index, or nullptr beyond the model.
  std::shared_ptr<XBTableSection> sectionAtIndex(long section) const;

 private:
  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<UIImageView> refreshBtn_;
  std::shared_ptr<UIView> storedHeaderView_;
  std::shared_ptr<UIView> storedFooterView_;
};
