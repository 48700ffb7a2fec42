/*
 * A one-line label whose text may hold image keywords. rebuild() asks the image-attribute delegate
 * to split the text; plain pieces stay text, and each keyword becomes a one-character placeholder
 * in displayText_ plus an InlineImage with its own sublayer, animated when a GIF delegate answers
 * with frames. layoutSegments() walks displayText_ and images_ left to right, measuring the text
 * runs between placeholders. layoutSubviews() places the image layers on a shared baseline,
 * drawRect() draws the runs, and sizeThatFits() measures both, so images_ and displayText_ must
 * change together through rebuild().
 */
#include "kits/AttributedLabel.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdlib>

#include "foundation/NSURL.h"
#include "foundation/NumberText.h"
#include "foundation/Sandbox.h"
#include "graphics/CGContext.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/TTGifFrames.h"
#include "kits/TTImageAttrDelegate.h"
#include "uikit/CAAnimation.h"
#include "uikit/CALayer.h"
#include "uikit/NSAttributedString.h"

namespace {

// A number read from an attribute text (0 when it holds none).
double numberOf(const std::string& text) { return NumberText::leading(text); }

// Only file URLs are read from disk; a null or non-file URL gives a null image, and its layer then
// has no contents.
std::shared_ptr<UIImage> readImage(const std::shared_ptr<NSURL>& url) {
  if (!url || !url->isFileURL()) return nullptr;
  return UIImage::imageWithContentsOfFile(url->path());
}

// Repeats of an inline GIF: for as long as the label lives.
constexpr double kGifRepeats = 10000000;

}  // namespace

AttributedLabel::AttributedLabel() : AttributedLabel(CGRectZero) {}

AttributedLabel::AttributedLabel(const CGRect& frame) : UIView(frame) {
  font_ = UIFont::systemFontOfSize(17);
  textColor_ = UIColor::blackColor();
  setUserInteractionEnabled(false);
}

// The delegate is held weakly: once it is gone, rebuild() shows the whole text as one piece with
// no images.
void AttributedLabel::setImgAttrDelegate(std::weak_ptr<TTImageAttrDelegate> handler) {
  imgAttrDelegate_ = std::move(handler);
  rebuild();
}

void AttributedLabel::setText(std::string text) {
  text_ = std::move(text);
  rebuild();
}

// The previous image layers are taken off first, since every rebuild adds fresh sublayers to this
// view's layer.
void AttributedLabel::rebuild() {
  for (auto& image : images_)
    if (image.layer) image.layer->removeFromSuperlayer();
  images_.clear();
  displayText_.clear();

  auto handler = imgAttrDelegate_.lock();
  std::optional<std::vector<std::string>> pieces;
  if (handler) pieces = handler->splitStringWithImageKeywords(text_);
  if (!pieces) pieces = std::vector<std::string>{text_};

  // Counted in NSString characters rather than bytes, so layoutSegments can map it back with
  // NSStringByteOffset. Example: "ab", a keyword, then "c" puts the image at location 2 and "c" at
  // 3.
  std::size_t location = 0;  // characters before the current piece, a placeholder counting one
  for (const auto& piece : *pieces) {
    std::optional<TTImageAttr> attr;
    if (handler && handler->isImageKeyword(piece)) attr = handler->getImageAttrWithKeyword(piece);
    if (!attr) {
      displayText_ += piece;
      location += NSStringLength(piece);
      continue;
    }
    InlineImage inlineImage;
    inlineImage.location = location;
    inlineImage.width = numberOf(attr->width);
    inlineImage.ascent = numberOf(attr->ascent);
    inlineImage.descent = numberOf(attr->descent);
    // The delegate's own image wins; reading the file is only the fallback when it has no answer.
    if (auto answer = handler->getImageWithFileURL(attr->fileurl))
      inlineImage.image = *answer;
    else
      inlineImage.image = readImage(attr->fileurl);

    auto layer = CALayer::layer();
    layer->setContents(inlineImage.image);
    // Each key time is the sum of the delays before that frame over totalDuration: delays 0.1 and
    // 0.3 with a total of 0.4 give 0 and 0.25. A frame past the end of delays reuses the last sum,
    // and discrete mode holds each frame until the next key time.
    if (inlineImage.image && TTIsGifFileURL(attr->fileurl)) {
      if (auto gifAnswer = handler->getGifAttrWithFileURL(attr->fileurl)) {
        const auto& gif = *gifAnswer;
        if (gif && !gif->frames.empty() && gif->totalDuration > 0) {
          std::vector<std::any> values;
          std::vector<double> keyTimes;
          double before = 0;
          for (std::size_t i = 0; i < gif->frames.size(); ++i) {
            values.emplace_back(gif->frames[i]);
            keyTimes.push_back(before / gif->totalDuration);
            if (i < gif->delays.size()) before += gif->delays[i];
          }
          auto animation = CAKeyframeAnimation::animationWithKeyPath("contents");
          animation->setValues(std::move(values));
          animation->setKeyTimes(std::move(keyTimes));
          animation->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
          animation->setCalculationMode(kCAAnimationDiscrete);
          animation->setDuration(gif->totalDuration);
          animation->setRepeatCount(kGifRepeats);
          // Kept on the layer after it finishes, so the image does not fall back to its first
          // frame.
          animation->setRemovedOnCompletion(false);
          layer->addAnimation_forKey(animation, "gif");
          inlineImage.animated = true;
        }
      }
    }
    this->layer()->addSublayer(layer);
    inlineImage.layer = std::move(layer);
    images_.push_back(std::move(inlineImage));
    // Exactly one placeholder per image, matching the location step below, so the next image's
    // location points past it.
    displayText_ += kPlaceholder;
    location += 1;
  }
  setNeedsLayout();
  setNeedsDisplay();
}

double AttributedLabel::baseline() const {
  double ascent = font_->ascender(), descent = -font_->descender();
  for (const auto& image : images_) {
    ascent = std::max(ascent, image.ascent);
    descent = std::max(descent, image.descent);
  }
  // The tallest ascent and descent of the font and images make one line box, centred in the
  // bounds. Example: height 30, ascent 14, descent 4 gives (30 - 18) / 2 + 14 = 23.
  return (bounds().size.height - (ascent + descent)) / 2 + ascent;
}

std::vector<AttributedLabel::Segment> AttributedLabel::layoutSegments(std::vector<double>* imageXs) const {
  std::vector<Segment> segments;
  double x = 0;
  std::size_t consumed = 0;  // characters of displayText_ placed so far
  // Measures the characters from consumed to upTo as one clipped single-line run; an empty range
  // adds no segment.
  auto addText = [&](std::size_t upTo) {
    if (upTo <= consumed) return;
    const std::size_t from = NSStringByteOffset(displayText_, consumed);
    const std::size_t to = NSStringByteOffset(displayText_, upTo);
    Segment segment{displayText_.substr(from, to - from), x, 0};
    segment.width = TextMeasure::sizeOfText(segment.text, font_, 0, NSLineBreakByClipping, 1).width;
    x += segment.width;
    segments.push_back(std::move(segment));
    consumed = upTo;
  };
  for (const auto& image : images_) {
    addText(image.location);
    if (imageXs) imageXs->push_back(x);
    x += image.width;
    // Steps over the image's placeholder so it is never drawn or measured as text.
    consumed = image.location + 1;
  }
  // The text after the last image, or the whole text when there are no images.
  addText(NSStringLength(displayText_));
  return segments;
}

CGSize AttributedLabel::sizeThatFits(const CGSize&) const {
  double width = 0;
  for (const auto& segment : layoutSegments(nullptr)) width = std::max(width, segment.x + segment.width);
  double ascent = font_->ascender(), descent = -font_->descender();
  for (const auto& image : images_) {
    ascent = std::max(ascent, image.ascent);
    descent = std::max(descent, image.descent);
  }
  double right = width;
  std::vector<double> xs;
  layoutSegments(&xs);
  // xs holds one entry per image, since layoutSegments pushes one for each in order.
  for (std::size_t i = 0; i < images_.size(); ++i) right = std::max(right, xs[i] + images_[i].width);
  // The height is never less than the font's line height, even with only small images.
  return {std::ceil(right), std::ceil(std::max(font_->lineHeight(), ascent + descent))};
}

void AttributedLabel::layoutSubviews() {
  UIView::layoutSubviews();
  std::vector<double> xs;
  layoutSegments(&xs);
  const double base = baseline();
  for (std::size_t i = 0; i < images_.size(); ++i) {
    const auto& image = images_[i];
    if (image.layer)
      image.layer->setFrame(CGRectMake(xs[i], base - image.ascent, image.width, image.ascent + image.descent));
  }
}

void AttributedLabel::drawRect(const CGRect&) {
  auto context = UIGraphicsGetCurrentContext();
  if (!context) return;
  TextStyle style;
  style.font = font_;
  style.numberOfLines = 1;
  style.lineBreakMode = NSLineBreakByClipping;
  // The text's top sits one font ascent above the shared baseline, so text and images line up on
  // it.
  const double top = baseline() - font_->ascender();
  for (const auto& segment : layoutSegments(nullptr)) {
    if (segment.text.empty()) continue;
    context->drawText(segment.text, CGRectMake(segment.x, top, segment.width + 1, font_->lineHeight()), style,
                      textColor_);
  }
}

std::string AttributedLabel::description() const { return UIView::description() + " text=\"" + text_ + "\""; }
