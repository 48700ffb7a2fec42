/*
 * Defines the application palette: each function passes its fixed red, green and blue components,
 * from 0 to 255, to UIColorRGB255, and nothing is cached between calls.
 */
#include "portal/UIColor+QELA.h"

#include "graphics/UIColor.h"

namespace UIColor_QELA {

std::shared_ptr<UIColor> mainColor() { return UIColorRGB255(252, 134, 26); }
std::shared_ptr<UIColor> bgSegmentGrayColor() { return UIColorRGB255(250, 250, 250); }
std::shared_ptr<UIColor> bgGrayColor() { return UIColorRGB255(245, 245, 245); }
std::shared_ptr<UIColor> sliderRedColor() { return UIColorRGB255(222, 75, 75); }
std::shared_ptr<UIColor> sliderGrayColor() { return UIColorRGB255(40, 40, 40); }
std::shared_ptr<UIColor> sliderGrayColor2() { return UIColorRGB255(100, 100, 100); }
std::shared_ptr<UIColor> navButtonBlueColor() { return UIColorRGB255(157, 188, 253); }
std::shared_ptr<UIColor> segmentIndicatorColor() { return UIColorRGB255(90, 176, 235); }
std::shared_ptr<UIColor> buttonBackColor() { return UIColorRGB255(30, 177, 246); }

}  // namespace UIColor_QELA
