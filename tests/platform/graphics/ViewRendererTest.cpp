#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/CGContext.h"
#include "graphics/ImageCodec.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/CAShapeLayer.h"
#include "graphics/UIFont.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIPageControl.h"
#include "uikit/UISlider.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"
#include "uikit/UIView.h"
#include "uikit/ViewRenderer.h"
#include "support/HeapBytes.h"
#include "support/TestPixels.h"

namespace {

std::shared_ptr<UIView> box(CGRect frame, const std::shared_ptr<UIColor>& color) {
  auto view = std::make_shared<UIView>(frame);
  view->setBackgroundColor(color);
  return view;
}

int distance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
  return worst;
}

// Draws a diagonal from its top left to its bottom right.
class DiagonalView : public UIView {
 public:
  using UIView::UIView;
  bool hasCustomDrawing() const override { return true; }
  void drawRect(const CGRect& rect) override {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    context->setFillColorWithColor(UIColor::blackColor());
    for (int i = 0; i < int(rect.size.width); ++i) context->fillRect(CGRectMake(i, i, 1, 1));
  }
};

class ViewRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().resetForTesting();
    sandbox = Sandbox::makeTemporaryRoot();
  }
  void TearDown() override { FileUtil::removeItem(sandbox); }

  std::string sandbox;
};

TEST_F(ViewRendererTest, RenderedTreeIsWrittenAsPNGWithItsPixelsInPlace) {
  // 100 × 80 white root; a red box (10,10,40,30) holding a green box at
  // (5,5,10,10); a half-transparent blue box; a hidden black box over it all.
  auto root = box(CGRectMake(0, 0, 100, 80), UIColor::whiteColor());
  auto red = box(CGRectMake(10, 10, 40, 30), UIColor::redColor());
  red->addSubview(box(CGRectMake(5, 5, 10, 10), UIColor::greenColor()));
  root->addSubview(red);
  auto blue = box(CGRectMake(60, 10, 30, 30), UIColor::blueColor());
  blue->setAlpha(0.5);
  root->addSubview(blue);
  auto hidden = box(CGRectMake(0, 0, 100, 80), UIColor::blackColor());
  hidden->setHidden(true);
  root->addSubview(hidden);
  root->addSubview(std::make_shared<DiagonalView>(CGRectMake(0, 50, 20, 20)));

  const std::string path = Sandbox::temporaryDirectory() + "/screen.png";
  ASSERT_TRUE(ViewRenderer::writePNG(root, path));
  auto image = UIImage::imageWithContentsOfFile(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 100);
  EXPECT_EQ(image->pixelHeight(), 80);
  struct Probe {
    const char* what;
    int x, y;
    uint32_t color;
  } probes[] = {
      {"root", 2, 2, kWhite},
      {"red box", 45, 35, kRed},
      {"green inside red", 17, 17, kGreen},
      {"half blue", 75, 25, 0xff7f7fff},
      {"under the hidden box", 95, 75, kWhite},
      {"diagonal", 5, 55, kBlack},
      {"off the diagonal", 5, 60, kWhite},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_LE(distance(image->pixelAt(p.x, p.y), p.color), 1) << std::hex << image->pixelAt(p.x, p.y);
  }
}

TEST_F(ViewRendererTest, ClippingFollowsBoundsOriginAndCornerRadius) {
  // A 50 × 50 clipping "scroll" view scrolled down by 30: its child at
  // (0, 40) shows at y 10 and nothing spills outside.
  auto root = box(CGRectMake(0, 0, 100, 100), UIColor::whiteColor());
  auto scroller = box(CGRectMake(0, 0, 50, 50), nullptr);
  scroller->setClipsToBounds(true);
  scroller->setBounds(CGRectMake(0, 30, 50, 50));
  scroller->addSubview(box(CGRectMake(0, 40, 80, 80), UIColor::redColor()));
  root->addSubview(scroller);
  // A round avatar: corner radius half its width, clipping its child.
  auto avatar = box(CGRectMake(60, 60, 40, 40), nullptr);
  avatar->layer()->setCornerRadius(20);
  avatar->setClipsToBounds(true);
  avatar->addSubview(box(CGRectMake(0, 0, 40, 40), UIColor::blueColor()));
  root->addSubview(avatar);

  auto image = ViewRenderer::renderView(root);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelAt(20, 5), kWhite);   // above the child's shown top
  EXPECT_EQ(image->pixelAt(20, 15), kRed);    // child at 40 - 30
  EXPECT_EQ(image->pixelAt(60, 15), kWhite);  // clipped at the scroller's width
  EXPECT_EQ(image->pixelAt(80, 80), kBlue);   // the avatar's middle
  EXPECT_EQ(image->pixelAt(61, 61), kWhite);  // its corner is cut
}

TEST_F(ViewRendererTest, BordersShadowsLayersAndTransforms) {
  auto root = box(CGRectMake(0, 0, 120, 120), UIColor::whiteColor());
  auto framed = box(CGRectMake(10, 10, 40, 40), UIColor::whiteColor());
  framed->layer()->setBorderWidth(2);
  framed->layer()->setBorderColor(UIColor::redColor());
  root->addSubview(framed);

  auto shadowed = box(CGRectMake(70, 10, 30, 30), UIColor::whiteColor());
  shadowed->layer()->setShadowOpacity(1);
  shadowed->layer()->setShadowOffset(CGSizeMake(5, 5));
  shadowed->layer()->setShadowRadius(0);
  root->addSubview(shadowed);

  auto shape = CAShapeLayer::layer();
  shape->setFrame(CGRectMake(10, 70, 40, 40));
  shape->setPath(UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 20, 20)));
  shape->setFillColor(UIColor::greenColor());
  root->layer()->addSublayer(shape);

  // Scaled to half around its centre: (70, 70, 40, 40) shows as (80, 80, 20, 20).
  auto scaled = box(CGRectMake(70, 70, 40, 40), UIColor::blueColor());
  scaled->setTransform(CGAffineTransformMakeScale(0.5, 0.5));
  root->addSubview(scaled);

  auto image = ViewRenderer::renderView(root, {2.0, nullptr});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 240);
  EXPECT_EQ(image->scale(), 2.0);
  auto at = [&](double x, double y) { return image->pixelAt(int(x * 2), int(y * 2)); };
  EXPECT_EQ(at(11, 30), kRed);     // the border, inside the frame
  EXPECT_EQ(at(30, 30), kWhite);   // the middle stays
  EXPECT_EQ(at(102, 42), kBlack);  // the shadow, offset by (5, 5)
  EXPECT_EQ(at(85, 25), kWhite);   // the view covers its own shadow
  EXPECT_EQ(at(15, 75), kGreen);   // the shape layer's path
  EXPECT_EQ(at(40, 100), kWhite);  // outside the path
  EXPECT_EQ(at(90, 90), kBlue);    // the scaled view
  EXPECT_EQ(at(75, 75), kWhite);   // where it was before scaling
}

// The box around the dark grey to black pixels; empty when there are none.
CGRect inkBox(const UIImage& image) {
  int minX = image.pixelWidth(), minY = image.pixelHeight(), maxX = -1, maxY = -1;
  for (int y = 0; y < image.pixelHeight(); ++y)
    for (int x = 0; x < image.pixelWidth(); ++x) {
      const uint32_t p = image.pixelAt(x, y);
      if (((p >> 16) & 0xff) < 128 && ((p >> 8) & 0xff) < 128 && (p & 0xff) < 128 && (p >> 24) > 128) {
        minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
      }
    }
  if (maxX < 0) return CGRectZero;
  return CGRectMake(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

TEST_F(ViewRendererTest, LabelsDrawTheirTextWhereTheyLayItOut) {
  struct Case {
    const char* name;
    std::string text;
    NSTextAlignment alignment;
    long lines;
  } cases[] = {
      {"left", "Lanvey", NSTextAlignmentLeft, 1},
      {"centred", "Lanvey", NSTextAlignmentCenter, 1},
      {"right", "Lanvey", NSTextAlignmentRight, 1},
      {"wrapped Chinese", "澜溪新闻频道今日头条澜溪新闻频道今日头条", NSTextAlignmentLeft, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = box(CGRectMake(0, 0, 200, 100), UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 200, 100));
    label->setText(c.text);
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextAlignment(c.alignment);
    label->setNumberOfLines(c.lines);
    root->addSubview(label);
    auto image = ViewRenderer::renderView(root);
    const CGRect ink = inkBox(*image);
    ASSERT_FALSE(CGRectIsEmpty(ink));
    const CGSize measured = label->sizeThatFits(CGSizeMake(200, 100));
    // Vertically centred in the bounds.
    EXPECT_NEAR(CGRectGetMidY(ink), 50, 4);
    EXPECT_LE(ink.size.height, measured.height + 1);
    if (c.lines == 0) {
      EXPECT_GT(ink.size.height, 20 * 1.5);  // more than one line
      EXPECT_LE(CGRectGetMaxX(ink), 200);
    } else {
      EXPECT_NEAR(ink.size.width, measured.width, 4);
      const double expectedLeft = c.alignment == NSTextAlignmentLeft     ? 0
                                  : c.alignment == NSTextAlignmentCenter ? (200 - measured.width) / 2
                                                                         : 200 - measured.width;
      EXPECT_NEAR(ink.origin.x, expectedLeft, 4);
    }
  }
}

TEST_F(ViewRendererTest, ImagesArePlacedByTheirContentMode) {
  // A 20 × 10 red picture in a 40 × 40 view on white.
  auto picture = UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(20, 10));
  struct Case {
    const char* name;
    UIViewContentMode mode;
    CGRect expected;
  } cases[] = {
      {"scale to fill", UIViewContentModeScaleToFill, CGRectMake(0, 0, 40, 40)},
      {"aspect fit", UIViewContentModeScaleAspectFit, CGRectMake(0, 10, 40, 20)},
      {"centre", UIViewContentModeCenter, CGRectMake(10, 15, 20, 10)},
      {"top left", UIViewContentModeTopLeft, CGRectMake(0, 0, 20, 10)},
      {"bottom right", UIViewContentModeBottomRight, CGRectMake(20, 30, 20, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = box(CGRectMake(0, 0, 40, 40), UIColor::whiteColor());
    auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, 40, 40));
    view->setImage(picture);
    view->setContentMode(c.mode);
    root->addSubview(view);
    auto image = ViewRenderer::renderView(root);
    int minX = 99, minY = 99, maxX = -1, maxY = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (image->pixelAt(x, y) == kRed)
          minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    EXPECT_EQ(CGRectMake(minX, minY, maxX - minX + 1, maxY - minY + 1), c.expected);
  }
}

TEST_F(ViewRendererTest, ButtonsShowTheImageAndTitleOfTheirState) {
  auto root = box(CGRectMake(0, 0, 120, 40), UIColor::whiteColor());
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setFrame(CGRectMake(0, 0, 120, 40));
  button->setBackgroundImage_forState(UIImage::imageWithSolidColor(UIColor::greenColor(), CGSizeMake(4, 4)),
                                      UIControlStateNormal);
  button->setImage_forState(UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(10, 10)),
                            UIControlStateNormal);
  button->setImage_forState(UIImage::imageWithSolidColor(UIColor::blueColor(), CGSizeMake(10, 10)),
                            UIControlStateHighlighted);
  button->setTitle_forState("OK", UIControlStateNormal);
  button->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
  root->addSubview(button);

  auto normal = ViewRenderer::renderView(root);
  EXPECT_EQ(normal->pixelAt(2, 2), kGreen);  // the background image, stretched
  const CGRect imageRect = button->imageView()->frame();
  const CGPoint imageMid = CGPointMake(CGRectGetMidX(imageRect), CGRectGetMidY(imageRect));
  EXPECT_EQ(normal->pixelAt(int(imageMid.x), int(imageMid.y)), kRed);
  const CGRect titleInk = inkBox(*normal);
  EXPECT_FALSE(CGRectIsEmpty(titleInk));
  EXPECT_GE(titleInk.origin.x, CGRectGetMaxX(imageRect) - 1);  // title to the right of the image

  button->setHighlighted(true);
  auto highlighted = ViewRenderer::renderView(root);
  EXPECT_EQ(highlighted->pixelAt(int(imageMid.x), int(imageMid.y)), kBlue);
}

// A button whose picture is larger than it: aspect fit shows the whole
// picture in its proportions, aspect fill (with the content filling the
// button) covers it, cropped; the default squeezes it into the button.
TEST_F(ViewRendererTest, AButtonDrawsALargePictureByItsContentMode) {
  // An 80 × 40 red picture in a 40 × 40 button on white.
  auto picture = UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(80, 40));
  struct Case {
    const char* name;
    UIViewContentMode mode;
    bool fill;  // content aligned to fill the button
    CGRect expected;
  } cases[] = {
      {"default", UIViewContentModeScaleToFill, false, CGRectMake(0, 0, 40, 40)},
      {"aspect fit", UIViewContentModeScaleAspectFit, false, CGRectMake(0, 10, 40, 20)},
      {"aspect fill, filling", UIViewContentModeScaleAspectFill, true, CGRectMake(0, 0, 40, 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = box(CGRectMake(0, 0, 60, 60), UIColor::whiteColor());
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(10, 10, 40, 40));
    button->setContentMode(c.mode);
    button->setClipsToBounds(true);
    if (c.fill) {
      button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentFill);
      button->setContentVerticalAlignment(UIControlContentVerticalAlignmentFill);
    }
    button->setImage_forState(picture, UIControlStateNormal);
    root->addSubview(button);
    auto image = ViewRenderer::renderView(root);
    int minX = 99, minY = 99, maxX = -1, maxY = -1;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        if (image->pixelAt(x, y) == kRed)
          minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    EXPECT_EQ(CGRectMake(minX - 10, minY - 10, maxX - minX + 1, maxY - minY + 1), c.expected);
  }
}

// Emoji in a text show in colour (the emoji font found through fontconfig),
// not as boxes of hex digits drawn in the text's own black.
TEST_F(ViewRendererTest, EmojiInALabelShowInColour) {
  auto root = box(CGRectMake(0, 0, 120, 40), UIColor::whiteColor());
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 120, 40));
  label->setFont(UIFont::systemFontOfSize(20));
  label->setTextColor(UIColor::blackColor());
  label->setText(std::string("好👍🎉"));
  root->addSubview(label);
  auto image = ViewRenderer::renderView(root);
  int coloured = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      const std::uint32_t p = image->pixelAt(x, y);
      const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++coloured;
    }
  }
  EXPECT_GT(coloured, 40) << "the thumb and the party popper in their colours";
}

TEST_F(ViewRendererTest, TemplateImagesTakeTheTint) {
  auto shape = UIImage::imageWithSolidColor(UIColor::blackColor(), CGSizeMake(10, 10))
                   ->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
  auto root = box(CGRectMake(0, 0, 10, 10), UIColor::whiteColor());
  root->setTintColor(UIColorRGB255(238, 18, 17));
  auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, 10, 10));
  view->setImage(shape);
  root->addSubview(view);
  EXPECT_EQ(ViewRenderer::renderView(root)->pixelAt(5, 5), 0xffee1211u);
  view->setImage(shape->imageWithRenderingMode(UIImageRenderingModeAlwaysOriginal));
  EXPECT_EQ(ViewRenderer::renderView(root)->pixelAt(5, 5), kBlack);
}

TEST_F(ViewRendererTest, ControlsDrawTheirState) {
  auto root = box(CGRectMake(0, 0, 200, 100), UIColor::whiteColor());
  auto dots = std::make_shared<UIPageControl>(CGRectMake(0, 0, 100, 37));
  dots->setNumberOfPages(3);
  dots->setCurrentPage(1);
  dots->setPageIndicatorTintColor(UIColor::blueColor());
  dots->setCurrentPageIndicatorTintColor(UIColor::redColor());
  root->addSubview(dots);
  auto slider = std::make_shared<UISlider>(CGRectMake(0, 40, 200, 30));
  slider->setMinimumTrackTintColor(UIColor::greenColor());
  slider->setMaximumTrackTintColor(UIColor::blueColor());
  slider->setValue(0.5);
  root->addSubview(slider);
  auto field = std::make_shared<UITextField>(CGRectMake(0, 70, 200, 30));
  field->setPlaceholder(std::string("用户名"));
  root->addSubview(field);

  auto image = ViewRenderer::renderView(root);
  auto centre = [](const CGRect& r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); };
  for (long i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CGPoint c = centre(dots->rectForDotAtIndex(i));
    EXPECT_EQ(image->pixelAt(int(c.x), int(c.y)), i == 1 ? kRed : kBlue);
  }
  EXPECT_EQ(image->pixelAt(20, 55), kGreen);  // track left of the thumb
  EXPECT_EQ(image->pixelAt(180, 55), kBlue);  // right of it
  const CGPoint thumb = centre(slider->thumbRect());
  EXPECT_EQ(image->pixelAt(int(thumb.x), 55), kWhite);
  // The placeholder shows in light grey, no darker.
  bool grey = false, dark = false;
  for (int y = 70; y < 100; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint32_t g = (image->pixelAt(x, y) >> 8) & 0xff;
      grey |= g < 230;
      dark |= g < 150;
    }
  EXPECT_TRUE(grey);
  EXPECT_FALSE(dark);
  field->setText("lanvey");
  EXPECT_FALSE(CGRectIsEmpty(inkBox(*ViewRenderer::renderView(root))));
}

class TenRows : public UITableViewDataSource {
 public:
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return 10; }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                   const NSIndexPath& indexPath) override {
    auto cell = table->dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::string("row"));
    cell->textLabel()->setText("row " + std::to_string(indexPath.row));
    return cell;
  }
};

TEST_F(ViewRendererTest, WindowShowsTableRowsAndAlertsOverThem) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->setBackgroundColor(UIColor::whiteColor());
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
  table->setRowHeight(44);
  table->setSeparatorColor(UIColor::redColor());
  auto rows = std::make_shared<TenRows>();
  table->setDataSource(rows);
  window->addSubview(table);
  window->makeKeyAndVisible();
  RunLoop::main().runUntilIdle();

  auto image = ViewRenderer::renderView(window, {2.0, nullptr});
  // Separators at the bottom of each row, from the 15-point inset on.
  EXPECT_EQ(image->pixelAt(100 * 2, 44 * 2 - 1), kRed);
  EXPECT_EQ(image->pixelAt(5 * 2, 44 * 2 - 1), kWhite);
  EXPECT_EQ(image->pixelAt(100 * 2, 40 * 2), kWhite);
  const CGRect ink = inkBox(*image);
  EXPECT_LT(ink.origin.y, 44 * 2);         // row 0's text
  EXPECT_GT(CGRectGetMaxY(ink), 400 * 2);  // down to row 9

  auto alert = std::make_shared<UIAlertView>(std::string("提示"), std::string("确定要清理缓存吗?"),
                                             std::weak_ptr<UIAlertViewDelegate>(), std::string("取消"),
                                             std::vector<std::string>{"确定"});
  alert->show();
  auto covered = ViewRenderer::renderView(window);
  const uint32_t corner = covered->pixelAt(5, 470);
  EXPECT_LT((corner >> 8) & 0xff, 200u);                     // the screen is dimmed
  EXPECT_GT((covered->pixelAt(40, 250) >> 8) & 0xff, 240u);  // the card is light
  UIAlertView::resetForTesting();
}

TEST_F(ViewRendererTest, NothingToDrawAnswersNothing) {
  EXPECT_EQ(ViewRenderer::renderView(nullptr), nullptr);
  EXPECT_EQ(ViewRenderer::renderView(box(CGRectMake(0, 0, 0, 10), UIColor::redColor())), nullptr);
  EXPECT_FALSE(ViewRenderer::writePNG(nullptr, Sandbox::temporaryDirectory() + "/none.png"));
}

// The RGBA bytes the PNG holds, read back with libpng; empty when unreadable.
std::vector<uint8_t> viewRendererPNGBytes(const std::string& png, int& colorType) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 6 : 2;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
  return rgba;
}

// The PNG the previous writer made (libpng, every pixel un-premultiplied to
// RGBA), as the reference for what a picture must decode to.
std::string viewRendererReferencePNG(const UIImage& picture) {
  std::vector<uint8_t> rgba;
  for (uint32_t pixel : picture.pixels()) {
    uint8_t r, g, b, a;
    ImageCodec::unpremultiply(pixel, r, g, b, a);
    rgba.insert(rgba.end(), {r, g, b, a});
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.pixelWidth());
  image.height = png_uint_32(picture.pixelHeight());
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

// A drawn screen (opaque: written as RGB) and a translucent picture (RGBA)
// decode to exactly the pixels the previous writer's files held.
TEST_F(ViewRendererTest, PNGOutputHoldsExactlyThePixelsOfThePreviousWriter) {
  auto window = box(CGRectMake(0, 0, 160, 120), UIColor::whiteColor());
  auto title = std::make_shared<UILabel>(CGRectMake(0, 0, 160, 30));
  title->setText("\xE6\xBE\x9C\xE6\xBA\xAA Lanvey");
  title->setFont(UIFont::boldSystemFontOfSize(17));
  title->setTextColor(UIColorRGB255(252, 134, 26));
  window->addSubview(title);
  auto shade = box(CGRectMake(20, 40, 100, 50), UIColor::blueColor());
  shade->setAlpha(0.37);
  window->addSubview(shade);
  window->addSubview(std::make_shared<DiagonalView>(CGRectMake(100, 60, 50, 50)));
  auto screen = ViewRenderer::renderView(window, {2.0, nullptr});
  ASSERT_TRUE(screen);

  auto translucent = box(CGRectMake(0, 0, 40, 30), UIColor::colorWithRed_green_blue_alpha(0.9, 0.2, 0.4, 0.55));
  translucent->addSubview(std::make_shared<DiagonalView>(CGRectMake(0, 0, 30, 30)));
  auto picture = ViewRenderer::renderView(translucent);
  ASSERT_TRUE(picture);

  struct Case {
    const char* name;
    std::shared_ptr<UIImage> image;
    int colorType;
  } cases[] = {{"opaque screen", screen, 2}, {"translucent picture", picture, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = UIImagePNGRepresentation(c.image);
    int colorType = 0, referenceType = 0;
    const auto written = viewRendererPNGBytes(png, colorType);
    const auto reference = viewRendererPNGBytes(viewRendererReferencePNG(*c.image), referenceType);
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(written.size(), reference.size());
    EXPECT_TRUE(written == reference) << "pixels differ from the previous writer's";
    EXPECT_EQ(colorType, c.colorType);
    EXPECT_EQ(png[25], char(c.colorType)) << "colour type in the header";
  }
}

}  // namespace

namespace {

// The screen drawn at 2x, and how far the heap grew meanwhile.
std::shared_ptr<UIImage> renderMeasuringPeak(const std::shared_ptr<UIView>& root, std::size_t& peak) {
  PeakHeapBytes measure;
  auto image = ViewRenderer::renderView(root, {2.0, nullptr});
  peak = measure.growth();
  return image;
}

TEST_F(ViewRendererTest, ALayerShadowOfASeeThroughLabelFollowsItsText) {
  struct Case {
    const char* name;
    std::shared_ptr<UIColor> background;
    bool boxShadow;
  };
  const Case cases[] = {
      {"clear background", UIColor::clearColor(), false},
      {"no background", nullptr, false},
      {"white background", UIColor::whiteColor(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = box(CGRectMake(0, 0, 120, 60), UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 100, 40));
    label->setBackgroundColor(c.background);
    label->setText("1:15");
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(UIColor::whiteColor());
    label->layer()->setShadowColor(UIColor::blackColor());
    label->layer()->setShadowOpacity(1);
    label->layer()->setShadowOffset(CGSizeMake(2, 2));
    label->layer()->setShadowRadius(0);
    root->addSubview(label);
    auto image = ViewRenderer::renderView(root);
    // Beyond the label's right edge, in its shadow's reach; inside it, away from the text.
    EXPECT_EQ(image->pixelAt(111, 30) == kWhite, !c.boxShadow);
    if (!c.boxShadow) {
      EXPECT_EQ(image->pixelAt(14, 14), kWhite);
      EXPECT_FALSE(CGRectIsEmpty(inkBox(*image))) << "the text shows with its shadow";
    }
  }
}

// A shadow takes a picture of its own only as large as its reach: a screen
// with a few shadowed views (a popup's, a bar's) is drawn with the memory of
// the screen's picture and little more, not a screen's picture per shadow.
// Each shadow still shows, soft, within its reach and not beyond it.
TEST_F(ViewRendererTest, AShadowTakesOnlyThePlaceItReaches) {
  auto root = box(CGRectMake(0, 0, 375, 667), UIColor::whiteColor());
  for (int i = 0; i < 4; ++i) {
    auto view = box(CGRectMake(40 + 20 * i, 60 + 140 * i, 200, 100), UIColor::whiteColor());
    view->layer()->setShadowOpacity(0.8);
    view->layer()->setShadowRadius(6);
    view->layer()->setShadowOffset(CGSizeMake(0, 3));
    view->layer()->setCornerRadius(8);
    if (i == 3) view->setTransform(CGAffineTransformMakeRotation(0.2));
    root->addSubview(view);
  }
  root->layoutIfNeeded();
  std::size_t peak = 0;
  const auto image = renderMeasuringPeak(root, peak);
  ASSERT_TRUE(image);
  const std::size_t screenBytes = std::size_t(image->pixelWidth()) * std::size_t(image->pixelHeight()) * 4;
  if (PeakHeapBytes::measures()) {
    // The screen's picture and a shadow's (under half a megabyte here), not a second screen.
    EXPECT_LT(peak, screenBytes + (2 << 20)) << peak << " bytes at the peak for a picture of " << screenBytes;
  }
  auto at = [&](double x, double y) { return image->pixelAt(int(x * 2), int(y * 2)); };
  // Below the first view, inside the blur: darker than the white screen; far from every view: white.
  EXPECT_NE(at(140, 162), kWhite);
  EXPECT_NE(at(140, 162), kBlack);
  EXPECT_EQ(at(140, 175), kWhite);
  EXPECT_EQ(at(10, 10), kWhite);
  EXPECT_EQ(at(140, 110), kWhite);  // each view covers its own shadow
}

}  // namespace

namespace {

// Translucent views over a screen (the scanner's dimmed bands, a faded
// picture, a faded panel whose content reaches past its edge) are drawn each
// in a picture as large as where it draws, not as the whole screen, and all
// they hold shows, faded, even beyond their bounds.
TEST_F(ViewRendererTest, ATranslucentViewTakesOnlyThePlaceItDraws) {
  auto root = box(CGRectMake(0, 0, 375, 667), UIColor::whiteColor());
  // A band of black at 0.5: mid grey.
  auto band = box(CGRectMake(0, 0, 375, 80), UIColor::blackColor());
  band->setAlpha(0.5);
  root->addSubview(band);
  // A panel at 0.5 whose red child reaches 40 points below it.
  auto panel = box(CGRectMake(20, 120, 200, 100), UIColor::blueColor());
  panel->setAlpha(0.5);
  panel->addSubview(box(CGRectMake(10, 60, 50, 80), UIColor::redColor()));
  root->addSubview(panel);
  // A picture at 0.5, 60 points square, in the middle of a 20-point view that does not clip it.
  auto picture = std::make_shared<UIImageView>(CGRectMake(280, 400, 20, 20));
  std::vector<std::uint32_t> green(120 * 120, kGreen);
  picture->setImage(std::make_shared<UIImage>(120, 120, std::move(green), 2.0));
  picture->setContentMode(UIViewContentModeCenter);
  picture->setAlpha(0.5);
  root->addSubview(picture);
  root->layoutIfNeeded();
  std::size_t peak = 0;
  const auto image = renderMeasuringPeak(root, peak);
  ASSERT_TRUE(image);
  const std::size_t screenBytes = std::size_t(image->pixelWidth()) * std::size_t(image->pixelHeight()) * 4;
  if (PeakHeapBytes::measures()) {
    EXPECT_LT(peak, screenBytes + (1 << 20)) << peak << " bytes at the peak for a picture of " << screenBytes;
  }
  struct Case {
    const char* name;
    double x, y;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"the band", 100, 40, 0xff808080},
      {"the panel", 150, 140, 0xff8080ff},
      {"the child within the panel", 40, 200, 0xffff8080},
      {"the child below the panel", 40, 250, 0xffff8080},
      {"beside the child, below the panel", 100, 250, kWhite},
      {"the picture within its view", 290, 410, 0xff80ff80},
      {"the picture beyond its view", 265, 395, 0xff80ff80},
      {"beyond the picture", 240, 395, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LE(distance(image->pixelAt(int(c.x * 2), int(c.y * 2)), c.colour), 2)
        << std::hex << image->pixelAt(int(c.x * 2), int(c.y * 2));
  }
}

}  // namespace
