#pragma once

#include <memory>
#include <string>

#include "uikit/NSAttributedString.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextInput.h"

class UIColor;
class UIFont;
class UITextView;

// Notifications of text views (object: the text view).
inline constexpr const char* UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

// Hears a text view's editing. Every method is optional.
class UITextViewDelegate : public virtual UIScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(const std::shared_ptr<UITextView>& textView) { return true; }
  virtual void textViewDidBeginEditing(const std::shared_ptr<UITextView>& textView) {}
  virtual bool textViewShouldEndEditing(const std::shared_ptr<UITextView>& textView) { return true; }
  virtual void textViewDidEndEditing(const std::shared_ptr<UITextView>& textView) {}
  virtual bool textView_shouldChangeTextInRange_replacementText(const std::shared_ptr<UITextView>& textView,
                                                                NSRange range, const std::string& text) {
    return true;
  }
  virtual void textViewDidChange(const std::shared_ptr<UITextView>& textView) {}
};

// A scrolling, multi-line text, editable by default. Typing goes through
// insertText: the delegate may refuse a change; an accepted one tells the
// delegate textViewDidChange and posts UITextViewTextDidChangeNotification.
// Setting text from code posts nothing.
class UITextView : public UIScrollView, public UITextInput {
 public:
  UITextView();
  explicit UITextView(const CGRect& frame);

  const std::string& text() const override { return text_; }
  // A text view shows its text as it is.
  std::string displayedText() const override { return text_; }
  virtual void setText(std::string text);
  const std::shared_ptr<NSAttributedString>& attributedText() const { return attributedText_; }
  virtual void setAttributedText(std::shared_ptr<NSAttributedString> text);
  // Default: system font of 12 points, black.
  const std::shared_ptr<UIFont>& font() const { return font_; }
  virtual void setFont(std::shared_ptr<UIFont> font);
  const std::shared_ptr<UIColor>& textColor() const { return textColor_; }
  virtual void setTextColor(std::shared_ptr<UIColor> color);
  NSTextAlignment textAlignment() const { return alignment_; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  // Default (8, 0, 8, 0).
  UIEdgeInsets textContainerInset() const { return textContainerInset_; }

  // The text view's delegate (hides the scroll view's getter of the same name).
  std::shared_ptr<UITextViewDelegate> delegate() const { return textDelegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<UITextViewDelegate> delegate);
  bool isEditing() const override { return editing_; }

  // --- Typing (tests and people); the view must be editing ---
  bool insertText(const std::string& text) override;
  bool deleteBackward() override;
  // The return key starts a new line.
  bool pressReturn() override { return insertText("\n"); }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void willMoveToWindow(UIWindow* newWindow) override;
  CGSize sizeThatFits(const CGSize& size) const override;
  std::string description() const override;

  // Drawing (ViewDrawing.h):
  void draw(ViewDrawing& drawing) const override;
  std::optional<CGRect> drawingReach(const CGRect& reach) const override;

 protected:
  void boundsSizeDidChange(const CGSize& oldSize) override;

 private:
  void updateContentSize();
  std::shared_ptr<UITextView> selfPtr();
  std::string text_;
  std::shared_ptr<NSAttributedString> attributedText_;
  std::shared_ptr<UIFont> font_;
  std::shared_ptr<UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignmentLeft;
  bool editable_ = true;
  UIEdgeInsets textContainerInset_{8, 0, 8, 0};
  std::weak_ptr<UITextViewDelegate> textDelegate_;
  bool editing_ = false;
};
