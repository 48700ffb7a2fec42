/*
 * Tests image views, labels, attributed strings and activity indicators on the UIKitTest fixture,
 * whose driver moves the clock forward. The later tests draw a label through ViewRenderer at scale
 * 2 on white and compare the pixels of different layouts, so they check that drawing matches what
 * sizeThatFits measures. The helpers drawnLabel and samePixels are used only by the last test.
 */
#include <gtest/gtest.h>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/ViewRenderer.h"

namespace {

class ImageAndTextViewsTest : public UIKitTest {};

// Builds a 4×4 image of one grey level (0 is black, 255 is white); the tests below compare these
// images by shared_ptr identity, not by pixels.
std::shared_ptr<UIImage> solid(int white) {
  return UIImage::imageWithSolidColor(UIColor::colorWithWhite_alpha(white / 255.0, 1), {4, 4});
}

TEST_F(ImageAndTextViewsTest, ImageViewsShowTheHighlightedImageAndStepThroughAnimationFramesOnTheClock) {
  auto normal = solid(0), highlighted = solid(255);
  auto view = std::make_shared<UIImageView>(normal, highlighted);
  EXPECT_EQ(view->frame(), CGRectMake(0, 0, 4, 4)) << "made with an image, it takes its size";
  EXPECT_FALSE(view->isUserInteractionEnabled());
  EXPECT_EQ(view->displayedImage(), normal);
  view->setHighlighted(true);
  EXPECT_EQ(view->displayedImage(), highlighted);
  view->setHighlighted(false);

  auto a = solid(10), b = solid(20), c = solid(30);
  view->setAnimationImages({a, b, c});
  // Three frames over 1.5 s gives 0.5 s each, so at 0.6 s frame b shows, at 1.1 s frame c shows,
  // and at 1.6 s the single round has ended and the normal image is back.
  view->setAnimationDuration(1.5);
  view->setAnimationRepeatCount(1);
  view->startAnimating();
  EXPECT_EQ(view->displayedImage(), a);
  driver.advance(0.6);
  EXPECT_EQ(view->displayedImage(), b);
  driver.advance(0.5);
  EXPECT_EQ(view->displayedImage(), c);
  driver.advance(0.5);
  EXPECT_FALSE(view->isAnimating()) << "one round only";
  EXPECT_EQ(view->displayedImage(), normal);
  // A repeat count of 0 keeps the animation running: after 10.2 s it is still animating.
  view->setAnimationRepeatCount(0);
  view->startAnimating();
  driver.advance(10.2);
  EXPECT_TRUE(view->isAnimating());
  view->stopAnimating();
  EXPECT_EQ(view->displayedImage(), normal);
}

TEST_F(ImageAndTextViewsTest, LabelsMeasureTheirTextWithLinesBreaksAndLineSpacing) {
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 40));
  label->setFont(UIFont::systemFontOfSize(15));
  label->setText("下拉刷新下拉刷新下拉刷新下拉刷新");
  // With the default number of lines the text stays on one line, so the measured width goes past
  // the 100 points asked for.
  const CGSize oneLine = label->sizeThatFits(CGSizeMake(100, 0));
  EXPECT_GT(oneLine.width, 100) << "one line is as wide as its text";
  label->setNumberOfLines(2);
  // Char wrapping lets this unspaced Chinese text break between any two characters.
  label->setLineBreakMode(NSLineBreakByCharWrapping);
  const CGSize twoLines = label->sizeThatFits(CGSizeMake(100, 0));
  EXPECT_LE(twoLines.width, 100);
  // A height between 1.5 and 2.5 single lines shows the text took exactly two lines.
  EXPECT_GT(twoLines.height, oneLine.height * 1.5);
  EXPECT_LT(twoLines.height, oneLine.height * 2.5) << "at most two lines";

  auto spacing = std::make_shared<NSParagraphStyle>();
  spacing->setLineSpacing(4);
  NSAttributes attributes;
  attributes.paragraphStyle = spacing;
  auto text = std::make_shared<NSMutableAttributedString>(label->text());
  text->addAttributes_range(attributes, NSMakeRange(0, text->length()));
  label->setAttributedText(text);
  EXPECT_EQ(label->text(), text->string());
  EXPECT_EQ(label->lineSpacing(), 4);
  // Two lines have one gap between them, so spacing 4 adds about 4 points to the height.
  EXPECT_NEAR(label->sizeThatFits(CGSizeMake(100, 0)).height, twoLines.height + 4, 1);
  const CGRect textRect = label->textRectForBounds_limitedToNumberOfLines(label->bounds(), 2);
  // The bounds are 40 high, so a vertically centred text rect has its middle at 20.
  EXPECT_NEAR(CGRectGetMidY(textRect), 20, 0.5) << "the text stands in the vertical middle";
  label->setText("plain again");
  EXPECT_EQ(label->attributedText(), nullptr);
}

TEST_F(ImageAndTextViewsTest, AttributedStringsKeepRunsByCharacter) {
  NSAttributes red;
  red.foregroundColor = UIColor::redColor();
  // Length counts characters, not UTF-8 bytes: 4 Chinese characters, a space and "ok" make 7.
  auto text = std::make_shared<NSMutableAttributedString>("相关规则 ok");
  EXPECT_EQ(text->length(), 7u);
  text->addAttributes_range(red, NSMakeRange(2, 3));
  // Red over [2,5) splits the text into the runs [0,2), [2,5) and [5,7).
  ASSERT_EQ(text->runs().size(), 3u);
  NSRange range;
  auto at = text->attributesAtIndex(3, &range);
  EXPECT_TRUE(UIColorEqual(at.foregroundColor, UIColor::redColor()));
  EXPECT_EQ(range, NSMakeRange(2, 3));
  // Replacing two characters with one shifts the red run to [1,4), so indices 1 and 2 share its
  // colour.
  text->replaceCharactersInRange_withString(NSMakeRange(0, 2), "新");
  EXPECT_EQ(text->string(), "新规则 ok");
  EXPECT_EQ(text->attributesAtIndex(1, &range).foregroundColor, text->attributesAtIndex(2).foregroundColor);
  // An index past the end yields attributes with no colour.
  EXPECT_EQ(text->attributesAtIndex(99).foregroundColor, nullptr);
  // Character 1 starts at byte 3 because 新 takes 3 bytes in UTF-8.
  EXPECT_EQ(NSStringByteOffset("新规", 1), 3u);
}

TEST_F(ImageAndTextViewsTest, ActivityIndicatorsHideWhileStoppedUnlessToldOtherwise) {
  auto wheel = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
  // The white large style sets a 37×37 frame, and the view starts hidden because it is stopped.
  EXPECT_EQ(wheel->frame().size, CGSizeMake(37, 37));
  EXPECT_TRUE(wheel->isHidden());
  wheel->setHidesWhenStopped(false);
  EXPECT_FALSE(wheel->isHidden());
  wheel->startAnimating();
  EXPECT_TRUE(wheel->isAnimating());
  // Turning hiding back on before stopping is what makes stopAnimating hide the view.
  wheel->setHidesWhenStopped(true);
  wheel->stopAnimating();
  EXPECT_TRUE(wheel->isHidden());
}

}  // namespace

namespace {

// The label drawn alone at scale 2 on white, inside a box of the size given
// (the label placed at `frame` in it).
std::shared_ptr<UIImage> drawnLabel(const std::string& text, const std::shared_ptr<UIFont>& font, CGRect frame,
                                    CGSize box) {
  // Sizing the holder to the box gives every image in one comparison the same pixel size.
  auto holder = std::make_shared<UIView>(CGRectMake(0, 0, box.width, box.height));
  auto label = std::make_shared<UILabel>(frame);
  label->setFont(font);
  label->setText(text);
  holder->addSubview(label);
  ViewRenderer::Options options;
  options.scale = 2;
  options.background = UIColor::whiteColor();
  return ViewRenderer::renderView(holder, options);
}

// Compares only the leftmost `columns` pixel columns, over every row. A null image or a height
// mismatch counts as different, and widths are not checked.
bool samePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b, int columns) {
  if (!a || !b || a->pixelHeight() != b->pixelHeight()) return false;
  for (int y = 0; y < a->pixelHeight(); ++y) {
    for (int x = 0; x < columns; ++x) {
      if (a->pixelAt(x, y) != b->pixelAt(x, y)) return false;
    }
  }
  return true;
}

}  // namespace

// A label draws its text as it measures it: a text that measures within the
// label's width is drawn whole (as in a far wider label), one wider is cut; a
// single line taller than the label is centred on it, not hung from its top.
TEST_F(ImageAndTextViewsTest, LabelsDrawTheirTextAsItMeasuresCentredOnTheLabel) {
  struct Case {
    const char* name;
    const char* text;
    double size;
    bool bold;
  };
  const Case cases[] = {
      {"the scanner's hint", "将二维码置于框内,即可自动扫描", 14.5, true},
      {"a date under a grid tile", "2026-12-15", 12, false},
      {"latin and digits", "Lanvey FM93.6 兰维新闻广播", 15, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto font = c.bold ? UIFont::boldSystemFontOfSize(c.size) : UIFont::systemFontOfSize(c.size);
    auto probe = std::make_shared<UILabel>();
    probe->setFont(font);
    probe->setText(c.text);
    // Measuring against CGSizeZero gives the natural single-line size of the text.
    const CGSize size = probe->sizeThatFits(CGSizeZero);
    // Four extra points of height keep the line from being cut vertically.
    const double h = size.height + 4;
    // Exactly as wide as it measures: drawn as in a label 100 points wider.
    auto fitted = drawnLabel(c.text, font, CGRectMake(0, 0, size.width, h), {size.width + 100, h});
    auto wide = drawnLabel(c.text, font, CGRectMake(0, 0, size.width + 100, h), {size.width + 100, h});
    // At scale 2, the measured width in points covers twice as many pixel columns.
    EXPECT_TRUE(samePixels(fitted, wide, int(size.width * 2))) << "drawn whole at its measured width";
    // Ten points narrower: cut, so no longer the same.
    auto narrow = drawnLabel(c.text, font, CGRectMake(0, 0, size.width - 10, h), {size.width + 100, h});
    EXPECT_FALSE(samePixels(narrow, wide, int(size.width * 2))) << "cut when narrower";
    // A label of half the line's height, centred where a tall one is: the
    // same line in the same place.
    const double box = size.height * 2;
    auto low = drawnLabel(c.text, font, CGRectMake(0, box / 2 - size.height / 4, size.width, size.height / 2),
                          {size.width, box});
    auto tall = drawnLabel(c.text, font, CGRectMake(0, 0, size.width, box), {size.width, box});
    EXPECT_TRUE(samePixels(low, tall, int(size.width * 2))) << "a short label's line is centred on it";
  }
}
