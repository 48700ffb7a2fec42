/*
 * Builds a small list row on a content view with constraint helpers. addThumbnail has to run
 * before addTitle and addDateAndHits, because both pin their labels to the thumbnail view it
 * returns. Each add function adds its view to content before constraining it, since pinning to a
 * superview needs one. label and mark only build parts, and the caller places them. showPicture
 * and dateText fill in each item's picture and date.
 */
#include "framework/SmallRowLayout.h"

#include "foundation/JSON.h"
#include "foundation/NSDate.h"
#include "foundation/NSDateFormatter.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/UIHelper.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace SmallRowLayout {

std::shared_ptr<UILabel> label(double fontSize, const std::shared_ptr<UIColor>& color) {
  auto label = std::make_shared<UILabel>();
  label->setFont(UIFont::systemFontOfSize(fontSize));
  label->setTextColor(color);
  // The clear background lets the row's own colour show through behind the text.
  label->setBackgroundColor(UIColor::clearColor());
  return label;
}

std::shared_ptr<UIImageView> addThumbnail(const std::shared_ptr<UIView>& content, const Thumbnail& thumbnail) {
  auto view = std::make_shared<UIImageView>();
  view->setContentMode(thumbnail.contentMode);
  // Clipping keeps a picture in a fill content mode from spreading past the thumbnail's frame.
  view->setClipsToBounds(true);
  content->addSubview(view);
  autoSetDimensionsToSize(view, thumbnail.size);
  autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeLeft, thumbnail.leftInset);
  // Aligning the horizontal axes centres the thumbnail vertically in the row, whatever the row's
  // height.
  autoAlignAxis_toSameAxisOfView(view, ALAxisHorizontal, content);
  return view;
}

void addTitle(const std::shared_ptr<UIView>& content, const std::shared_ptr<UILabel>& title,
              const std::shared_ptr<UIImageView>& thumbnail, double rightInset) {
  content->addSubview(title);
  autoPinEdgeToSuperviewEdge_withInset(title, ALEdgeTop, 8);
  autoPinEdgeToSuperviewEdge_withInset(title, ALEdgeRight, rightInset);
  // With a left inset of 10 and a thumbnail 60 wide, the title starts at x = 74.
  autoPinEdge_toEdge_ofView_withOffset(title, ALEdgeLeft, ALEdgeRight, thumbnail, 4);
}

void addDateAndHits(const std::shared_ptr<UIView>& content, const std::shared_ptr<UILabel>& date,
                    const std::shared_ptr<UILabel>& hits, const std::shared_ptr<UIImageView>& thumbnail,
                    double bottomInset) {
  content->addSubview(date);
  autoPinEdgeToSuperviewEdge_withInset(date, ALEdgeBottom, bottomInset);
  autoPinEdge_toEdge_ofView_withOffset(date, ALEdgeLeft, ALEdgeRight, thumbnail, 4);

  content->addSubview(hits);
  // Sharing the date's horizontal axis keeps the hit count on the date's line, even when the two
  // labels use different font sizes.
  autoAlignAxis_toSameAxisOfView(hits, ALAxisHorizontal, date);
  autoPinEdgeToSuperviewEdge_withInset(hits, ALEdgeRight, 32);
}

std::shared_ptr<UIImageView> addTag(const std::shared_ptr<UIView>& content, const CGSize& size, double bottomInset) {
  auto tag = std::make_shared<UIImageView>();
  tag->setContentMode(UIViewContentModeScaleAspectFill);
  tag->setClipsToBounds(true);
  content->addSubview(tag);
  autoSetDimensionsToSize(tag, size);
  autoPinEdgeToSuperviewEdge_withInset(tag, ALEdgeRight, 8);
  autoPinEdgeToSuperviewEdge_withInset(tag, ALEdgeBottom, bottomInset);
  return tag;
}

std::shared_ptr<UIView> addSeparator(const std::shared_ptr<UIView>& content) {
  auto line = UIHelper::separatorLine();
  content->addSubview(line);
  // The left, right and bottom edges are pinned with zero insets, and the top is left free. The
  // fixed height below then decides where the top sits.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(line, UIEdgeInsetsZero, ALEdgeTop);
  autoSetDimension_toSize(line, ALDimensionHeight, 0.5);
  return line;
}

std::shared_ptr<CALayer> mark(const CGRect& frame, const char* image) {
  auto mark = CALayer::layer();
  mark->setFrame(frame);
  mark->setContents(UIImage::imageNamed(image));
  mark->setOpacity(0.85);
  return mark;
}

void showPicture(const std::shared_ptr<UIImageView>& thumbnail, const std::shared_ptr<NSURL>& url) {
  auto placeholder = UIImage::imageNamed("defaultimg");
  // The loader is given the placeholder to show until the picture arrives.
  if (url) {
    ImageLoader::setImageWithURL_placeholderImage(thumbnail, url, placeholder);
  } else {
    // A reused thumbnail may still have an earlier item's load running. Cancelling it first stops
    // that load from covering the placeholder.
    ImageLoader::cancelCurrentImageLoad(thumbnail);
    thumbnail->setImage(placeholder);
  }
}

std::string dateText(const std::optional<std::string>& postTime) {
  // An absent postTime gives 0 seconds, so the date shown is that of the epoch. The text is read
  // as a double, so fractional seconds are accepted.
  const double seconds = postTime ? JSON::doubleValueOfText(*postTime) : 0;
  return NSDateFormatter::format(NSDate::dateWithTimeIntervalSince1970(seconds), "yyyy-MM-dd");
}

}  // namespace SmallRowLayout
