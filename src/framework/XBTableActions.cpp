/*
 * Sits between a table and any number of other table delegates. For rows whose object comes from
 * an XBTableModel data source, it asks XBActions for the object's actions, sets each cell's
 * accessory and selection style, and runs tap, navigation and detail callbacks with the action
 * target. Forward delegates are held weakly, and every call works on a fresh list of the live ones
 * from forwardDelegates. Dead delegates are therefore skipped, and adding or removing one during a
 * call does not change that call's list. Handled calls finish their own work before passing the
 * event on.
 */
#include "framework/XBTableActions.h"

#include "framework/XBTableModel.h"

std::shared_ptr<XBTableActions> XBTableActions::forwardingTo(const std::shared_ptr<UITableViewDelegate>& delegate) {
  // Null and duplicate delegates are ignored, so a delegate hears each event once however often it
  // is added. The check locks each weak entry, so an entry whose delegate died never matches.
  if (delegate) {
    bool present = false;
    for (const auto& weak : forwardDelegates_) present = present || weak.lock() == delegate;
    if (!present) forwardDelegates_.push_back(delegate);
  }
  // Returns the shared pointer to this object so additions can be chained.
  return self<XBTableActions>();
}

void XBTableActions::removeForwarding(const std::shared_ptr<UITableViewDelegate>& delegate) {
  // Also prunes entries whose delegate has died. Removing a delegate that was never added only
  // prunes.
  std::erase_if(forwardDelegates_, [&](const std::weak_ptr<UITableViewDelegate>& weak) {
    auto d = weak.lock();
    return !d || d == delegate;
  });
}

std::vector<std::shared_ptr<UITableViewDelegate>> XBTableActions::forwardDelegates() const {
  std::vector<std::shared_ptr<UITableViewDelegate>> list;
  // The locked copies keep each delegate alive while a call loops over them.
  for (const auto& weak : forwardDelegates_) {
    if (auto d = weak.lock()) list.push_back(std::move(d));
  }
  return list;
}

UITableViewCellAccessoryType XBTableActions::accessoryTypeForObject(const std::shared_ptr<NSObject>& object) {
  auto actions = actionForObjectOrClassOfObject(object);
  if (!actions) return UITableViewCellAccessoryNone;
  // Detail wins over navigation. An object with both gets the detail-disclosure button, whose tap
  // reaches tableView_accessoryButtonTappedForRowWithIndexPath, while a tap on the row still runs
  // navigation.
  if (actions->detailAction) return UITableViewCellAccessoryDetailDisclosureButton;
  if (actions->navigateAction) return UITableViewCellAccessoryDisclosureIndicator;
  return UITableViewCellAccessoryNone;
}

UITableViewCellSelectionStyle XBTableActions::selectionStyleForObject(const std::shared_ptr<NSObject>& object) {
  auto actions = actionForObjectOrClassOfObject(object);
  if (actions && (actions->navigateAction || actions->tapAction)) return tableViewCellSelectionStyle;
  return UITableViewCellSelectionStyleNone;
}

std::shared_ptr<NSObject> XBTableActions::rowObject(const std::shared_ptr<UITableView>& tableView,
                                                    const NSIndexPath& indexPath, bool* fromModel) const {
  // Any other data source, or no table, gives nullptr with fromModel false, and willDisplayCell
  // then leaves the cell's accessory and style alone.
  auto model = tableView ? std::dynamic_pointer_cast<XBTableModel>(tableView->dataSource()) : nullptr;
  if (fromModel) *fromModel = model != nullptr;
  return model ? model->objectAtIndexPath(indexPath) : nullptr;
}

// ---------------------------------------------------------------- applied

void XBTableActions::tableView_willDisplayCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                 const std::shared_ptr<UITableViewCell>& cell,
                                                                 const NSIndexPath& indexPath) {
  // Holds this object for the whole call while callbacks and forward delegates run from it.
  auto keep = self<XBTableActions>();
  bool fromModel = false;
  auto object = rowObject(tableView, indexPath, &fromModel);
  if (fromModel && cell) {
    // Rows the actions do not cover are reset to no accessory and no selection style, so a reused
    // cell loses what an earlier actionable row set on it.
    if (isObjectActionable(object)) {
      cell->setAccessoryType(accessoryTypeForObject(object));
      cell->setSelectionStyle(selectionStyleForObject(object));
    } else {
      cell->setAccessoryType(UITableViewCellAccessoryNone);
      cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
  }
  // Forward delegates see the cell after its accessory and style are set, so they can change them
  // again.
  for (auto& d : forwardDelegates()) d->tableView_willDisplayCell_forRowAtIndexPath(tableView, cell, indexPath);
}

void XBTableActions::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                       const NSIndexPath& indexPath) {
  auto keep = self<XBTableActions>();
  auto object = rowObject(tableView, indexPath);
  if (isObjectActionable(object)) {
    auto actions = actionForObjectOrClassOfObject(object);
    auto target = this->target();
    if (actions->tapAction) {
      auto tap = actions->tapAction;
      // The row is deselected, with animation, only when the tap callback returns true; otherwise
      // it stays selected. With both callbacks set, tap runs before navigate.
      if (tap(object, target, indexPath) && tableView) tableView->deselectRowAtIndexPath_animated(indexPath, true);
    }
    if (actions->navigateAction) {
      auto navigate = actions->navigateAction;
      navigate(object, target, indexPath);
    }
  }
  // Forward delegates hear of the selection after the callbacks, whether or not the row was
  // actionable.
  for (auto& d : forwardDelegates()) d->tableView_didSelectRowAtIndexPath(tableView, indexPath);
}

void XBTableActions::tableView_accessoryButtonTappedForRowWithIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                        const NSIndexPath& indexPath) {
  auto keep = self<XBTableActions>();
  auto object = rowObject(tableView, indexPath);
  if (isObjectActionable(object)) {
    auto actions = actionForObjectOrClassOfObject(object);
    if (actions->detailAction) {
      auto detail = actions->detailAction;
      detail(object, target(), indexPath);
    }
  }
  // As with selection, the forward delegates are told after the detail callback, whatever the
  // row's object.
  for (auto& d : forwardDelegates()) d->tableView_accessoryButtonTappedForRowWithIndexPath(tableView, indexPath);
}

// ---------------------------------------------------------------- passed on

namespace {

// The first answer that is not nothing.
template <class Result, class Call>
Result firstAnswer(const std::vector<std::shared_ptr<UITableViewDelegate>>& delegates, Call call) {
  // Result must test as a bool, so an empty optional or nullptr counts as nothing and the next
  // delegate is asked. Heights nullopt, 44 and 60 give 44, and the third delegate is never called.
  for (auto& d : delegates) {
    if (Result answer = call(*d)) return answer;
  }
  // With no delegates, or none answering, this is nullopt or nullptr.
  return Result{};
}

}  // namespace

std::optional<double> XBTableActions::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                        const NSIndexPath& indexPath) {
  return firstAnswer<std::optional<double>>(forwardDelegates(), [&](UITableViewDelegate& d) {
    return d.tableView_heightForRowAtIndexPath(tableView, indexPath);
  });
}

std::optional<double> XBTableActions::tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                                         long section) {
  return firstAnswer<std::optional<double>>(forwardDelegates(), [&](UITableViewDelegate& d) {
    return d.tableView_heightForHeaderInSection(tableView, section);
  });
}

std::optional<double> XBTableActions::tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                                         long section) {
  return firstAnswer<std::optional<double>>(forwardDelegates(), [&](UITableViewDelegate& d) {
    return d.tableView_heightForFooterInSection(tableView, section);
  });
}

std::shared_ptr<UIView> XBTableActions::tableView_viewForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                                         long section) {
  return firstAnswer<std::shared_ptr<UIView>>(forwardDelegates(), [&](UITableViewDelegate& d) {
    return d.tableView_viewForHeaderInSection(tableView, section);
  });
}

std::shared_ptr<UIView> XBTableActions::tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                                         long section) {
  return firstAnswer<std::shared_ptr<UIView>>(forwardDelegates(), [&](UITableViewDelegate& d) {
    return d.tableView_viewForFooterInSection(tableView, section);
  });
}

std::optional<std::string> XBTableActions::tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  // An empty optional passes the question on, but an empty string is an answer and stops the
  // search.
  return firstAnswer<std::optional<std::string>>(forwardDelegates(), [&](UITableViewDelegate& d) {
    return d.tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(tableView, indexPath);
  });
}

void XBTableActions::tableView_didEndDisplayingCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                      const std::shared_ptr<UITableViewCell>& cell,
                                                                      const NSIndexPath& indexPath) {
  for (auto& d : forwardDelegates()) d->tableView_didEndDisplayingCell_forRowAtIndexPath(tableView, cell, indexPath);
}

bool XBTableActions::tableView_shouldHighlightRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                             const NSIndexPath& indexPath) {
  // Every delegate must let the row highlight.
  bool answer = true;
  // The call stands left of &&, so every delegate is asked even after one says no. Answers yes,
  // no, yes give false, with all three called.
  for (auto& d : forwardDelegates())
    answer = d->tableView_shouldHighlightRowAtIndexPath(tableView, indexPath) && answer;
  return answer;
}

std::optional<NSIndexPath> XBTableActions::tableView_willSelectRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto delegates = forwardDelegates();
  // Without delegates the row is selected as asked. Otherwise only the first delegate is
  // consulted, and a nullopt from it means no row to select.
  if (delegates.empty()) return indexPath;
  return delegates.front()->tableView_willSelectRowAtIndexPath(tableView, indexPath);
}

void XBTableActions::tableView_didDeselectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                         const NSIndexPath& indexPath) {
  for (auto& d : forwardDelegates()) d->tableView_didDeselectRowAtIndexPath(tableView, indexPath);
}

UITableViewCellEditingStyle XBTableActions::tableView_editingStyleForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto delegates = forwardDelegates();
  // Delete is the answer without delegates; only the first delegate can choose another style.
  if (delegates.empty()) return UITableViewCellEditingStyleDelete;
  return delegates.front()->tableView_editingStyleForRowAtIndexPath(tableView, indexPath);
}

void XBTableActions::scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) {
  // Scroll events pass straight through in order; this object adds nothing of its own.
  for (auto& d : forwardDelegates()) d->scrollViewDidScroll(scrollView);
}

void XBTableActions::scrollViewWillBeginDragging(const std::shared_ptr<UIScrollView>& scrollView) {
  for (auto& d : forwardDelegates()) d->scrollViewWillBeginDragging(scrollView);
}

void XBTableActions::scrollViewWillEndDragging_withVelocity_targetContentOffset(
    const std::shared_ptr<UIScrollView>& scrollView, CGPoint velocity, CGPoint* targetContentOffset) {
  for (auto& d : forwardDelegates()) {
    // Every delegate gets the same targetContentOffset pointer, so a later delegate sees an
    // earlier one's change and the last write wins.
    d->scrollViewWillEndDragging_withVelocity_targetContentOffset(scrollView, velocity, targetContentOffset);
  }
}

void XBTableActions::scrollViewDidEndDragging_willDecelerate(const std::shared_ptr<UIScrollView>& scrollView,
                                                             bool decelerate) {
  for (auto& d : forwardDelegates()) d->scrollViewDidEndDragging_willDecelerate(scrollView, decelerate);
}

void XBTableActions::scrollViewWillBeginDecelerating(const std::shared_ptr<UIScrollView>& scrollView) {
  for (auto& d : forwardDelegates()) d->scrollViewWillBeginDecelerating(scrollView);
}

void XBTableActions::scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>& scrollView) {
  for (auto& d : forwardDelegates()) d->scrollViewDidEndDecelerating(scrollView);
}

void XBTableActions::scrollViewDidEndScrollingAnimation(const std::shared_ptr<UIScrollView>& scrollView) {
  for (auto& d : forwardDelegates()) d->scrollViewDidEndScrollingAnimation(scrollView);
}

bool XBTableActions::scrollViewShouldScrollToTop(const std::shared_ptr<UIScrollView>& scrollView) {
  bool answer = true;
  // Same rule as highlighting: all delegates are asked, any no gives false, and no delegates gives
  // true.
  for (auto& d : forwardDelegates()) answer = d->scrollViewShouldScrollToTop(scrollView) && answer;
  return answer;
}

void XBTableActions::scrollViewDidScrollToTop(const std::shared_ptr<UIScrollView>& scrollView) {
  for (auto& d : forwardDelegates()) d->scrollViewDidScrollToTop(scrollView);
}
