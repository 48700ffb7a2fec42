#pragma once

#include <memory>
#include <string>

#include "foundation/Subscription.h"
#include "uikit/UITextView.h"

class NSNotification;
class UILabel;

// A text view that shows a grey placeholder while its text is empty.
class RUVKTextView : public UITextView {
 public:
  RUVKTextView();
  explicit RUVKTextView(const CGRect& frame);
  ~RUVKTextView() override;

  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder);
  const std::shared_ptr<UILabel>& placeholderLabel() const { return placeholderLabel_; }

  // The font of the text and of the placeholder.
  void setFont(std::shared_ptr<UIFont> font) override;
  void setText(std::string text) override;

  // Shows the placeholder while the text is empty, hides it otherwise.
  void textDidChange(const NSNotification* notification);
  void layoutPlaceholderLabel();

 private:
  std::string placeholder_;
  std::shared_ptr<UILabel> placeholderLabel_;
  // Declared last: ends the observation before anything else goes.
  Subscription textChanges_;
};
