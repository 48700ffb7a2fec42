#include "uikit/UIAlertView.h"

#include <algorithm>

namespace {
std::vector<std::shared_ptr<UIAlertView>>& shownAlerts() {
  static std::vector<std::shared_ptr<UIAlertView>> list;
  return list;
}
}  // namespace

UIAlertView::UIAlertView() = default;

UIAlertView::UIAlertView(std::optional<std::string> title, std::optional<std::string> message,
                         std::weak_ptr<UIAlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    cancelIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
}

long UIAlertView::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  return static_cast<long>(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return "";
  return buttons_[static_cast<std::size_t>(index)];
}

long UIAlertView::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelIndex_) return i;
  }
  return -1;
}

void UIAlertView::show() {
  if (visible_) return;
  auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
  auto d = delegate();
  if (d) d->willPresentAlertView(self);
  visible_ = true;
  shownAlerts().push_back(self);
  if (d) d->didPresentAlertView(self);
}

void UIAlertView::clickButtonAtIndex(long index) { remove(index, true); }

void UIAlertView::dismissWithClickedButtonIndex_animated(long index, bool) { remove(index, false); }

void UIAlertView::remove(long index, bool clicked) {
  if (!visible_) return;
  if (clicked && (index < 0 || index >= numberOfButtons())) return;
  auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
  auto d = delegate();
  if (clicked && d) d->alertView_clickedButtonAtIndex(self, index);
  if (d) d->alertView_willDismissWithButtonIndex(self, index);
  visible_ = false;
  auto& list = shownAlerts();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  if (d) d->alertView_didDismissWithButtonIndex(self, index);
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() { return shownAlerts(); }

void UIAlertView::resetForTesting() {
  for (auto& a : shownAlerts()) a->visible_ = false;
  shownAlerts().clear();
}
