#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/NSAttributedString.h"
#include "uikit/UIControl.h"
#include "uikit/UITextInput.h"
#include "uikit/UITextInputTraits.h"

class UIColor;
class UIFont;
class UIImage;
class UITextField;

enum UITextBorderStyle {
  UITextBorderStyleNone = 0,
  UITextBorderStyleLine = 1,
  UITextBorderStyleBezel = 2,
  UITextBorderStyleRoundedRect = 3,
};

enum UITextFieldViewMode {
  UITextFieldViewModeNever = 0,
  UITextFieldViewModeWhileEditing = 1,
  UITextFieldViewModeUnlessEditing = 2,
  UITextFieldViewModeAlways = 3,
};

// Notifications of text fields (object: the field).
inline constexpr const char* UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

// Hears a text field's editing. Every method is optional.
class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(const std::shared_ptr<UITextField>& textField) { return true; }
  virtual void textFieldDidBeginEditing(const std::shared_ptr<UITextField>& textField) {}
  virtual bool textFieldShouldEndEditing(const std::shared_ptr<UITextField>& textField) { return true; }
  virtual void textFieldDidEndEditing(const std::shared_ptr<UITextField>& textField) {}
  // The range is in characters of the current text.
  virtual bool textField_shouldChangeCharactersInRange_replacementString(const std::shared_ptr<UITextField>& textField,
                                                                         NSRange range, const std::string& string) {
    return true;
  }
  virtual bool textFieldShouldClear(const std::shared_ptr<UITextField>& textField) { return true; }
  virtual bool textFieldShouldReturn(const std::shared_ptr<UITextField>& textField) { return true; }
};

// A one-line editable text. A tap makes it the first responder (editing
// begins, the keyboard shows); a tap on its clear button empties it (as
// clearText does); typing goes through insertText (the delegate
// may refuse a change), which sends the editing-changed event and posts
// UITextFieldTextDidChangeNotification. Setting text from code does neither.
class UITextField : public UIControl, public UITextInput {
 public:
  UITextField();
  explicit UITextField(const CGRect& frame);

  const std::string& text() const override { return text_; }
  void setText(std::string text);
  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> placeholder);
  // Default: system font of 17 points, black.
  const std::shared_ptr<UIFont>& font() const { return font_; }
  void setFont(std::shared_ptr<UIFont> font);
  const std::shared_ptr<UIColor>& textColor() const { return textColor_; }
  void setTextColor(std::shared_ptr<UIColor> color);
  NSTextAlignment textAlignment() const { return alignment_; }
  UITextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(UITextBorderStyle style) { borderStyle_ = style; }
  const std::shared_ptr<UIImage>& background() const { return background_; }
  void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
  bool isSecureTextEntry() const override { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  // What the keyboard's return key reads while the field is edited.
  UIReturnKeyType returnKeyType() const override { return returnKeyType_; }
  void setReturnKeyType(UIReturnKeyType t) { returnKeyType_ = t; }

  std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isEditing() const override { return editing_; }

  // What the field shows: the text (dots for secure entry), else the placeholder.
  std::string displayedText() const override;
  // Whether the clear button shows now.
  bool isClearButtonShown() const;
  // Where the text is drawn (bounds coordinates): inside the field's padding
  // (a bordered field, or one filled with a colour, keeps its text off its
  // edges), beside the side views and the clear button.
  CGRect textRect() const;
  // Where the clear button is drawn (bounds coordinates; empty when it does not show).
  CGRect clearButtonRect() const;
  // Where the caret stands (bounds coordinates): after the text, while the
  // field is being edited; empty otherwise.
  CGRect caretRect() const;

  // --- Typing (tests and people); the field must be editing ---
  // Inserts text at the end; answers whether the delegate let it change.
  bool insertText(const std::string& text) override;
  // Deletes the last character.
  bool deleteBackward() override;
  // The clear button: empties the text when the delegate agrees.
  bool clearText();
  // The return key: asks the delegate, then sends the did-end-on-exit event.
  bool pressReturn() override;

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void willMoveToWindow(UIWindow* newWindow) override;
  CGSize sizeThatFits(const CGSize& size) const override;
  void layoutSubviews() override;
  std::string description() const override;

  // Drawing (ViewDrawing.h):
  void draw(ViewDrawing& drawing) const override;
  std::optional<CGRect> drawingReach(const CGRect& reach) const override;

 private:
  bool replace(NSRange range, const std::string& replacement);
  std::shared_ptr<UITextField> selfPtr();

  std::string text_;
  std::optional<std::string> placeholder_;
  std::shared_ptr<UIFont> font_;
  std::shared_ptr<UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignmentLeft;
  UITextBorderStyle borderStyle_ = UITextBorderStyleNone;
  std::shared_ptr<UIImage> background_;
  UITextFieldViewMode clearButtonMode_ = UITextFieldViewModeNever;
  std::shared_ptr<UIView> leftView_;
  UITextFieldViewMode leftViewMode_ = UITextFieldViewModeNever;
  std::shared_ptr<UIView> rightView_;
  UITextFieldViewMode rightViewMode_ = UITextFieldViewModeNever;
  bool secure_ = false;
  bool clearsOnBegin_ = false;
  UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
  std::weak_ptr<UITextFieldDelegate> delegate_;
  bool editing_ = false;
};
