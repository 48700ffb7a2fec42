/*
 * Builds a fixed card in the slider gray colour: a 40-point title at the top, a read-only text
 * view starting at y 50, and a 40-point button along the bottom. The content string becomes
 * attributed text only in layoutSubviews, so setContent just stores it and asks for a layout pass.
 * The button's action finds the card through its superview and calls close. close dismisses the
 * popup of the weakly held parent controller.
 */
#include "framework/VQPopStringContentView.h"

#include "framework/UIViewController+PopupViewController.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/UIColor+QELA.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITextView.h"
#include "uikit/UIViewController.h"

namespace {
std::shared_ptr<UIColor> cardColor() { return UIColor_QELA::sliderGrayColor(); }
}  // namespace

VQPopStringContentView::VQPopStringContentView() : VQPopStringContentView(CGRectZero) {}

VQPopStringContentView::VQPopStringContentView(const CGRect& frame) : UIView(frame) {
  const double width = frame.size.width, height = frame.size.height;
  setBackgroundColor(cardColor());

  titleview_ = std::make_shared<UILabel>(CGRectMake(0, 0, width, 40));
  titleview_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
  titleview_->setBackgroundColor(cardColor());
  titleview_->setTextColor(UIColor::whiteColor());
  titleview_->setText("相关规则");
  titleview_->setTextAlignment(NSTextAlignmentCenter);
  titleview_->setFont(UIFont::boldSystemFontOfSize(24));
  addSubview(titleview_);

  // The text view stops 40 points above the bottom, where the button begins; in a 300 by 400 frame
  // it runs from y 50 to y 360, with a height of 310.
  textview_ = std::make_shared<UITextView>(CGRectMake(0, 50, width, height - 90));
  textview_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
  textview_->setEditable(false);
  addSubview(textview_);

  closeBtn_ = std::make_shared<UIButton>(CGRectMake(0, height - 40, width, 40));
  closeBtn_->setTitle_forState("知道了", UIControlStateNormal);
  closeBtn_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  closeBtn_->setBackgroundColor(cardColor());
  closeBtn_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(20));
  // The button is this view's own subview: it reaches the card through its superview.
  closeBtn_->addTargetAction_forControlEvents(
      UITargetAction::makeBlock([](const UITargetAction::Sender& sender) {
        // The block captures nothing, so the button holds no reference back to the card; if the
        // sender is not inside a card, nothing happens.
        auto button = std::dynamic_pointer_cast<UIView>(sender);
        auto card = button ? std::dynamic_pointer_cast<VQPopStringContentView>(button->superview()) : nullptr;
        if (card) card->close();
      }),
      UIControlEventTouchUpInside);
  addSubview(closeBtn_);
}

void VQPopStringContentView::setContent(std::string content) {
  content_ = std::move(content);
  setNeedsLayout();
}

void VQPopStringContentView::layoutSubviews() {
  UIView::layoutSubviews();
  // The attributed text is rebuilt from content_ on every layout pass.
  auto style = std::make_shared<NSMutableParagraphStyle>();
  style->setLineSpacing(4);
  NSAttributes attributes;
  attributes.paragraphStyle = style;
  attributes.font = UIFont::systemFontOfSize(16);
  attributes.foregroundColor = UIColor::whiteColor();
  textview_->setAttributedText(std::make_shared<NSAttributedString>(content_, attributes));
  textview_->setBackgroundColor(cardColor());
  textview_->setFont(UIFont::systemFontOfSize(16));
  textview_->setTextColor(UIColor::whiteColor());
}

void VQPopStringContentView::close() {
  // When no parent was set, or it has already been released, the button does nothing.
  if (auto controller = parentVC_.lock()) UIViewController_PopupViewController::my_dismissPopupView(controller);
}
