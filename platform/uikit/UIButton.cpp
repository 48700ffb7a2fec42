/*
 * Draws a button from per-state tables of title, title colour, image and background image, shown
 * through an owned background image view, image view and label. Setters, state changes and tint
 * changes all call updateContent, which resolves each value for the current state, pushes it into
 * the subviews and asks for layout. layoutSubviews then places the image and title side by side in
 * the content rect through placeBox.
 */
#include "uikit/UIButton.h"

#include <algorithm>

#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

UIButton::UIButton() : UIButton(CGRectZero) {}

UIButton::UIButton(const CGRect& frame) : UIControl(frame) { setUp(); }

// type_ is set before setUp, so the first updateContent already uses the type's default title
// colour.
UIButton::UIButton(UIButtonType type) : UIControl(CGRectZero), type_(type) { setUp(); }

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) { return std::make_shared<UIButton>(type); }

// Runs in every constructor before any setter, since updateContent dereferences these three
// subviews; each starts hidden until it has content.
void UIButton::setUp() {
  backgroundView_ = std::make_shared<UIImageView>();
  backgroundView_->setHidden(true);
  imageView_ = std::make_shared<UIImageView>();
  imageView_->setHidden(true);
  titleLabel_ = std::make_shared<UILabel>();
  titleLabel_->setFont(UIFont::systemFontOfSize(15));
  titleLabel_->setHidden(true);
  addSubview(backgroundView_);
  addSubview(imageView_);
  addSubview(titleLabel_);
  updateContent();
}

namespace {
// Tries the exact state if its value is set (engaged or non-null), then Selected for a combination
// containing it, then Normal. With only a normal title "A", Highlighted|Selected tries itself,
// then Selected, and returns "A".
template <class Map>
auto lookup(const Map& map, unsigned state) -> typename Map::mapped_type {
  auto it = map.find(state);
  if (it != map.end() && it->second) return it->second;
  // Highlighted and selected together fall back to selected, then to normal.
  if ((state & UIControlStateSelected) && state != UIControlStateSelected) {
    it = map.find(UIControlStateSelected);
    if (it != map.end() && it->second) return it->second;
  }
  it = map.find(UIControlStateNormal);
  if (it != map.end()) return it->second;
  return {};
}
}  // namespace

// Storing nullopt keeps the entry, but lookup skips it, so the state falls back as if unset.
void UIButton::setTitle_forState(std::optional<std::string> title, unsigned state) {
  titles_[state] = std::move(title);
  updateContent();
}

std::optional<std::string> UIButton::titleForState(unsigned state) const { return lookup(titles_, state); }
std::optional<std::string> UIButton::currentTitle() const { return titleForState(state()); }

void UIButton::setTitleColor_forState(std::shared_ptr<UIColor> color, unsigned state) {
  titleColors_[state] = std::move(color);
  updateContent();
}

std::shared_ptr<UIColor> UIButton::titleColorForState(unsigned state) const {
  // After any explicit colour (with fallback): white for custom buttons, grey at half alpha when
  // disabled, else the tint, faded to alpha 0.2 when highlighted.
  if (auto c = lookup(titleColors_, state)) return c;
  if (type_ == UIButtonTypeCustom) return UIColor::whiteColor();
  if (state & UIControlStateDisabled) return UIColor::colorWithWhite_alpha(0.5, 0.5);
  auto tint = tintColor();
  if (state & UIControlStateHighlighted) return tint->colorWithAlphaComponent(0.2);
  return tint;
}

std::shared_ptr<UIColor> UIButton::currentTitleColor() const { return titleColorForState(state()); }

void UIButton::setImage_forState(std::shared_ptr<UIImage> image, unsigned state) {
  images_[state] = std::move(image);
  updateContent();
}

std::shared_ptr<UIImage> UIButton::imageForState(unsigned state) const { return lookup(images_, state); }
std::shared_ptr<UIImage> UIButton::currentImage() const { return imageForState(state()); }

void UIButton::setBackgroundImage_forState(std::shared_ptr<UIImage> image, unsigned state) {
  backgrounds_[state] = std::move(image);
  updateContent();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(unsigned state) const { return lookup(backgrounds_, state); }
std::shared_ptr<UIImage> UIButton::currentBackgroundImage() const { return backgroundImageForState(state()); }

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}
void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

// The default title colour comes from the tint, so content is refreshed.
void UIButton::setTintColor(std::shared_ptr<UIColor> color) {
  UIControl::setTintColor(std::move(color));
  updateContent();
}

void UIButton::stateDidChange() { updateContent(); }

void UIButton::updateContent() {
  const auto title = currentTitle();
  titleLabel_->setText(title.value_or(""));
  titleLabel_->setTextColor(currentTitleColor());
  // An absent title clears the label and hides it, as does an empty one.
  titleLabel_->setHidden(!title || title->empty());
  imageView_->setImage(currentImage());
  imageView_->setHidden(imageView_->image() == nullptr);
  backgroundView_->setImage(currentBackgroundImage());
  backgroundView_->setHidden(backgroundView_->image() == nullptr);
  setNeedsLayout();
}

CGSize UIButton::titleSize() const {
  const auto title = currentTitle();
  // Measured with the label's font and tail truncation; absent or empty titles measure zero.
  if (!title || title->empty()) return CGSizeZero;
  return TextMeasure::sizeOfText(*title, titleLabel_->font(), 0, NSLineBreakByTruncatingTail, 1);
}

CGSize UIButton::imageSize() const {
  auto image = currentImage();
  return image ? image->size() : CGSizeZero;
}

CGRect UIButton::contentRectForBounds(const CGRect& bounds) const {
  return UIEdgeInsetsInsetRect(bounds, contentInsets_);
}

namespace {
// Places a box of `size` in `content` by the alignments, then moves it by the
// insets as the platform does (centred boxes move by half the difference).
CGRect placeBox(const CGRect& content, CGSize size, double offsetX, double totalWidth,
                UIControlContentHorizontalAlignment h, UIControlContentVerticalAlignment v,
                const UIEdgeInsets& insets) {
  // offsetX is where the box starts within the image-then-title run and totalWidth is the run's
  // width, so both parts align as one group.
  double x = 0, y = 0;
  switch (h) {
    case UIControlContentHorizontalAlignmentLeft:
      x = content.origin.x + offsetX + insets.left - insets.right;
      break;
    case UIControlContentHorizontalAlignmentRight:
      x = content.origin.x + content.size.width - totalWidth + offsetX + insets.left - insets.right;
      break;
    case UIControlContentHorizontalAlignmentFill:
      // The box takes the width the other one leaves.
      x = content.origin.x + offsetX + insets.left;
      // The box takes what the other box and the insets leave: content 100 wide with a 20-wide
      // image leaves the title 80.
      size.width = std::max(0.0, content.size.width - (totalWidth - size.width) - insets.left - insets.right);
      break;
    default:
      // With content 100 wide, image 20 and title 40, the title starts at (100 − 60) / 2 + 20 =
      // 40; a left title inset of 10 moves it to 45.
      x = content.origin.x + (content.size.width - totalWidth) / 2 + offsetX + (insets.left - insets.right) / 2;
      break;
  }
  switch (v) {
    case UIControlContentVerticalAlignmentTop:
      y = content.origin.y + insets.top - insets.bottom;
      break;
    case UIControlContentVerticalAlignmentBottom:
      y = content.origin.y + content.size.height - size.height + insets.top - insets.bottom;
      break;
    case UIControlContentVerticalAlignmentFill:
      y = content.origin.y + insets.top;
      size.height = content.size.height - insets.top - insets.bottom;
      break;
    default:
      y = content.origin.y + (content.size.height - size.height) / 2 + (insets.top - insets.bottom) / 2;
      break;
  }
  return CGRectMake(x, y, size.width, size.height);
}
}  // namespace

CGRect UIButton::imageRectForContentRect(const CGRect& content) const {
  CGSize image = imageSize();
  // The image is clamped to the content, then the title width to what the image leaves, so the run
  // fits the content width.
  image.width = std::min(image.width, std::max(0.0, content.size.width));
  image.height = std::min(image.height, std::max(0.0, content.size.height));
  CGSize title = titleSize();
  title.width = std::min(title.width, std::max(0.0, content.size.width - image.width));
  return placeBox(content, image, 0, image.width + title.width, contentHorizontalAlignment(),
                  contentVerticalAlignment(), imageInsets_);
}

CGRect UIButton::titleRectForContentRect(const CGRect& content) const {
  CGSize image = imageSize();
  image.width = std::min(image.width, std::max(0.0, content.size.width));
  CGSize title = titleSize();
  title.width = std::min(title.width, std::max(0.0, content.size.width - image.width));
  title.height = std::min(title.height, std::max(0.0, content.size.height));
  // The title starts after the image's clamped width.
  return placeBox(content, title, image.width, image.width + title.width, contentHorizontalAlignment(),
                  contentVerticalAlignment(), titleInsets_);
}

void UIButton::layoutSubviews() {
  UIControl::layoutSubviews();
  const CGRect content = contentRectForBounds(bounds());
  // The background covers the whole bounds, ignoring contentInsets_.
  backgroundView_->setFrame(bounds());
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
}

void UIButton::setContentMode(UIViewContentMode mode) {
  UIControl::setContentMode(mode);
  if (mode == UIViewContentModeScaleAspectFit || mode == UIViewContentModeScaleAspectFill) {
    imageView_->setContentMode(mode);
  } else {
    // Any other mode makes the image view stretch the image to fill its box.
    imageView_->setContentMode(UIViewContentModeScaleToFill);
  }
}

// The proposed size is ignored: widths add, the taller part sets the height, a background image
// can only enlarge the result, and non-custom buttons are at least 30 high. Title 50×18 and image
// 20×20 without insets give 70×20, raised to 70×30.
CGSize UIButton::sizeThatFits(const CGSize&) const {
  const CGSize title = titleSize(), image = imageSize();
  CGSize size{title.width + image.width + contentInsets_.left + contentInsets_.right,
              std::max(title.height, image.height) + contentInsets_.top + contentInsets_.bottom};
  if (auto bg = currentBackgroundImage()) {
    size.width = std::max(size.width, bg->size().width);
    size.height = std::max(size.height, bg->size().height);
  }
  if (type_ != UIButtonTypeCustom && size.height < 30) size.height = 30;
  return size;
}

CGSize UIButton::intrinsicContentSize() const { return sizeThatFits(CGSizeZero); }

std::string UIButton::description() const {
  std::string d = UIControl::description();
  // An empty title still appends a pair of empty quotes.
  if (auto t = currentTitle()) d += " title = \"" + *t + "\"";
  return d;
}
