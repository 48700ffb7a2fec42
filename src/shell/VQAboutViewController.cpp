/*
 * Lays out the about page once, at view load, around the view's centre as it is then: an 80-point
 * icon, and under it the name and a grey slogan in centred full-width labels. The title is set
 * each time the page appears.
 */
#include "shell/VQAboutViewController.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "portal/UIView+XB.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

void VQAboutViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  auto v = view();
  // Centre and width are read once; later changes to the view's size do not move these views.
  const double cx = UIView_XB::centerX(v);
  const double cy = UIView_XB::centerY(v);
  const double wv = UIView_XB::width(v);

  auto icon = std::make_shared<UIImageView>(CGRectMake(cx - 40, cy - 40, 80, 80));
  icon->setImage(UIImage::imageNamed("icon.png"));
  v->addSubview(icon);

  // The name starts 40 points below the icon's bottom edge (cy + 40), and the slogan follows
  // directly under it at cy + 120.
  auto name = std::make_shared<UILabel>(CGRectMake(0, cy + 80, wv, 40));
  name->setTextAlignment(NSTextAlignmentCenter);
  name->setText("Orbenta");
  v->addSubview(name);

  auto slogan = std::make_shared<UILabel>(CGRectMake(0, cy + 120, wv, 30));
  slogan->setTextAlignment(NSTextAlignmentCenter);
  slogan->setText("Lanvey第一新闻门户");
  slogan->setTextColor(UIColor::grayColor());
  slogan->setFont(UIFont::systemFontOfSize(14));
  v->addSubview(slogan);
}

void VQAboutViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  // Setting the title on each appearance keeps the navigation bar's title for this page.
  setTitle(std::string("关于"));
}
