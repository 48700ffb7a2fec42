#pragma once

#include <string>

#include "uikit/UITextInputTraits.h"

// What keys reach: a text field or a text view. Typing, deleting and the
// return key act only while it is being edited and answer whether the text
// changed (or, for return, whether the key was taken); the delegate of the
// field or view may refuse a change.
class UITextInput {
 public:
  virtual ~UITextInput() = default;

  virtual const std::string& text() const = 0;
  // What shows: the text (a secure field's as dots), else the placeholder.
  virtual std::string displayedText() const = 0;
  virtual bool isEditing() const = 0;
  virtual bool isSecureTextEntry() const { return false; }
  // What the keyboard's return key reads.
  virtual UIReturnKeyType returnKeyType() const { return UIReturnKeyDefault; }

  // Inserts text at the end.
  virtual bool insertText(const std::string& text) = 0;
  // Deletes the last character.
  virtual bool deleteBackward() = 0;
  // The return key: a field asks its delegate and ends on exit; a text view
  // starts a new line.
  virtual bool pressReturn() = 0;

 protected:
  UITextInput() = default;
  UITextInput(const UITextInput&) = default;
  UITextInput& operator=(const UITextInput&) = default;
};
