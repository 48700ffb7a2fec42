/*
 * Builds a new hairline view as wide as the main screen's application frame and half a point tall,
 * in light grey.
 */
#include "portal/UIHelper.h"

#include "graphics/UIColor.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

std::shared_ptr<UIView> UIHelper::separatorLine() {
  const double width = UIScreen::mainScreen()->applicationFrame().size.width;
  auto line = std::make_shared<UIView>(CGRectMake(0, 0, width, 0.5));
  line->setBackgroundColor(UIColorRGB255(205, 205, 205));
  return line;
}
