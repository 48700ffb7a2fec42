/*
 * Builds the pieces of a grid tile inside its content view: the picture, the name label and a
 * right-hand mark. Each function adds its view as a subview and returns it so the caller can
 * adjust it further. The name row and the mark take `top` from the caller, so the same value puts
 * them on one line.
 */
#include "framework/GridTileViews.h"

#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/UIColor+QELA.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

std::shared_ptr<UIImageView> GridTileViews::addPicture(const std::shared_ptr<UIView>& content, const CGSize& size,
                                                       const std::shared_ptr<NSURL>& url) {
  // For a 100 by 130 tile the picture sits at (5, 5) and is 92 by 101.5. That is 8 points narrower
  // and 28.5 shorter than the tile, which leaves the band below it for the name row.
  auto picture = std::make_shared<UIImageView>(CGRectMake(5, 5, size.width - 8, size.height - 28.5));
  picture->setContentMode(UIViewContentModeScaleToFill);
  picture->setBackgroundColor(UIColor::clearColor());
  picture->setClipsToBounds(true);
  picture->layer()->setCornerRadius(4);
  // Looked up in both branches: it shows while the URL loads, and it is the whole picture when
  // there is no URL.
  auto placeholder = UIImage::imageNamed("defaultimg");
  if (url) {
    ImageLoader::setImageWithURL_placeholderImage(picture, url, placeholder);
  } else {
    picture->setImage(placeholder);
  }
  content->addSubview(picture);
  return picture;
}

std::shared_ptr<UILabel> GridTileViews::addName(const std::shared_ptr<UIView>& content, const CGSize& size, double top,
                                                const std::string& text) {
  // Starts 7 points in but keeps the full tile width, so its frame reaches 7 points past the
  // tile's right edge; the text is kept to one line.
  auto name = std::make_shared<UILabel>(CGRectMake(7, top, size.width, 24));
  name->setTextAlignment(NSTextAlignmentLeft);
  name->setTextColor(UIColor::blackColor());
  name->setFont(UIFont::boldSystemFontOfSize(15));
  name->setBackgroundColor(UIColor::clearColor());
  name->setNumberOfLines(1);
  name->setText(text);
  content->addSubview(name);
  return name;
}

std::shared_ptr<UILabel> GridTileViews::addMark(const std::shared_ptr<UIView>& content, const CGSize& size, double top,
                                                const std::string& text) {
  // A 45-point box ending 5 points short of the tile's right edge; for a width of 100 it spans x
  // 50 to 95.
  auto mark = std::make_shared<UILabel>(CGRectMake(size.width - 50, top, 45, 24));
  mark->setTextAlignment(NSTextAlignmentRight);
  mark->setTextColor(UIColor_QELA::mainColor());
  mark->setFont(UIFont::systemFontOfSize(13));
  mark->setBackgroundColor(UIColor::clearColor());
  mark->setText(text);
  content->addSubview(mark);
  return mark;
}
