#pragma once

#include <memory>
#include <vector>

#include "framework/XBActions.h"
#include "uikit/UITableView.h"

// A table delegate that applies the callbacks of the row objects of an
// XBTableModel (the table's data source): accessories and selection styles
// as cells show, taps on rows and on accessory buttons. It passes every
// table-delegate call on to its forward delegates, which it does not keep
// alive.
//
// Calls it handles itself (a cell shows, a row or an accessory button is
// tapped) reach every forward delegate afterwards. Other calls go to the
// forward delegates in the order they were added: heights, views and titles
// take the first answer that is not nothing; yes-or-no questions need every
// delegate's yes; the row to select and the editing style are the first
// delegate's; calls that answer nothing reach each of them. Without forward
// delegates every call answers the table's default.
class XBTableActions : public XBActions, public UITableViewDelegate {
 public:
  XBTableActions() = default;
  // initWithTarget:
  explicit XBTableActions(const std::shared_ptr<NSObject>& target) : XBActions(target) {}
  static std::shared_ptr<XBTableActions> initWithTarget(const std::shared_ptr<NSObject>& target) {
    return std::make_shared<XBTableActions>(target);
  }

  // Adds a forward delegate; answers this object, so calls can be chained.
  std::shared_ptr<XBTableActions> forwardingTo(const std::shared_ptr<UITableViewDelegate>& delegate);
  void removeForwarding(const std::shared_ptr<UITableViewDelegate>& delegate);
  // The forward delegates still alive, in order.
  std::vector<std::shared_ptr<UITableViewDelegate>> forwardDelegates() const;

  // The platform's selection style for rows with a tap or navigation
  // callback (blue at first).
  UITableViewCellSelectionStyle tableViewCellSelectionStyle = UITableViewCellSelectionStyleBlue;

  // Detail-disclosure button with a detail callback, else a disclosure
  // indicator with a navigation callback, else none.
  UITableViewCellAccessoryType accessoryTypeForObject(const std::shared_ptr<NSObject>& object);
  // tableViewCellSelectionStyle with a navigation or tap callback, else none.
  UITableViewCellSelectionStyle selectionStyleForObject(const std::shared_ptr<NSObject>& object);

  // UITableViewDelegate, applied:
  void tableView_willDisplayCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                   const std::shared_ptr<UITableViewCell>& cell,
                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;
  void tableView_accessoryButtonTappedForRowWithIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;

  // UITableViewDelegate, passed on:
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::optional<double> tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UIView> tableView_viewForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  void tableView_didEndDisplayingCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                        const std::shared_ptr<UITableViewCell>& cell,
                                                        const NSIndexPath& indexPath) override;
  bool tableView_shouldHighlightRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                               const NSIndexPath& indexPath) override;
  std::optional<NSIndexPath> tableView_willSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                const NSIndexPath& indexPath) override;
  void tableView_didDeselectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                           const NSIndexPath& indexPath) override;
  UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                      const NSIndexPath& indexPath) override;
  std::optional<std::string> tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(
      const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) override;

  // UIScrollViewDelegate, passed on:
  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) override;
  void scrollViewWillBeginDragging(const std::shared_ptr<UIScrollView>& scrollView) override;
  void scrollViewWillEndDragging_withVelocity_targetContentOffset(const std::shared_ptr<UIScrollView>& scrollView,
                                                                  CGPoint velocity,
                                                                  CGPoint* targetContentOffset) override;
  void scrollViewDidEndDragging_willDecelerate(const std::shared_ptr<UIScrollView>& scrollView,
                                               bool decelerate) override;
  void scrollViewWillBeginDecelerating(const std::shared_ptr<UIScrollView>& scrollView) override;
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) override;
  void scrollViewDidEndScrollingAnimation(const std::shared_ptr<UIScrollView>& scrollView) override;
  bool scrollViewShouldScrollToTop(const std::shared_ptr<UIScrollView>& scrollView) override;
  void scrollViewDidScrollToTop(const std::shared_ptr<UIScrollView>& scrollView) override;

 private:
  // The row object when the table's data source is an XBTableModel.
  std::shared_ptr<NSObject> rowObject(const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath,
                                      bool* fromModel = nullptr) const;

  std::vector<std::weak_ptr<UITableViewDelegate>> forwardDelegates_;
};
