#pragma once

#include <memory>

class UIColor;

// The application's palette. Each call answers a new opaque colour.
namespace UIColor_QELA {

// 252, 134, 26: the theme colour (bar tints, segment selections, section headers).
std::shared_ptr<UIColor> mainColor();
// 250, 250, 250: background of segment bars and home section headers.
std::shared_ptr<UIColor> bgSegmentGrayColor();
// 245, 245, 245: background of the article page, comment list and news-tip upload.
std::shared_ptr<UIColor> bgGrayColor();
// 222, 75, 75.
std::shared_ptr<UIColor> sliderRedColor();
// 40, 40, 40: dark grey text and card backgrounds.
std::shared_ptr<UIColor> sliderGrayColor();
// 100, 100, 100.
std::shared_ptr<UIColor> sliderGrayColor2();
// 157, 188, 253: user names in comment and post rows.
std::shared_ptr<UIColor> navButtonBlueColor();
// 90, 176, 235.
std::shared_ptr<UIColor> segmentIndicatorColor();
// 30, 177, 246: the log-in button and the registration radio indicator.
std::shared_ptr<UIColor> buttonBackColor();

}  // namespace UIColor_QELA
