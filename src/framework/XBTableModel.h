#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/NSObject.h"
#include "framework/XBTableSection.h"
#include "uikit/UITableView.h"

class XBTableModel;

// Makes the cells of an XBTableModel that has no create-cell callback.
class XBTableModelDelegate {
 public:
  virtual ~XBTableModelDelegate() = default;
  virtual std::shared_ptr<UITableViewCell> tableViewModel_cellForTableView_atIndexPath_withObject(
      const std::shared_ptr<XBTableModel>& model, const std::shared_ptr<UITableView>& tableView,
      const NSIndexPath& indexPath, const std::shared_ptr<NSObject>& object) = 0;
};

// A table data source over sections of row objects.
class XBTableModel : public NSObject, public UITableViewDataSource {
 public:
  using CreateCellBlock = std::function<std::shared_ptr<UITableViewCell>(const std::shared_ptr<UITableView>& tableView,
                                                                         const NSIndexPath& indexPath,
                                                                         const std::shared_ptr<NSObject>& object)>;

  // init: no sections.
  XBTableModel() = default;
  // initWithCellObjects: one section whose rows are a copy of the objects.
  static std::shared_ptr<XBTableModel> initWithCellObjects(const XBTableRows& objects);
  // initWithSections: a copy of the list of sections.
  static std::shared_ptr<XBTableModel> initWithSections(const std::vector<std::shared_ptr<XBTableSection>>& sections);

  // The row object at the path; nullptr when the section or row does not exist.
  std::shared_ptr<NSObject> objectAtIndexPath(const NSIndexPath& indexPath) const;
  // The first row (by section, then by row) equal to the object: the same
  // object, or a portal record with the same id. Nothing for none.
  std::optional<NSIndexPath> indexPathForObject(const std::shared_ptr<NSObject>& object) const;

  std::vector<std::shared_ptr<XBTableSection>> sections;
  CreateCellBlock createCellBlock;
  std::shared_ptr<XBTableModelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<XBTableModelDelegate> delegate) { delegate_ = std::move(delegate); }

  // UITableViewDataSource:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<std::string> tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                               long section) override;
  std::optional<std::string> tableView_titleForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                               long section) override;

 private:
  std::shared_ptr<XBTableSection> sectionAt(long section) const;
  std::weak_ptr<XBTableModelDelegate> delegate_;
};
