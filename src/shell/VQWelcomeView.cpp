/*
 * Lays the guide's pictures side by side in a paging scroll view and closes the guide when its
 * full-size close control, kept at the end of the content, is tapped. The constructor builds the
 * pager and the control; setImgobjs appends pages, and layoutSV repositions pages and control for
 * the current count.
 */
#include "shell/VQWelcomeView.h"

#include "graphics/UIColor.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"

VQWelcomeView::VQWelcomeView() : VQWelcomeView(CGRectZero) {}

VQWelcomeView::VQWelcomeView(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());

  scrollView_ = std::make_shared<UIScrollView>(bounds());
  scrollView_->setBackgroundColor(UIColor::clearColor());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  addSubview(scrollView_);

  button_ = std::make_shared<UIControl>(bounds());
  // The control lies inside the pager inside the guide: it finds the guide
  // through its superviews, so it holds no reference to it.
  button_->addTargetAction_forControlEvents(UITargetAction::makeBlock([](const UITargetAction::Sender& sender) {
                                              auto view = std::dynamic_pointer_cast<UIView>(sender);
                                              // Walks up from the control until a guide is found;
                                              // if none is, the tap does nothing.
                                              for (; view; view = view->superview()) {
                                                if (auto guide = std::dynamic_pointer_cast<VQWelcomeView>(view)) {
                                                  guide->buttonclick(sender);
                                                  return;
                                                }
                                              }
                                            }),
                                            UIControlEventTouchUpInside);
  // Added before any picture, so each later image view sits above it and covers it wherever they
  // overlap.
  scrollView_->addSubview(button_);
}

void VQWelcomeView::setImgobjs(const std::vector<std::shared_ptr<UIImage>>& imgobjs) {
  // The guide makes itself the delegate only on a call made while it has no pages yet.
  if (bodys_.empty()) scrollView_->setDelegate(weakSelf<VQWelcomeView>());
  for (const auto& image : imgobjs) {
    auto imageView = std::make_shared<UIImageView>(bounds());
    imageView->setContentMode(UIViewContentModeScaleToFill);
    imageView->setClipsToBounds(true);
    scrollView_->addSubview(imageView);
    imageView->setImage(image);
    bodys_.push_back(imageView);
  }
  layoutSV();
}

void VQWelcomeView::layoutSV() {
  const double width = bounds().size.width, height = bounds().size.height;
  const double n = static_cast<double>(bodys_.size());
  for (std::size_t k = 0; k < bodys_.size(); ++k) {
    bodys_[k]->setFrame(CGRectMake(static_cast<double>(k) * width, 0, width, height));
  }
  // Height 0 leaves only horizontal scrolling. With three pages on a 320-wide screen the content
  // is 960 wide and the 320-wide control moves to x = 640, under the third page.
  scrollView_->setContentSize(CGSizeMake(n * width, 0));
  CGRect frame = button_->frame();
  frame.origin.x = n * width - frame.size.width;
  button_->setFrame(frame);
}

void VQWelcomeView::buttonclick(const std::shared_ptr<NSObject>&) {
  // Keep the guide alive while it leaves the window.
  auto guard = self<VQWelcomeView>();
  removeFromSuperview();
}
