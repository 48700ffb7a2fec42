/*
 * Shows one shared 50-point floating button, with a looping animated icon, in its own high-level
 * window near the screen's lower-left corner. sharedInstance builds it on first use and keeps it;
 * resetForTesting hides its window and drops it. Dragging moves the window, and on release
 * moveEndWithMoveView snaps it to an edge. A tap pauses the shared CustomPlayer and posts
 * FloatButtonCloseBroadcast.
 */
#include "broadcast/DrqFloatView.h"

#include "broadcast/CustomPlayer.h"
#include "foundation/NSNotificationCenter.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/UIView+XB.h"
#include "uikit/UIImageView.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIScreen.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UIWindow.h"

namespace {

// The slot is allocated on the heap and never deleted, so the instance is not destroyed with the
// program's statics.
std::shared_ptr<DrqFloatView>& drqFloatViewSlot() {
  static auto* slot = new std::shared_ptr<DrqFloatView>();
  return *slot;
}

}  // namespace

std::shared_ptr<DrqFloatView> DrqFloatView::sharedInstance() {
  auto& slot = drqFloatViewSlot();
  if (!slot) {
    slot = std::make_shared<DrqFloatView>();
    // initWithButtonImage calls shared_from_this, so it can only run after make_shared has put the
    // object in a shared_ptr.
    slot->initWithButtonImage();
  }
  return slot;
}

void DrqFloatView::resetForTesting() {
  auto& slot = drqFloatViewSlot();
  if (slot && slot->boardWindow_) slot->boardWindow_->setHidden(true);
  slot.reset();
}

void DrqFloatView::initWithButtonImage() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  windowWidth_ = screen.size.width;
  windowHight_ = screen.size.height;

  // The window is 50 by 50 at x 15, with its top 140 points above the screen's bottom; on a
  // 667-high screen its y is 527.
  boardWindow_ = std::make_shared<UIWindow>(CGRectMake(15, windowHight_ - 140, 50, 50));
  boardWindow_->setBackgroundColor(UIColor::clearColor());
  boardWindow_->setWindowLevel(3000);
  boardWindow_->setClipsToBounds(true);
  boardWindow_->makeKeyAndVisible();

  boardView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, 50, 50));
  boardView_->setBackgroundColor(UIColor::clearColor());
  boardView_->setImage(UIImage::imageNamed("home_music_mc_bg.png"));
  boardView_->setUserInteractionEnabled(true);
  boardView_->setAccessibilityIdentifier("DrqFloatView");
  boardWindow_->addSubview(boardView_);

  floatImageView_ = std::make_shared<UIImageView>(CGRectMake(15, 8, 20, 20));
  floatImageView_->setAnimationImages(
      {UIImage::imageNamed("home_music_mc_1zhen.png"), UIImage::imageNamed("home_music_mc_2zhen.png"),
       UIImage::imageNamed("home_music_mc_3zhen.png"), UIImage::imageNamed("home_music_mc_4zhen.png")});
  floatImageView_->setAnimationDuration(1.0);
  // A repeat count of 0 loops the four frames endlessly, one cycle per second.
  floatImageView_->setAnimationRepeatCount(0);
  floatImageView_->startAnimating();
  boardView_->addSubview(floatImageView_);

  auto me = std::static_pointer_cast<DrqFloatView>(shared_from_this());
  auto pan = std::make_shared<UIPanGestureRecognizer>(UITargetAction::make(me, &DrqFloatView::panImgV));
  auto tap = std::make_shared<UITapGestureRecognizer>(UITargetAction::make(me, &DrqFloatView::tapImgV));
  boardView_->addGestureRecognizer(pan);
  boardView_->addGestureRecognizer(tap);
}

void DrqFloatView::showFloatView() {
  if (boardWindow_) boardWindow_->setHidden(false);
}

void DrqFloatView::hideFloatView() {
  if (boardWindow_) boardWindow_->setHidden(true);
}

void DrqFloatView::panImgV(const std::shared_ptr<NSObject>& sender) {
  auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(sender);
  if (!pan || !boardWindow_) return;
  // The size goes back to 50 by 50 on every pan event, before the move.
  UIView_XB::setSize(boardWindow_, CGSizeMake(50, 50));
  std::weak_ptr<DrqFloatView> weak = std::static_pointer_cast<DrqFloatView>(shared_from_this());
  UIView::animateWithDuration_animations(0.25, [weak, pan] {
    auto self = weak.lock();
    if (!self || !self->boardWindow_) return;
    auto window = self->boardWindow_;
    switch (pan->state()) {
      case UIGestureRecognizerStateBegan:
      case UIGestureRecognizerStateChanged: {
        // A window has no superview: its translation is in window coordinates.
        const CGPoint translation = pan->translationInView(nullptr);
        const CGPoint centre = window->center();
        window->setCenter(CGPointMake(centre.x + translation.x, centre.y + translation.y));
        // Zeroing the translation makes each event's translation a delta from the previous one, so
        // the window follows the finger instead of drifting further each time.
        pan->setTranslation_inView(CGPointMake(0, 0), nullptr);
        break;
      }
      case UIGestureRecognizerStateEnded:
        self->moveEndWithMoveView(window);
        break;
      default:
        break;
    }
  });
}

void DrqFloatView::moveEndWithMoveView(const std::shared_ptr<UIWindow>& moveView) {
  if (!moveView) return;
  const CGRect frame = moveView->frame();
  const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
  const double W = windowWidth_, H = windowHight_;
  // Clamps the x origin into [0, W - w]; for example, with W 375, w 50 and x 340 it gives 325.
  auto horizontal = [&] { return x < 0 ? 0 : (x + w > W ? W - w : x); };
  // Within 40 points of the top or bottom, the window snaps flush to that edge with x clamped;
  // otherwise it goes to the nearer side. For example, with H 667, h 50 and y 600, 650 >= 627, so
  // the centre's y becomes 642.
  if (y <= 40) {
    moveView->setCenter(CGPointMake(horizontal() + w / 2, h / 2));
  } else if (y + h >= H - 40) {
    moveView->setCenter(CGPointMake(horizontal() + w / 2, H - h + h / 2));
  } else if (x + w / 2 < W / 2) {
    // Each side moves the window only if it is not already flush with that side.
    if (x != 0) moveView->setCenter(CGPointMake(w / 2, y + h / 2));
  } else if (x + w != W) {
    moveView->setCenter(CGPointMake(W - w + w / 2, y + h / 2));
  }
}

// The tap does not hide the window itself.
void DrqFloatView::tapImgV(const std::shared_ptr<NSObject>&) {
  if (boardWindow_) UIView_XB::setSize(boardWindow_, CGSizeMake(50, 50));
  CustomPlayer::sharedInstance()->pause();
  NSNotificationCenter::defaultCenter().postNotificationName(FloatButtonCloseBroadcast);
}
