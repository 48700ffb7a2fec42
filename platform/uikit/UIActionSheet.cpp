#include "uikit/UIActionSheet.h"

#include <algorithm>

#include "uikit/UIWindow.h"

namespace {
std::vector<std::shared_ptr<UIActionSheet>>& shownSheets() {
  static std::vector<std::shared_ptr<UIActionSheet>> list;
  return list;
}
}  // namespace

UIActionSheet::UIActionSheet() = default;

UIActionSheet::UIActionSheet(std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
                             std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  if (destructiveButtonTitle) {
    buttons_.push_back(*destructiveButtonTitle);
    destructiveIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    cancelIndex_ = static_cast<long>(buttons_.size()) - 1;
  }
}

long UIActionSheet::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  return static_cast<long>(buttons_.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return "";
  return buttons_[static_cast<std::size_t>(index)];
}

long UIActionSheet::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  }
  return -1;
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
  if (visible_) return;
  shownIn_ = view;
  auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
  auto d = delegate();
  if (d) d->willPresentActionSheet(self);
  visible_ = true;
  shownSheets().push_back(self);
  if (d) d->didPresentActionSheet(self);
}

void UIActionSheet::clickButtonAtIndex(long index) { remove(index, true); }

void UIActionSheet::dismissWithClickedButtonIndex_animated(long index, bool) { remove(index, false); }

void UIActionSheet::remove(long index, bool clicked) {
  if (!visible_) return;
  if (clicked && (index < 0 || index >= numberOfButtons())) return;
  auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
  auto d = delegate();
  if (clicked && d) d->actionSheet_clickedButtonAtIndex(self, index);
  if (d) d->actionSheet_willDismissWithButtonIndex(self, index);
  visible_ = false;
  shownIn_.reset();
  auto& list = shownSheets();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  if (d) d->actionSheet_didDismissWithButtonIndex(self, index);
}

std::shared_ptr<UIView> UIActionSheet::shownInView() const { return visible_ ? shownIn_.lock() : nullptr; }

std::shared_ptr<UIWindow> UIActionSheet::window() const {
  auto view = shownInView();
  return view ? view->window() : nullptr;
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleSheets() { return shownSheets(); }

void UIActionSheet::resetForTesting() {
  for (auto& s : shownSheets()) s->visible_ = false;
  shownSheets().clear();
}
