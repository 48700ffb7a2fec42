// What the screen draws beside the views: action sheets, the keyboard, a
// black navigation bar; and a screen's own view following its container.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIApplicationDelegate.h"
#include "graphics/CairoHandles.h"
#include "graphics/UIFont.h"
#include "uikit/CAAnimation.h"
#include "uikit/CALayer.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/ViewRenderer.h"

namespace {

class ScreenDrawingTest : public UIKitTest {
 protected:
  std::shared_ptr<UIImage> screenPicture() {
    return ViewRenderer::renderScreen(driver.visibleWindows(), UIScreen::mainScreen()->bounds(), {1.0, nullptr});
  }
  // Draws the screen into `pixels` (w x h at the scale), only within `part`
  // when given: as the screen (what cannot show there left out), or view by
  // view with `everything` (each view drawn).
  void drawInto(std::vector<uint32_t>& pixels, int w, int h, double scale, const CGRect* part, bool everything) {
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                CAIRO_FORMAT_ARGB32, w, h, w * 4));
    CairoContextPtr cr(cairo_create(surface.get()));
    if (part) {
      cairo_rectangle(cr.get(), part->origin.x, part->origin.y, part->size.width, part->size.height);
      cairo_clip(cr.get());
    }
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    if (everything) {
      for (const auto& shown : driver.visibleWindows()) ViewRenderer::drawView(*shown, cr.get());
    } else {
      ViewRenderer::drawScreen(driver.visibleWindows(), UIScreen::mainScreen()->bounds(), cr.get());
    }
    cairo_surface_flush(surface.get());
  }
};

bool near(uint32_t pixel, int r, int g, int b, int tolerance = 12) {
  return std::abs(int((pixel >> 16) & 0xff) - r) <= tolerance && std::abs(int((pixel >> 8) & 0xff) - g) <= tolerance &&
         std::abs(int(pixel & 0xff) - b) <= tolerance;
}

int countPixels(const std::shared_ptr<UIImage>& picture, CGRect area, const std::function<bool(uint32_t)>& test) {
  int count = 0;
  for (int y = int(area.origin.y); y < int(CGRectGetMaxY(area)); ++y)
    for (int x = int(area.origin.x); x < int(CGRectGetMaxX(area)); ++x) count += test(picture->pixelAt(x, y)) ? 1 : 0;
  return count;
}

// 取消 stands in a card of its own at the bottom, the other buttons in the
// card above it; the gap between them is the dimmed screen; a tap on either
// card answers its button.
TEST_F(ScreenDrawingTest, AnActionSheetsCancelButtonStandsApartBelowTheOthers) {
  struct Case {
    const char* name;
    std::optional<std::string> title;
    std::vector<std::string> others;
  };
  const Case cases[] = {
      {"the photo browser's save sheet", std::nullopt, {"保存图片"}},
      {"a sheet with a title and two choices", std::string("选择照片"), {"拍照", "从相册选择"}},
  };
  auto window = showWindow(std::make_shared<UIViewController>());
  window->setBackgroundColor(UIColor::whiteColor());
  const CGRect screen = UIScreen::mainScreen()->bounds();
  const double H = screen.size.height;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sheet = std::make_shared<UIActionSheet>(c.title, std::weak_ptr<UIActionSheetDelegate>(), std::string("取消"),
                                                 std::nullopt, c.others);
    sheet->showInView(window);
    const long cancel = sheet->cancelButtonIndex();
    ASSERT_GE(cancel, 0);
    // The cancel card: the 44 points above the bottom margin of 8.
    auto hit = ViewRenderer::modalButtonAtPoint(CGPointMake(160, H - 8 - 22), screen);
    EXPECT_EQ(hit.index, cancel);
    // The last other button: right above the gap of 8 over the cancel card.
    hit = ViewRenderer::modalButtonAtPoint(CGPointMake(160, H - 8 - 44 - 8 - 22), screen);
    ASSERT_GE(hit.index, 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(hit.index), c.others.back());
    EXPECT_EQ(ViewRenderer::modalButtonAtPoint(CGPointMake(160, H - 8 - 44 - 4), screen).index, -1)
        << "the gap belongs to no button";
    auto picture = screenPicture();
    const uint32_t card = picture->pixelAt(20, int(H - 8 - 40)), gap = picture->pixelAt(20, int(H - 8 - 44 - 4));
    EXPECT_GT((card >> 8) & 0xff, 230u) << "the cancel card is light";
    EXPECT_LT((gap >> 8) & 0xff, 200u) << "the screen shows dimmed between the cards";
    UIActionSheet::resetForTesting();
  }
}

// While a field is edited the keyboard shows as a phone's: a grey ground
// with white keys and their letters, over the bottom 216 points.
// Over a screen lifted past the top (as the keyboard manager lifts one) the
// status bar stands on a ground of its own, light under its dark ink and dark
// under its white; over a screen in place the screen shows behind it.
TEST_F(ScreenDrawingTest, TheStatusBarKeepsAGroundOfItsOwnOverALiftedScreen) {
  struct Case {
    const char* name;
    UIStatusBarStyle style;
    double lift;
    uint32_t ground;
  };
  const Case cases[] = {
      {"in place", UIStatusBarStyleDefault, 0, 0xFF0000u},
      {"lifted, dark ink", UIStatusBarStyleDefault, 100, 0xFFFFFFu},
      {"lifted, white ink", UIStatusBarStyleLightContent, 100, 0x000000u},
  };
  auto app = UIApplication::sharedApplication();
  app->setDelegate(std::make_shared<UIApplicationDelegate>());
  auto root = std::make_shared<UIViewController>();
  auto window = showWindow(root);
  root->view()->setBackgroundColor(UIColor::redColor());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->setStatusBarStyle(c.style);
    CGRect frame = window->bounds();
    frame.origin.y = -c.lift;
    root->view()->setFrame(frame);
    auto picture = screenPicture();
    ASSERT_TRUE(picture);
    // Beside the name, left of the time: no ink there.
    for (int y : {1, 10, 19}) EXPECT_EQ(picture->pixelAt(100, y) & 0xFFFFFFu, c.ground) << "y " << y;
    EXPECT_EQ(picture->pixelAt(100, 25) & 0xFFFFFFu, 0xFF0000u) << "the screen below the status bar";
  }
}

TEST_F(ScreenDrawingTest, TheKeyboardIsDrawnWithItsKeysWhileAFieldIsEdited) {
  auto screen = std::make_shared<UIViewController>();
  auto window = showWindow(screen);
  window->setBackgroundColor(UIColor::blackColor());
  auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
  screen->view()->setBackgroundColor(UIColor::blackColor());
  screen->view()->addSubview(field);
  const double H = UIScreen::mainScreen()->bounds().size.height;
  const CGRect keys = CGRectMake(0, H - 216, 320, 216);
  auto white = [](uint32_t p) { return near(p, 255, 255, 255, 2); };
  auto ground = [](uint32_t p) { return near(p, 209, 213, 219, 3); };
  auto ink = [](uint32_t p) { return near(p, 0, 0, 0, 40); };
  auto before = screenPicture();
  EXPECT_EQ(countPixels(before, keys, white), 0);

  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(UIKeyboard::isVisible());
  EXPECT_EQ(UIKeyboard::frame(), keys);
  auto shown = screenPicture();
  const int area = 320 * 216;
  EXPECT_GT(countPixels(shown, keys, ground), area / 5) << "the keyboard's grey ground";
  EXPECT_GT(countPixels(shown, keys, white), area / 4) << "white keys";
  EXPECT_GT(countPixels(shown, keys, ink), 200) << "letters on the keys";
  EXPECT_EQ(countPixels(shown, CGRectMake(0, 0, 320, H - 216), white),
            countPixels(before, CGRectMake(0, 0, 320, H - 216), white))
      << "nothing above the keyboard changes";

  field->resignFirstResponder();
  EXPECT_EQ(countPixels(screenPicture(), keys, white), 0) << "gone with the keyboard";
}

// The key rows fill the keyboard: no band of bare grey under the last row
// (a phone's keyboard ends a few points under its space bar).
TEST_F(ScreenDrawingTest, TheKeyboardsRowsReachItsBottom) {
  for (const CGSize size : {CGSizeMake(320, 568), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    UIScreen::mainScreen()->setSize(size);
    auto screen = std::make_shared<UIViewController>();
    auto window = showWindow(screen);
    auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
    screen->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto shown = screenPicture();
    const CGRect keys = UIKeyboard::frame();
    auto ground = [](uint32_t p) { return near(p, 209, 213, 219, 3); };
    // The lowest line of the keyboard with a key on it.
    int lowest = -1;
    for (int y = int(keys.origin.y); y < int(CGRectGetMaxY(keys)); ++y) {
      if (countPixels(shown, CGRectMake(0, y, size.width, 1), ground) < size.width / 2) lowest = y;
    }
    EXPECT_GE(lowest, CGRectGetMaxY(keys) - 10) << "bare grey from " << lowest << " to " << CGRectGetMaxY(keys);
    int highest = -1;
    for (int y = int(CGRectGetMaxY(keys)) - 1; y >= int(keys.origin.y); --y) {
      if (countPixels(shown, CGRectMake(0, y, size.width, 1), ground) < size.width / 2) highest = y;
    }
    EXPECT_LE(highest, keys.origin.y + 10) << "bare grey above the first row";
    field->resignFirstResponder();
  }
}

// The field being edited shows a steady caret after its text (in the
// platform's blue), none when editing ends; a field filled with a colour
// keeps its text off its left edge.
TEST_F(ScreenDrawingTest, TheFieldBeingEditedShowsACaretAfterItsText) {
  auto screen = std::make_shared<UIViewController>();
  auto window = showWindow(screen);
  screen->view()->setBackgroundColor(UIColor::whiteColor());
  auto field = std::make_shared<UITextField>(CGRectMake(0, 100, 320, 30));
  field->setBackgroundColor(UIColor::whiteColor());
  field->setText("兰维");
  screen->view()->addSubview(field);
  auto blue = [](uint32_t p) { return near(p, 0, 122, 255, 30); };
  auto ink = [](uint32_t p) { return near(p, 0, 0, 0, 100); };
  const CGRect row = CGRectMake(0, 100, 320, 30);
  EXPECT_EQ(countPixels(screenPicture(), row, blue), 0) << "no caret before editing";

  ASSERT_TRUE(field->becomeFirstResponder());
  const CGRect caret = field->caretRect();
  ASSERT_FALSE(CGRectIsEmpty(caret));
  auto shown = screenPicture();
  EXPECT_GT(countPixels(shown, CGRectMake(caret.origin.x, 100 + caret.origin.y, 2, caret.size.height), blue),
            caret.size.height) << "the caret";
  // Where the text ends, and nothing of the text beyond the caret.
  int lastInk = -1;
  for (int x = 0; x < 320; ++x)
    if (countPixels(shown, CGRectMake(x, 100, 1, 30), ink) > 0) lastInk = x;
  EXPECT_NEAR(caret.origin.x, lastInk, 4) << "after the text";
  int firstInk = -1;
  for (int x = 319; x >= 0; --x)
    if (countPixels(shown, CGRectMake(x, 100, 1, 30), ink) > 0) firstInk = x;
  EXPECT_GE(firstInk, 5) << "the text is inset from the field's edge";
  // Typing moves it on; the caret is the same from one picture to the next.
  field->insertText("市");
  EXPECT_GT(field->caretRect().origin.x, caret.origin.x);
  EXPECT_EQ(countPixels(screenPicture(), row, blue), countPixels(screenPicture(), row, blue));
  EXPECT_FALSE(ViewRenderer::lastScreenMoves()) << "a steady caret lets the screen settle";

  field->resignFirstResponder();
  EXPECT_EQ(countPixels(screenPicture(), row, blue), 0) << "gone when editing ends";
}

// A text view being edited shows its caret after its last character, or at
// the start of the next line after a line break; none when not editing.
TEST_F(ScreenDrawingTest, ATextViewBeingEditedShowsACaretWhereTypingGoes) {
  struct Case {
    const char* name;
    std::string text;
    int line;       // the line of the caret (from 0)
    bool atStart;   // at the start of the line
  };
  const Case cases[] = {
      {"empty", "", 0, true},
      {"one line", "第一行", 0, false},
      {"after a line break", "第一行\n", 1, true},
      {"on the second line", "第一行\n二", 1, false},
  };
  auto screen = std::make_shared<UIViewController>();
  auto window = showWindow(screen);
  screen->view()->setBackgroundColor(UIColor::whiteColor());
  auto textView = std::make_shared<UITextView>(CGRectMake(0, 100, 320, 200));
  textView->setFont(UIFont::systemFontOfSize(20));
  screen->view()->addSubview(textView);
  auto blue = [](uint32_t p) { return near(p, 0, 122, 255, 30); };
  const double line = UIFont::systemFontOfSize(20)->lineHeight();
  const double top = 100 + textView->textContainerInset().top;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    textView->setText(c.text);
    EXPECT_EQ(countPixels(screenPicture(), CGRectMake(0, 100, 320, 200), blue), 0) << "not editing";
    ASSERT_TRUE(textView->becomeFirstResponder());
    auto shown = screenPicture();
    const CGRect band = CGRectMake(0, top + c.line * line + 2, 320, line - 4);
    EXPECT_GT(countPixels(shown, band, blue), line - 6) << "on its line";
    EXPECT_EQ(countPixels(shown, CGRectMake(0, 100, 320, 200), blue), countPixels(shown, band, blue) +
              countPixels(shown, CGRectMake(0, band.origin.y - 2, 320, 2), blue) +
              countPixels(shown, CGRectMake(0, CGRectGetMaxY(band), 320, 2), blue)) << "nowhere else";
    const CGRect start = CGRectMake(0, band.origin.y, 12, band.size.height);
    EXPECT_EQ(countPixels(shown, start, blue) > 0, c.atStart);
    ASSERT_TRUE(textView->resignFirstResponder());
  }
}

// The black bar style: a dark bar with a white title, and white buttons
// unless the bar was given a tint.
TEST_F(ScreenDrawingTest, ABlackNavigationBarDrawsDarkWithWhiteTitleAndButtons) {
  struct Case {
    const char* name;
    std::shared_ptr<UIColor> tint;
    int r, g, b;  // the button title's colour
  };
  const Case cases[] = {
      {"untinted: white buttons", nullptr, 255, 255, 255},
      {"tinted: the tint", UIColorRGB255(252, 134, 26), 252, 134, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<UIViewController>();
    screen->setTitle(std::string("照片"));
    screen->navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        "取消", UIBarButtonItemStylePlain, UITargetAction::makeBlock([](const auto&) {})));
    auto nav = std::make_shared<UINavigationController>(screen);
    auto window = showWindow(nav);
    auto bar = nav->navigationBar();
    if (c.tint) bar->setTintColor(c.tint);
    bar->setBarStyle(UIBarStyleBlack);
    window->layoutIfNeeded();
    auto picture = screenPicture();
    EXPECT_TRUE(near(picture->pixelAt(100, 30), 26, 26, 26)) << "a dark bar";
    EXPECT_TRUE(near(picture->pixelAt(100, 5), 26, 26, 26)) << "reaching behind the status bar";
    ASSERT_TRUE(bar->titleLabel());
    EXPECT_TRUE(UIColorEqual(bar->titleLabel()->textColor(), UIColor::whiteColor()));
    auto button = std::dynamic_pointer_cast<UIButton>(bar->rightItemViews().front());
    ASSERT_TRUE(button);
    const auto colour = button->currentTitleColor();
    EXPECT_NEAR(colour->red() * 255, c.r, 1);
    EXPECT_NEAR(colour->green() * 255, c.g, 1);
    EXPECT_NEAR(colour->blue() * 255, c.b, 1);
  }
}

// A screen's own view (made by the platform) follows its container's size,
// as a page of a paging container laid out smaller after it was made.
TEST_F(ScreenDrawingTest, AScreensOwnViewFollowsItsContainer) {
  auto container = std::make_shared<UIView>(CGRectMake(0, 0, 320, 536));
  auto page = std::make_shared<UIViewController>();
  page->view()->setFrame(container->bounds());
  container->addSubview(page->view());
  container->setFrame(CGRectMake(0, 96, 320, 472));
  EXPECT_EQ(page->view()->frame(), CGRectMake(0, 0, 320, 472));
  container->setFrame(CGRectMake(0, 96, 375, 571));
  EXPECT_EQ(page->view()->frame(), CGRectMake(0, 0, 375, 571));
}

// A part of the screen drawn again over the whole drawing (as the window
// does where something moves) leaves out what lies wholly outside the part;
// the part comes out exactly as when every view is drawn there, also where
// things reach past their bounds: a line of text taller than its label, a
// text's shadow, a picture filling beyond its view, a layer's shadow (of its
// rectangle or of a path), a half-transparent view with a subview outside
// it, a turned view.
TEST_F(ScreenDrawingTest, APartDrawnAgainLeavesOutOnlyWhatCannotShowThere) {
  auto window = showWindow(std::make_shared<UIViewController>());
  window->setBackgroundColor(UIColor::whiteColor());
  std::vector<uint32_t> gradient(80 * 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      gradient[size_t(y * 80 + x)] = 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y * 4) << 8 | 0x40;
  auto picture = std::make_shared<UIImage>(80, 60, gradient, 1.0);

  auto tall = std::make_shared<UILabel>(CGRectMake(20, 30, 120, 10));
  tall->setText("一行字太高 Tall");
  tall->setFont(UIFont::systemFontOfSize(30));
  auto shadowed = std::make_shared<UILabel>(CGRectMake(160, 30, 140, 30));
  shadowed->setText("影子 shadow");
  shadowed->setShadowColor(UIColor::redColor());
  shadowed->setShadowOffset(CGSizeMake(16, 60));
  shadowed->setTextAlignment(NSTextAlignmentRight);
  auto filling = std::make_shared<UIImageView>(CGRectMake(30, 120, 60, 60));
  filling->setImage(picture);
  filling->setContentMode(UIViewContentModeScaleAspectFill);
  auto centred = std::make_shared<UIImageView>(CGRectMake(150, 130, 20, 20));
  centred->setImage(picture);
  centred->setContentMode(UIViewContentModeCenter);
  auto card = std::make_shared<UIView>(CGRectMake(200, 120, 80, 60));
  card->setBackgroundColor(UIColor::yellowColor());
  card->layer()->setCornerRadius(8);
  card->layer()->setShadowOpacity(0.8);
  card->layer()->setShadowOffset(CGSizeMake(10, 12));
  card->layer()->setShadowRadius(6);
  auto pathShadow = std::make_shared<UIView>(CGRectMake(40, 230, 50, 50));
  pathShadow->layer()->setShadowOpacity(1);
  pathShadow->layer()->setShadowPath(UIBezierPath::bezierPathWithOvalInRect(CGRectMake(30, 30, 60, 40)));
  auto faint = std::make_shared<UIView>(CGRectMake(150, 240, 60, 40));
  faint->setAlpha(0.5);
  faint->setBackgroundColor(UIColor::blueColor());
  auto outside = std::make_shared<UILabel>(CGRectMake(40, 50, 120, 30));
  outside->setText("在外面 outside");
  faint->addSubview(outside);
  auto turned = std::make_shared<UILabel>(CGRectMake(60, 360, 200, 40));
  turned->setText("斜着的字 turned");
  turned->setBackgroundColor(UIColor::greenColor());
  turned->setTransform(CGAffineTransformMakeRotation(0.6));
  for (const auto& view :
       std::vector<std::shared_ptr<UIView>>{tall, shadowed, filling, centred, card, pathShadow, faint, turned})
    window->addSubview(view);
  driver.runUntilIdle();

  const CGRect screen = UIScreen::mainScreen()->bounds();
  const double scale = 2;
  const int w = int(screen.size.width * scale), h = int(screen.size.height * scale);
  // Drawn as the screen (what cannot show in the part left out), or view by view (everything drawn).
  auto draw = [&](std::vector<uint32_t>& pixels, const CGRect* part, bool everything = false) {
    drawInto(pixels, w, h, scale, part, everything);
  };
  std::vector<uint32_t> whole(size_t(w) * size_t(h), 0);
  draw(whole, nullptr);
  // Parts of many sizes across the whole screen, each edge falling somewhere else.
  const struct {
    CGSize size;
    double across, down;  // steps between parts, in parts
  } grids[] = {{CGSizeMake(31, 23), 2.5, 3}, {CGSizeMake(150, 9), 1.3, 12}};
  for (const auto& [size, across, down] : grids) {
    for (double y = 0; y < h; y += size.height * down) {
      for (double x = 0; x < w; x += size.width * across) {
        // Whole pixels, as the window's parts are.
        const CGRect part = CGRectMake(std::floor(x), std::floor(y), size.width, size.height);
        std::vector<uint32_t> again = whole, reference = whole;
        draw(again, &part);
        draw(reference, &part, true);
        ASSERT_TRUE(again == reference) << "part at " << part.origin.x << ", " << part.origin.y << " of " << size.width
                                        << " x " << size.height;
      }
    }
  }
}

// A view that counts how often it draws its own content.
class CountedView : public UIView {
 public:
  using UIView::UIView;
  void draw(ViewDrawing&) const override { ++draws; }
  mutable int draws = 0;
};

// A part drawn again leaves out whole subtrees that lie outside it (their
// views do not even draw), yet what moves by itself within them (a turning
// view, an animated picture) is noted just as when the whole screen is
// drawn, and the part comes out exactly as when everything is drawn there.
TEST_F(ScreenDrawingTest, APartDrawnAgainSkipsSubtreesOutsideItAndStillNotesWhatMovesInThem) {
  auto window = showWindow(std::make_shared<UIViewController>());
  window->setBackgroundColor(UIColor::whiteColor());
  auto far = std::make_shared<UIView>(CGRectMake(20, 20, 140, 140));
  far->setBackgroundColor(UIColor::lightGrayColor());
  auto box = std::make_shared<UIView>(CGRectMake(5, 5, 40, 40));
  auto hidden = std::make_shared<CountedView>(CGRectMake(5, 5, 20, 20));
  hidden->setBackgroundColor(UIColor::redColor());
  box->addSubview(hidden);
  auto turning = std::make_shared<UIView>(CGRectMake(60, 10, 40, 30));
  turning->setBackgroundColor(UIColor::blueColor());
  auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  turn->setToValue(static_cast<float>(2 * M_PI));
  turn->setDuration(1.5);
  turn->setRemovedOnCompletion(false);
  turn->setRepeatCount(3.4e38);
  turning->layer()->addAnimation_forKey(turn, "spin");
  auto frames = std::make_shared<UIImageView>(CGRectMake(20, 80, 40, 40));
  frames->setAnimationImages({std::make_shared<UIImage>(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u), 1.0),
                              std::make_shared<UIImage>(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u), 1.0)});
  frames->setAnimationDuration(1);
  frames->startAnimating();
  // The animated picture alone in a plain view: nothing else keeps that view in.
  auto framesBox = std::make_shared<UIView>(CGRectMake(0, 0, 140, 140));
  framesBox->addSubview(frames);
  for (const auto& view : std::vector<std::shared_ptr<UIView>>{box, turning, framesBox}) far->addSubview(view);
  auto near = std::make_shared<UIView>(CGRectMake(160, 300, 120, 120));
  near->setBackgroundColor(UIColor::yellowColor());
  auto shown = std::make_shared<CountedView>(CGRectMake(10, 10, 30, 30));
  shown->setBackgroundColor(UIColor::greenColor());
  near->addSubview(shown);
  window->addSubview(far);
  window->addSubview(near);
  driver.runUntilIdle();

  const CGRect screen = UIScreen::mainScreen()->bounds();
  const double scale = 2;
  const int w = int(screen.size.width * scale), h = int(screen.size.height * scale);
  auto draw = [&](std::vector<uint32_t>& pixels, const CGRect* part, bool everything = false) {
    drawInto(pixels, w, h, scale, part, everything);
  };
  std::vector<uint32_t> whole(size_t(w) * size_t(h), 0);
  draw(whole, nullptr);
  const auto moving = ViewRenderer::lastScreenMovingRects();
  ASSERT_EQ(moving.size(), 2u);
  ASSERT_GT(hidden->draws, 0);

  // Parts: over the near view only; over the turning view only; over the
  // hidden view only; over nothing but the window.
  const struct {
    CGRect part;
    bool hiddenDraws, shownDraws;
  } cases[] = {{CGRectMake(320, 600, 240, 240), false, true},
               {CGRectMake(160, 40, 90, 70), false, false},
               {CGRectMake(60, 60, 30, 30), true, false},
               {CGRectMake(20, 900, 100, 100), false, false}};
  for (const auto& [part, hiddenDraws, shownDraws] : cases) {
    SCOPED_TRACE(testing::Message() << "part at " << part.origin.x << ", " << part.origin.y);
    std::vector<uint32_t> again = whole, reference = whole;
    hidden->draws = shown->draws = 0;
    draw(again, &part);
    EXPECT_EQ(hidden->draws > 0, hiddenDraws);
    EXPECT_EQ(shown->draws > 0, shownDraws);
    EXPECT_TRUE(ViewRenderer::lastScreenMovingRects() == moving);
    draw(reference, &part, true);
    EXPECT_TRUE(again == reference);
  }
}

}  // namespace
