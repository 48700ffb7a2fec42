/*
 * Lays out a logo image view and a second-title label with auto layout. The logo keeps its image's
 * size, is centred vertically and is pinned to the left edge. The label's horizontal axis sits 1
 * point below the logo's, and the label starts 10 points past the logo's right edge. setSecTitle
 * changes the label text and asks for a new layout pass.
 */
#include "framework/VQTitleBaseView.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

VQTitleBaseView::VQTitleBaseView() : VQTitleBaseView(CGRectZero) {}

VQTitleBaseView::VQTitleBaseView(const CGRect& frame) : UIView(frame) {
  // The image view takes the logo's natural size; the logo fills it.
  fLabel_ = std::make_shared<UIImageView>(UIImage::imageNamed("toptitle"));
  fLabel_->setContentMode(UIViewContentModeScaleToFill);
  addSubview(fLabel_);
  autoAlignAxisToSuperviewAxis(fLabel_, ALAxisHorizontal);
  autoPinEdgeToSuperviewEdge_withInset(fLabel_, ALEdgeLeft, 0);

  sLabel_ = std::make_shared<UILabel>();
  sLabel_->setBackgroundColor(UIColor::clearColor());
  sLabel_->setTextColor(UIColor_QELA::mainColor());
  sLabel_->setFont(UIFont::systemFontOfSize(16));
  addSubview(sLabel_);
  autoAlignAxis_toSameAxisOfView_withOffset(sLabel_, ALAxisHorizontal, fLabel_, 1);
  // The label's left edge follows the logo's right edge, so a wider logo image pushes the title
  // further right.
  autoPinEdge_toEdge_ofView_withOffset(sLabel_, ALEdgeLeft, ALEdgeRight, fLabel_, 10);
}

void VQTitleBaseView::setSecTitle(const std::string& title) {
  sLabel_->setText(title);
  setNeedsLayout();
}
