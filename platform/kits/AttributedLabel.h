#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/CGGeometry.h"
#include "uikit/UIView.h"

class CALayer;
class NSURL;
class UIColor;
class UIFont;
class UIImage;
class TTImageAttrDelegate;

// A one-line rich-text label with a hook for inline images. Given an
// image-attribute handler (`imgAttrDelegate`), it cuts its text into pieces
// with the handler, replaces each piece the handler takes for an image
// keyword (and sizes) by one placeholder character, and shows the image file
// in that place: still, or for a GIF file whose frames the handler reads,
// stepping through the frames at their delays, repeated.
class AttributedLabel : public UIView {
 public:
  // The character that stands for an inline image in displayText().
  static constexpr const char* kPlaceholder = "\xEF\xBF\xBC";  // U+FFFC

  // One inline image: where its placeholder is, its size, and the layer that
  // shows it over the label.
  struct InlineImage {
    std::size_t location = 0;  // character index in displayText()
    double width = 0, ascent = 0, descent = 0;
    std::shared_ptr<UIImage> image;  // the still image (first frame of a GIF), may be null
    std::shared_ptr<CALayer> layer;  // shows the image; a GIF animates its contents
    bool animated = false;
  };

  AttributedLabel();
  explicit AttributedLabel(const CGRect& frame);

  // The handler (held weakly); setting it lays the text out again.
  void setImgAttrDelegate(std::weak_ptr<TTImageAttrDelegate> handler);

  // The text as given.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // The text shown: image keywords replaced by kPlaceholder.
  const std::string& displayText() const { return displayText_; }
  const std::vector<InlineImage>& inlineImages() const { return images_; }

  // One line: the text's width plus the images' widths, as high as the
  // font's line or the tallest image.
  CGSize sizeThatFits(const CGSize& size) const override;
  void layoutSubviews() override;
  bool hasCustomDrawing() const override { return true; }
  void drawRect(const CGRect& rect) override;
  std::string description() const override;

 private:
  // The text runs between the images, with their x positions.
  struct Segment {
    std::string text;
    double x = 0, width = 0;
  };
  void rebuild();
  std::vector<Segment> layoutSegments(std::vector<double>* imageXs) const;
  double baseline() const;

  std::weak_ptr<TTImageAttrDelegate> imgAttrDelegate_;
  std::string text_;
  std::string displayText_;
  std::vector<InlineImage> images_;
  std::shared_ptr<UIFont> font_;
  std::shared_ptr<UIColor> textColor_;
};
