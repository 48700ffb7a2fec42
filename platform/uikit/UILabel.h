#pragma once

#include <memory>
#include <string>

#include "graphics/TextMeasure.h"
#include "uikit/UIView.h"

class NSAttributedString;
class UIColor;
class UIFont;

enum UIBaselineAdjustment {
  UIBaselineAdjustmentAlignBaselines = 0,
  UIBaselineAdjustmentAlignCenters = 1,
  UIBaselineAdjustmentNone = 2,
};

// A text on the screen: plain (text, font, colour, alignment) or attributed.
// Takes no touches by default. Its text is drawn vertically centred in its
// bounds, wrapped within its width up to numberOfLines lines (0: any).
class UILabel : public UIView {
 public:
  UILabel();
  explicit UILabel(const CGRect& frame);

  // The text ("" for none). Setting it drops the attributed text.
  const std::string& text() const { return text_; }
  virtual void setText(std::string text);
  // The attributed text, or nullptr. Setting it also sets text.
  const std::shared_ptr<NSAttributedString>& attributedText() const { return attributedText_; }
  virtual void setAttributedText(std::shared_ptr<NSAttributedString> text);
  // Default: system font of 17 points.
  const std::shared_ptr<UIFont>& font() const { return font_; }
  virtual void setFont(std::shared_ptr<UIFont> font);
  // Default black.
  const std::shared_ptr<UIColor>& textColor() const { return textColor_; }
  virtual void setTextColor(std::shared_ptr<UIColor> color);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  long numberOfLines() const { return lines_; }
  void setNumberOfLines(long lines);
  // Default: truncating the tail.
  NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(NSLineBreakMode mode);
  UIBaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
  void setBaselineAdjustment(UIBaselineAdjustment a) { baselineAdjustment_ = a; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  const std::shared_ptr<UIColor>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::shared_ptr<UIColor> color) { shadowColor_ = std::move(color); }
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize offset) { shadowOffset_ = offset; }

  // The colour the text shows in now (the highlighted colour while highlighted).
  std::shared_ptr<UIColor> currentTextColor() const;
  // The extra space between lines set by the attributed text's paragraph style.
  double lineSpacing() const;
  // How the text lays out within a width (0: no limit) with this label's
  // font, lines and break mode.
  // visibleHeight: the height that shows (0: all), past which nothing is laid out.
  TextLayoutResult layoutTextInWidth(double width, double visibleHeight = 0) const;
  // Where the text is drawn inside the bounds: as wide as the bounds, as
  // high as the laid-out text (at most the bounds), vertically centred.
  CGRect textRectForBounds_limitedToNumberOfLines(const CGRect& bounds, long numberOfLines) const;

  CGSize sizeThatFits(const CGSize& size) const override;
  CGSize intrinsicContentSize() const override;
  std::string description() const override;

  // Drawing (ViewDrawing.h):
  void draw(ViewDrawing& drawing) const override;
  std::optional<CGRect> drawingReach(const CGRect& reach) const override;
  bool drawsLayerShadow() const override;

 private:
  void contentChanged();
  std::string text_;
  std::shared_ptr<NSAttributedString> attributedText_;
  std::shared_ptr<UIFont> font_;
  std::shared_ptr<UIColor> textColor_;
  NSTextAlignment alignment_ = NSTextAlignmentLeft;
  long lines_ = 1;
  NSLineBreakMode lineBreakMode_ = NSLineBreakByTruncatingTail;
  UIBaselineAdjustment baselineAdjustment_ = UIBaselineAdjustmentAlignBaselines;
  std::shared_ptr<UIColor> highlightedTextColor_;
  bool highlighted_ = false;
  std::shared_ptr<UIColor> shadowColor_;
  CGSize shadowOffset_{0, -1};
  double preferredMaxLayoutWidth_ = 0;
};
