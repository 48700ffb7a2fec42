#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/CGGeometry.h"
#include "uikit/UIView.h"

class CALayer;
class NSURL;
class UIColor;
class UIImageView;
class UILabel;

// The small row that the home page, the news lists and the vote list share:
// a thumbnail on the left, centred on the row, the title beside it from the
// top, a tag picture at the lower right, a separator along the bottom and
// marks laid over the thumbnail. Each row chooses the sizes and insets.
namespace SmallRowLayout {

struct Thumbnail {
  CGSize size;
  double leftInset;
  UIViewContentMode contentMode;
};

// A label in the system font of that size and that colour on a clear background.
std::shared_ptr<UILabel> label(double fontSize, const std::shared_ptr<UIColor>& color);

// Adds the thumbnail (clipped) at the left inset, centred on the row's height.
std::shared_ptr<UIImageView> addThumbnail(const std::shared_ptr<UIView>& content, const Thumbnail& thumbnail);
// Adds the title 8 points under the top, 4 points right of the thumbnail, up
// to `rightInset` from the right edge.
void addTitle(const std::shared_ptr<UIView>& content, const std::shared_ptr<UILabel>& title,
              const std::shared_ptr<UIImageView>& thumbnail, double rightInset);
// Adds the date at `bottomInset` from the bottom, 4 points right of the
// thumbnail, and the hit count on the same line 32 points from the right.
void addDateAndHits(const std::shared_ptr<UIView>& content, const std::shared_ptr<UILabel>& date,
                    const std::shared_ptr<UILabel>& hits, const std::shared_ptr<UIImageView>& thumbnail,
                    double bottomInset);
// Adds the tag picture (aspect-filled, clipped) of that size 8 points from
// the right and `bottomInset` from the bottom.
std::shared_ptr<UIImageView> addTag(const std::shared_ptr<UIView>& content, const CGSize& size, double bottomInset);
// Adds the half-point separator along the bottom edge.
std::shared_ptr<UIView> addSeparator(const std::shared_ptr<UIView>& content);
// A mark for the thumbnail's layer: the picture in that frame, 85 % opaque.
std::shared_ptr<CALayer> mark(const CGRect& frame, const char* image);

// Loads the picture into the thumbnail behind the placeholder "defaultimg";
// without a URL shows the placeholder, and a load still running for an
// earlier item never lands.
void showPicture(const std::shared_ptr<UIImageView>& thumbnail, const std::shared_ptr<NSURL>& url);

// The date of a "posttime" (seconds since 1970; anything else is 0),
// "yyyy-MM-dd" in the device's time zone.
std::string dateText(const std::optional<std::string>& postTime);

}  // namespace SmallRowLayout
