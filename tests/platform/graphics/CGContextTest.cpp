#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "support/TestPixels.h"

namespace {

uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }

// A 1 × 2 picture: red on top, blue below.
std::shared_ptr<UIImage> redOverBlue() { return std::make_shared<UIImage>(1, 2, std::vector<uint32_t>{kRed, kBlue}); }

TEST(CGContextTest, BitmapContextIsWholePixelsWithTheOriginBottomLeft) {
  EXPECT_EQ(CGContext::bitmapContextWithSize(CGSizeMake(0.5, 10)), nullptr);
  auto context = CGContext::bitmapContextWithSize(CGSizeMake(10.7, 3.2));
  ASSERT_TRUE(context);
  EXPECT_EQ(context->pixelWidth(), 10);
  EXPECT_EQ(context->pixelHeight(), 3);
  context->setFillColorWithColor(UIColor::redColor());
  context->fillRect(CGRectMake(0, 0, 10, 1));  // the bottom row
  auto image = context->makeImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelAt(4, 2), kRed);
  EXPECT_EQ(alphaOf(image->pixelAt(4, 0)), 0u);
}

TEST(CGContextTest, ImageContextsStackPerThread) {
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
  UIGraphicsBeginImageContext(CGSizeMake(4, 4));
  auto outer = UIGraphicsGetCurrentContext();
  ASSERT_TRUE(outer);
  outer->setFillColorWithColor(UIColor::blueColor());
  outer->fillRect(CGRectMake(0, 0, 4, 1));  // the top row: y runs down

  UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 2), false, 2.0);
  auto inner = UIGraphicsGetImageFromCurrentImageContext();
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->pixelWidth(), 6);
  EXPECT_EQ(inner->scale(), 2.0);
  EXPECT_EQ(inner->size(), CGSizeMake(3, 2));
  UIGraphicsEndImageContext();

  EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelAt(2, 0), kBlue);
  EXPECT_EQ(alphaOf(image->pixelAt(2, 3)), 0u);
  UIGraphicsEndImageContext();  // nothing open: nothing happens

  UIGraphicsSetScreenScale(2);
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 2), true, 0);
  auto screenScaled = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  UIGraphicsSetScreenScale(1);
  EXPECT_EQ(screenScaled->pixelWidth(), 6);
  EXPECT_EQ(screenScaled->pixelAt(0, 0), 0xff000000u);  // opaque starts black
}

TEST(CGContextTest, BitmapsDrawUpsideDownInAFlippedContextUnlessFlippedBack) {
  auto picture = redOverBlue();
  struct Case {
    const char* name;
    bool flipBack;
    bool viaUIImage;
    uint32_t top;
  } cases[] = {
      {"bitmap in y-down context", false, false, kBlue},
      {"bitmap with the flip undone", true, false, kRed},
      {"UIImage drawInRect", false, true, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UIGraphicsBeginImageContext(CGSizeMake(1, 2));
    auto context = UIGraphicsGetCurrentContext();
    if (c.flipBack) {
      context->scaleCTM(1, -1);
      context->translateCTM(0, -2);
    }
    if (c.viaUIImage)
      picture->drawInRect(CGRectMake(0, 0, 1, 2));
    else
      context->drawImage(CGRectMake(0, 0, 1, 2), picture);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(image->pixelAt(0, 0), c.top);
  }
  // A y-up bitmap context shows the bitmap upright.
  auto bitmap = CGContext::bitmapContextWithSize(CGSizeMake(1, 2));
  bitmap->drawImage(CGRectMake(0, 0, 1, 2), picture);
  EXPECT_EQ(bitmap->makeImage()->pixelAt(0, 0), kRed);
}

TEST(CGContextTest, RadialShadeIsClearInTheMiddleAndDarkBeyondItsRadius) {
  const double w = 140, h = 60;
  UIGraphicsBeginImageContext(CGSizeMake(w, h));
  auto context = UIGraphicsGetCurrentContext();
  const double components[] = {0, 0, 0, 0, 0, 0, 0, 0.75};
  const double locations[] = {0, 1};
  auto gradient = CGGradient::gradientWithColorComponents_locations_count(components, locations, 2);
  const CGPoint centre = CGPointMake(w / 2, h / 2);
  context->drawRadialGradient(gradient, centre, 0, centre, std::min(w, h), kCGGradientDrawsAfterEndLocation);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  EXPECT_LE(alphaOf(image->pixelAt(70, 30)), 2u);
  EXPECT_NEAR(double(alphaOf(image->pixelAt(70, 0))), 0.75 * 255 * 0.5, 4);  // half the radius out
  EXPECT_NEAR(double(alphaOf(image->pixelAt(0, 0))), 191, 2);                // beyond the end: 0.75
  EXPECT_EQ(image->pixelAt(0, 0) & 0x00ffffff, 0u);                          // black
}

TEST(CGContextTest, LinearGradientExtendsOnlyWhereAsked) {
  auto gradient = CGGradient::gradientWithColors_locations({UIColor::redColor(), UIColor::blueColor()});
  ASSERT_TRUE(gradient);
  EXPECT_EQ(CGGradient::gradientWithColors_locations({UIColor::redColor()}, {0, 1}), nullptr);
  struct Case {
    const char* name;
    unsigned options;
    bool before, after;
  } cases[] = {
      {"neither", 0, false, false},
      {"after only", kCGGradientDrawsAfterEndLocation, false, true},
      {"both", kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UIGraphicsBeginImageContext(CGSizeMake(30, 1));
    UIGraphicsGetCurrentContext()->drawLinearGradient(gradient, CGPointMake(10, 0), CGPointMake(20, 0), c.options);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(image->pixelAt(2, 0), c.before ? kRed : 0u);
    EXPECT_EQ(image->pixelAt(27, 0), c.after ? kBlue : 0u);
    const uint32_t middle = image->pixelAt(15, 0);
    EXPECT_EQ(alphaOf(middle), 255u);
    EXPECT_GT((middle >> 16) & 0xff, 60u);
    EXPECT_GT(middle & 0xff, 60u);
  }
}

TEST(CGContextTest, AlphaPatternsAndTemplates) {
  UIGraphicsBeginImageContext(CGSizeMake(4, 3));
  auto context = UIGraphicsGetCurrentContext();
  context->saveGState();
  context->setAlpha(0.5);
  context->setFillColorWithColor(UIColor::redColor());
  context->fillRect(CGRectMake(0, 0, 4, 1));
  context->restoreGState();
  auto tile = std::make_shared<UIImage>(2, 1, std::vector<uint32_t>{kRed, kBlue});
  context->setFillColorWithColor(UIColor::colorWithPatternImage(tile));
  context->fillRect(CGRectMake(0, 1, 4, 1));
  auto shape = std::make_shared<UIImage>(2, 1, std::vector<uint32_t>{0xff000000, 0})
                   ->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
  context->drawUIImage(*shape, CGRectMake(0, 2, 2, 1), 1.0, UIColor::greenColor());
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();

  EXPECT_NEAR(double(alphaOf(image->pixelAt(1, 0))), 128, 1);
  EXPECT_EQ(image->pixelAt(1, 0) & 0x00ffffff, 0xff0000u);
  EXPECT_EQ(image->pixelAt(0, 1), kRed);
  EXPECT_EQ(image->pixelAt(1, 1), kBlue);
  EXPECT_EQ(image->pixelAt(2, 1), kRed);
  EXPECT_EQ(image->pixelAt(0, 2), 0xff00ff00u);  // the shape in the tint
  EXPECT_EQ(alphaOf(image->pixelAt(1, 2)), 0u);
}

TEST(CGContextTest, DegenerateTransformsDrawNothingAndBreakNothing) {
  UIGraphicsBeginImageContext(CGSizeMake(2, 2));
  auto context = UIGraphicsGetCurrentContext();
  context->scaleCTM(0, 1);
  context->concatCTM(CGAffineTransform{0, 0, 0, 0, 0, 0});
  context->setFillColorWithColor(UIColor::redColor());
  context->fillRect(CGRectMake(0, 0, 2, 2));
  EXPECT_EQ(cairo_status(context->cairo()), CAIRO_STATUS_SUCCESS);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  EXPECT_EQ(image->pixelAt(1, 1), kRed);
}

// The pixels of a 20 × 20 picture with the rounded rectangle's path filled.
std::vector<uint32_t> filledRoundedRect(CGRect rect, double radius) {
  auto context = CGContext::bitmapContextWithSize(CGSizeMake(20, 20));
  cairo_t* cr = context->cairo();
  addRoundedRectPath(cr, rect, radius);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
  auto image = context->makeImage();
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) pixels.push_back(image->pixelAt(x, y));
  return pixels;
}

TEST(CGContextTest, RoundedRectPathIsTheSameRectWhicheverWayItsSidesRun) {
  // A rectangle given from its far corner (negative sizes) is the same
  // rectangle, corners rounded alike; the radius stops at half the short side.
  struct Case {
    const char* what;
    CGRect positive, other;
    double radius;
  } cases[] = {
      {"negative width and height", CGRectMake(2, 4, 16, 12), CGRectMake(18, 16, -16, -12), 5},
      {"negative width", CGRectMake(2, 4, 16, 12), CGRectMake(18, 4, -16, 12), 5},
      {"radius past half the short side", CGRectMake(2, 4, 16, 12), CGRectMake(18, 16, -16, -12), 40},
      {"no radius", CGRectMake(2, 4, 16, 12), CGRectMake(18, 16, -16, -12), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto expected = filledRoundedRect(c.positive, c.radius);
    EXPECT_EQ(filledRoundedRect(c.other, c.radius), expected);
    const bool cornerCut = c.radius > 0;
    EXPECT_EQ(alphaOf(expected[4 * 20 + 2]) == 0, cornerCut);  // the top left corner pixel
    EXPECT_NE(alphaOf(expected[10 * 20 + 10]), 0u);            // the middle
  }
}

}  // namespace

namespace {

// A 640 × 360 picture with detail at every scale: stripes, a gradient, rings.
std::shared_ptr<UIImage> detailedPicture() {
  const int w = 640, h = 360;
  std::vector<uint32_t> pixels(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t r = (x / 12) % 2 ? 230 : 20;
      const uint32_t g = uint32_t(255 * y / h);
      const double ring = std::hypot(x - 320.0, y - 180.0);
      const uint32_t b = uint32_t(127.5 + 127.5 * std::sin(ring / 9));
      pixels[size_t(y) * w + x] = 0xff000000u | r << 16 | g << 8 | b;
    }
  }
  return std::make_shared<UIImage>(w, h, std::move(pixels));
}

// The picture drawn into 132 × 132 pixels, turned by `angle` about the
// middle: through drawUIImage, or straight through cairo's good filter.
std::vector<uint32_t> drawnTurned(const std::shared_ptr<UIImage>& image, double angle, bool throughCairo) {
  CGContext context(132, 132, 1, true);
  context.translateCTM(66, 66);
  context.concatCTM(CGAffineTransformMakeRotation(angle));
  context.translateCTM(-66, -66);
  const CGRect rect = CGRectMake(0.3, 0.6, 132, 132);
  if (throughCairo) {
    cairo_t* cr = context.cairo();
    CairoSurfacePtr surface = CairoSurfaceForImage(*image);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    cairo_scale(cr, rect.size.width / image->pixelWidth(), rect.size.height / image->pixelHeight());
    cairo_rectangle(cr, 0, 0, image->pixelWidth(), image->pixelHeight());
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
  } else {
    context.drawUIImage(*image, rect);
  }
  return context.makeImage()->pixels();
}

}  // namespace

// A picture reduced to a small part of its size is drawn upright exactly as
// cairo's good filter draws it; turned (a turning disc), it is reduced once
// and the reduced copy turned, which looks the same: on the whole the pixels
// differ by a few steps of 255, and none by more than a sharp edge moved by a
// fraction of a pixel.
TEST(CGContextTest, AReducedPictureTurnedLooksAsCairoDrawsIt) {
  const auto image = detailedPicture();
  for (const double angle : {0.0, M_PI / 2, 0.3, 2.2, 4.0}) {
    SCOPED_TRACE(angle);
    const auto drawn = drawnTurned(image, angle, false);
    const auto reference = drawnTurned(image, angle, true);
    ASSERT_EQ(drawn.size(), reference.size());
    const bool straight = std::fmod(angle, M_PI / 2) == 0;
    double total = 0;
    int largest = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      for (int shift : {0, 8, 16, 24}) {
        const int d = std::abs(int(drawn[i] >> shift & 0xff) - int(reference[i] >> shift & 0xff));
        total += d;
        largest = std::max(largest, d);
      }
    }
    const double mean = total / double(drawn.size() * 4);
    if (straight) {
      EXPECT_EQ(largest, 0) << "drawn as before";
    } else {
      EXPECT_LT(mean, 5.0);
      EXPECT_LT(largest, 72) << "an edge moved by more than a fraction of a pixel";
    }
  }
}

namespace {

// How a picture is drawn in a case of the kept-drawing test.
struct KeptCase {
  const char* name;
  CGRect rect;            // where, in points of a 400 × 300 point context at scale 1 (or 2)
  double scale = 1;
  bool kept = true;       // whether what it leaves is kept for the next draw there
  CGRect clip = CGRectZero;  // none
  bool roundClip = false;
  double alpha = 1;
  bool inGroup = false;
  bool seeThrough = false;  // the picture has see-through pixels
};

// The picture drawn over `background` as the case says; `matrix` is the
// device matrix it is drawn through.
std::vector<uint32_t> drawnCase(const KeptCase& c, const UIImage& image, uint32_t background,
                                UIImage::DeviceMatrix* matrix = nullptr) {
  CGContext context(int(400 * c.scale), int(300 * c.scale), c.scale, true);
  cairo_t* cr = context.cairo();
  cairo_set_source_rgb(cr, (background >> 16 & 0xff) / 255.0, (background >> 8 & 0xff) / 255.0,
                       (background & 0xff) / 255.0);
  cairo_paint(cr);
  if (!CGRectIsEmpty(c.clip)) {
    if (c.roundClip) {
      addRoundedRectPath(cr, c.clip, 12);
    } else {
      cairo_rectangle(cr, c.clip.origin.x, c.clip.origin.y, c.clip.size.width, c.clip.size.height);
    }
    cairo_clip(cr);
  }
  if (c.inGroup) cairo_push_group(cr);
  if (matrix) {
    cairo_save(cr);
    cairo_translate(cr, c.rect.origin.x, c.rect.origin.y);
    cairo_scale(cr, c.rect.size.width / image.pixelWidth(), c.rect.size.height / image.pixelHeight());
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    *matrix = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    cairo_restore(cr);
  }
  context.drawUIImage(image, c.rect, c.alpha);
  if (c.inGroup) {
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
  return context.makeImage()->pixels();
}

}  // namespace

// A picture drawn shrunk over whole pixels (a list's thumbnail) leaves what it
// left the first time, whatever was under it; drawn anywhere else, or where
// what it leaves depends on what is under it (see-through, faded, cut by a
// round or partial clip, inside a group), it is drawn afresh. Either way the
// pixels are those of a picture drawn there for the first time.
TEST(CGContextTest, AShrunkPictureDrawnAgainInThePlaceItWasLeavesTheSamePixels) {
  const std::vector<KeptCase> cases = {
      {"half size at scale 2", CGRectMake(10, 20, 160, 90), 2},
      {"a third, whole pixels", CGRectMake(7, 9, 100, 75)},
      {"a width that does not divide", CGRectMake(5, 5, 213, 120)},
      {"inside a clip", CGRectMake(7, 9, 100, 75), 1, true, CGRectMake(0, 0, 200, 100)},
      {"edges between pixels", CGRectMake(3.5, 4, 100, 75), 1, false},
      {"cut by a clip", CGRectMake(7, 9, 100, 75), 1, false, CGRectMake(0, 0, 60, 300)},
      {"a round clip", CGRectMake(7, 9, 100, 75), 1, false, CGRectMake(0, 0, 200, 100), true},
      {"faded", CGRectMake(7, 9, 100, 75), 1, false, CGRectZero, false, 0.5},
      {"inside a group", CGRectMake(7, 9, 100, 75), 1, false, CGRectZero, false, 1, true},
      {"see-through", CGRectMake(7, 9, 100, 75), 1, false, CGRectZero, false, 1, false, true},
      {"larger than the picture", CGRectMake(0, 0, 400, 300), 2, false},
      {"partly off the surface", CGRectMake(-20, 9, 100, 75), 1, false},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto pixels = detailedPicture()->pixels();
    if (c.seeThrough) pixels[1000] = 0x40200000u;
    const auto picture = std::make_shared<UIImage>(640, 360, pixels);
    const auto fresh = std::make_shared<UIImage>(640, 360, pixels);
    UIImage::DeviceMatrix matrix{};
    drawnCase(c, *picture, kWhite, &matrix);
    EXPECT_EQ(picture->drawnCopy(matrix) != nullptr, c.kept);
    // Over another background: drawn again, and a picture never drawn.
    const auto again = drawnCase(c, *picture, kGreen);
    const auto first = drawnCase(c, *fresh, kGreen);
    EXPECT_TRUE(again == first);
  }
  // Kept where it was drawn whole, then drawn there cut by a clip: drawn afresh.
  const auto picture = detailedPicture();
  const auto fresh = detailedPicture();
  KeptCase whole{"whole", CGRectMake(7, 9, 100, 75)};
  drawnCase(whole, *picture, kWhite);
  KeptCase cut = whole;
  cut.clip = CGRectMake(0, 0, 60, 300);
  EXPECT_TRUE(drawnCase(cut, *picture, kGreen) == drawnCase(cut, *fresh, kGreen));
}
