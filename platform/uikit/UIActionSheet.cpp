/*
 * Builds action sheets on the shared button-list dialog. The constructor lays out the buttons and
 * records where the destructive and cancel buttons fall. Showing remembers the view weakly, takes
 * the keyboard from a view that holds it, and presents the sheet. The view and window queries
 * answer only while the sheet is visible.
 */
#include "uikit/UIActionSheet.h"

#include "uikit/UIResponder.h"
#include "uikit/UIWindow.h"

UIActionSheet::UIActionSheet() = default;

UIActionSheet::UIActionSheet(std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
                             std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : ButtonListDialog(std::move(title), std::move(delegate)) {
  if (destructiveButtonTitle) {
    buttons_.push_back(*destructiveButtonTitle);
    // When present, the destructive button is always index 0.
    destructiveIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    // The cancel button always takes the last index. For example, a destructive button, two others
    // and a cancel button get indices 0, 1, 2 and 3, and the cancel index is 3.
    cancelIndex_ = static_cast<long>(buttons_.size()) - 1;
  }
}

// Returns the first index that is neither cancel nor destructive: 1 in the example above. It
// returns -1 when the sheet holds only those two buttons.
long UIActionSheet::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  }
  return -1;
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
  // Showing a sheet that is already visible does nothing, so it is neither presented twice nor
  // moved to another view.
  if (isVisible()) return;
  shownIn_ = view;
  // The field being edited gives up the keyboard while the sheet shows.
  if (auto editing = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder())) {
    editing->resignFirstResponder();
  }
  present();
}

std::shared_ptr<UIView> UIActionSheet::shownInView() const { return isVisible() ? shownIn_.lock() : nullptr; }

std::shared_ptr<UIWindow> UIActionSheet::window() const {
  auto view = shownInView();
  return view ? view->window() : nullptr;
}
