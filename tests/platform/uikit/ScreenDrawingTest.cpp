// What the screen draws beside the views: action sheets, the keyboard, a
// black navigation bar; and a screen's own view following its container.

#include <gtest/gtest.h>

#include <functional>

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITextField.h"
#include "uikit/ViewRenderer.h"

namespace {

class ScreenDrawingTest : public UIKitTest {
 protected:
  std::shared_ptr<UIImage> screenPicture() {
    return ViewRenderer::renderScreen(driver.visibleWindows(), UIScreen::mainScreen()->bounds(), {1.0, nullptr});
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

}  // namespace
