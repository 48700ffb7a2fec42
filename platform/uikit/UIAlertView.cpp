/*
 * Builds alerts on the button-list dialog. A cancel button, when given, takes index 0 and the
 * other buttons follow. For example, a cancel button with two others gets indices 0, 1 and 2.
 */
#include "uikit/UIAlertView.h"

UIAlertView::UIAlertView() = default;

UIAlertView::UIAlertView(std::optional<std::string> title, std::optional<std::string> message,
                         std::weak_ptr<UIAlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : ButtonListDialog(std::move(title), std::move(delegate)), message_(std::move(message)) {
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    cancelIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
}

