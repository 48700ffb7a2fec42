/*
 * Lays out the QR page once, at view load: a square picture half the view's width, centred across,
 * and a bold centred caption directly below. Its vertical place comes from the view's height and
 * width then, and the title is set each time the page appears.
 */
#include "shell/VQErWeiMaViewController.h"

#include <algorithm>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "portal/UIView+XB.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

void VQErWeiMaViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  auto v = view();
  const double wv = UIView_XB::width(v);
  const double hv = UIView_XB::height(v);
  // With x at a quarter of the width and a side of half the width, the picture is centred
  // horizontally.
  const double side = wv / 2;
  const double x = wv / 4;
  // Above the middle, leaving room for the bar; never off the top.
  const double y = std::max(5.0, (hv - wv - 80) / 2 - 44);

  // Example: for a 375 by 603 view, y = (603 - 375 - 80) / 2 - 44 = 30; for a 320 by 416 view the
  // formula gives -36, so y becomes 5.
  iosEWMImg_ = std::make_shared<UIImageView>(CGRectMake(x, y, side, side));
  iosEWMImg_->setContentMode(UIViewContentModeScaleAspectFill);
  iosEWMImg_->setClipsToBounds(true);
  iosEWMImg_->setImage(UIImage::imageNamed("ewm.png"));
  v->addSubview(iosEWMImg_);

  // The caption has the picture's x and width, so it stays centred under it.
  iosText_ = std::make_shared<UILabel>(CGRectMake(x, y + side, side, 30));
  iosText_->setBackgroundColor(UIColor::clearColor());
  iosText_->setFont(UIFont::boldSystemFontOfSize(17.5));
  iosText_->setTextColor(UIColor::blackColor());
  iosText_->setTextAlignment(NSTextAlignmentCenter);
  iosText_->setText("手机扫描安装");
  v->addSubview(iosText_);
}

void VQErWeiMaViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  setTitle(std::string("二维码"));
}
