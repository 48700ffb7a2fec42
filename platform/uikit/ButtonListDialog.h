#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

// What an alert and an action sheet share: a title, a list of buttons
// answered by index, a tag, a delegate, and the list of the dialogs of the
// kind that are shown (the newest last), which keeps each alive until it is
// answered. `Dialog` tells its delegate through the static hooks it defines,
// each given the delegate and the dialog: willPresent, didPresent, clicked,
// willDismiss and didDismiss (the last three with the button's index); and
// afterHiding() lets go of what it keeps while shown.
template <class Dialog, class Delegate>
class ButtonListDialog : public NSObject {
 public:
  const std::optional<std::string>& title() const { return title_; }
  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<Delegate> delegate) { delegate_ = std::move(delegate); }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }

  // Appends a button; answers its index.
  long addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<long>(buttons_.size()) - 1;
  }
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  // The title at an index ("" past the end).
  std::string buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return "";
    return buttons_[static_cast<std::size_t>(index)];
  }
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  // -1 without a cancel button.
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index) { cancelIndex_ = index; }

  bool isVisible() const { return visible_; }
  // Answers the dialog as if that button were tapped: the delegate hears
  // clicked, then will and did dismiss. Ignored when not visible or when the
  // index is not a button's.
  void clickButtonAtIndex(long index) { remove(index, true); }
  // Takes the dialog away as if the button were tapped, without "clicked".
  void dismissWithClickedButtonIndex_animated(long index, bool) { remove(index, false); }

  // The dialogs of this kind shown, oldest first.
  static std::vector<std::shared_ptr<Dialog>> shownDialogs() { return shown(); }
  static void resetForTesting() {
    for (auto& dialog : shown()) dialog->visible_ = false;
    shown().clear();
  }

 protected:
  ButtonListDialog() = default;
  ButtonListDialog(std::optional<std::string> title, std::weak_ptr<Delegate> delegate)
      : title_(std::move(title)), delegate_(std::move(delegate)) {}

  // Shows the dialog: will present, listed, did present. Nothing when shown.
  void present() {
    if (visible_) return;
    auto self = std::static_pointer_cast<Dialog>(shared_from_this());
    auto d = delegate();
    if (d) Dialog::willPresent(*d, self);
    visible_ = true;
    shown().push_back(self);
    if (d) Dialog::didPresent(*d, self);
  }

  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;

 private:
  static std::vector<std::shared_ptr<Dialog>>& shown() {
    static std::vector<std::shared_ptr<Dialog>> list;
    return list;
  }

  void remove(long index, bool clicked) {
    if (!visible_) return;
    if (clicked && (index < 0 || index >= numberOfButtons())) return;
    auto self = std::static_pointer_cast<Dialog>(shared_from_this());
    auto d = delegate();
    if (clicked && d) Dialog::clicked(*d, self, index);
    if (d) Dialog::willDismiss(*d, self, index);
    visible_ = false;
    self->afterHiding();
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    if (d) Dialog::didDismiss(*d, self, index);
  }

  std::optional<std::string> title_;
  std::weak_ptr<Delegate> delegate_;
  long tag_ = 0;
  bool visible_ = false;
};
