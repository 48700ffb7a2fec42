#pragma once

#include "foundation/Subscription.h"
#include "uikit/UIScrollView.h"

class NSNotification;

// A scroll view for forms that keeps the field being edited above the
// on-screen keyboard. While it is in a window it hears the keyboard: when
// the keyboard shows, the bottom content inset grows by the part of the
// scroll view the keyboard covers and the first responder inside is scrolled
// into the part left above it; a field focused while the keyboard shows is
// scrolled there too; when the keyboard hides, the insets are restored. Its
// content size follows its subviews (their lowest bottom edge and the
// margin below it, the scroll view's width), so a short form does not
// scroll until the keyboard covers it.
class FormScrollView : public UIScrollView {
 public:
  // Room kept between the focused field and the keyboard or the top edge.
  static constexpr double kFieldMargin = 10;

  FormScrollView();
  explicit FormScrollView(const CGRect& frame);

  // How much of the scroll view's height the keyboard covers now (0 when hidden).
  double keyboardOverlap() const { return overlap_; }
  // Scrolls the first responder, when it is inside this view, into the part
  // of the view above the keyboard.
  void scrollFirstResponderIntoView(bool animated);

  void didMoveToWindow() override;
  void layoutSubviews() override;

 private:
  void keyboardWillShow(const NSNotification& notification);
  void keyboardWillHide();

  Subscription showObserver_;
  Subscription hideObserver_;
  Subscription beginEditingObserver_;
  bool insetsSaved_ = false;
  UIEdgeInsets savedInset_{};
  double overlap_ = 0;
};
