#include "broadcast/NQPageVideoViewController.h"

#include <cmath>

#include "broadcast/NQBroadcastViewController.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/UIColor+QELA.h"
#include "shell/NeighbourNote.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace {

constexpr double kVideoTabBarHeight = 32;

}  // namespace

void NQPageVideoViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  const double W = view()->bounds().size.width;
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, W, kVideoTabBarHeight));
  bar->setBackgroundColor(UIColorRGB255(250, 250, 250));
  view()->addSubview(bar);
  auto me = self<NQPageVideoViewController>();
  int index = 0;
  for (const char* title : {"电视", "电台"}) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(std::floor(W / 5) * index, 0, std::floor(W / 5), kVideoTabBarHeight));
    button->setTitle_forState(title, UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
    button->setTag(index);
    button->addTarget_action_forControlEvents(me, &NQPageVideoViewController::categoryTapped,
                                              UIControlEventTouchUpInside);
    bar->addSubview(button);
    (index == 0 ? tvButton_ : radioButton_) = button;
    ++index;
  }
  showCategory(0);
}

void NQPageVideoViewController::showCategory(int index) {
  if (!isViewLoaded()) return;
  tvButton_->setSelected(index == 0);
  radioButton_->setSelected(index == 1);
  if (index == 1 && !radioPage_) {
    auto page = std::make_shared<NQBroadcastViewController>();
    const CGRect bounds = view()->bounds();
    addChildViewController(page);
    page->view()->setFrame(CGRectMake(0, kVideoTabBarHeight, bounds.size.width, bounds.size.height - kVideoTabBarHeight));
    view()->addSubview(page->view());
    page->didMoveToParentViewController(self<NQPageVideoViewController>());
    radioPage_ = page;
  } else if (index == 0 && radioPage_) {
    radioPage_->willMoveToParentViewController(nullptr);
    radioPage_->view()->removeFromSuperview();
    radioPage_->removeFromParentViewController();
    radioPage_.reset();
  }
  showState();
}

void NQPageVideoViewController::play() {
  livePlaying_ = true;
  showState();
}

void NQPageVideoViewController::stopPlay() {
  livePlaying_ = false;
  showState();
}

void NQPageVideoViewController::categoryTapped(const std::shared_ptr<NSObject>& sender) {
  if (auto button = std::dynamic_pointer_cast<UIButton>(sender)) showCategory(static_cast<int>(button->tag()));
}

void NQPageVideoViewController::showState() {
  if (!isViewLoaded()) return;
  NeighbourNote::show(*this, livePlaying_ ? "直播 播放中" : "直播 已停止");
  for (auto& sub : view()->subviews()) {
    if (sub->accessibilityIdentifier() != "neighbour-note") continue;
    CGRect frame = sub->frame();
    frame.origin.y = kVideoTabBarHeight + 10;
    sub->setFrame(frame);
    sub->setHidden(radioPage_ != nullptr);
  }
}
