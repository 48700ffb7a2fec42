/*
 * Checks navigation bars and tab bars. The bar's title and back button follow the navigation
 * stack, bar button items send their actions and take the bar's tint and title look, a title view
 * is kept between the bar buttons, and tab items select on tap and tell their delegate. Screen is
 * a titled view controller that records taps from a right bar button, along with their sender.
 * Drawing checks render the window and count the pixels near a colour with pixelsOfColour. The
 * main screen size and the tab item appearance are shared state, so the tests that change them put
 * them back at the end.
 */
#include <gtest/gtest.h>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UIScreen.h"
#include "uikit/ViewRenderer.h"

namespace {

class BarsTest : public UIKitTest {};

class Screen : public UIViewController {
 public:
  // The title is set at construction, so a navigation controller built on this screen shows it
  // without further calls.
  explicit Screen(std::string title) { setTitle(std::move(title)); }
  // Used as a member-function action, so sender is whatever the bar button item passes when it
  // fires.
  void rightButtonAction(const std::shared_ptr<NSObject>& sender) {
    ++rightTaps;
    sender_ = sender;
  }
  int rightTaps = 0;
  std::shared_ptr<NSObject> sender_;
};

TEST_F(BarsTest, TheBarShowsTheTopItemWithABackButtonNamedAfterTheScreenBelow) {
  auto home = std::make_shared<Screen>("首页");
  auto nav = std::make_shared<UINavigationController>(home);
  auto window = showWindow(nav);
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->titleLabel()->text(), "首页");
  // A root screen has nothing below it, so the bar shows no back button.
  EXPECT_EQ(bar->backButton(), nullptr);

  auto detail = std::make_shared<Screen>("详情");
  nav->pushViewController_animated(detail, false);
  EXPECT_EQ(bar->titleLabel()->text(), "详情");
  ASSERT_TRUE(bar->backButton());
  // The back button is titled with the title of the screen below the top one.
  EXPECT_EQ(bar->backButton()->currentTitle(), std::optional<std::string>("首页"));
  detail->setTitle(std::string("新标题"));
  // Changing the top screen's title updates the bar with no layout call in between.
  EXPECT_EQ(bar->titleLabel()->text(), "新标题") << "a changed item shows at once";

  ASSERT_TRUE(driver.goBack());
  // Going back runs against the simulated clock, so one second is advanced before the top screen
  // is checked.
  driver.advance(1);
  EXPECT_EQ(nav->topViewController(), home);

  // A screen without a title below gives the platform's back title.
  home->setTitle(std::nullopt);
  // Once the root's title is cleared, the back button for the next push falls back to "返回".
  nav->pushViewController_animated(std::make_shared<Screen>("二"), false);
  EXPECT_EQ(bar->backButton()->currentTitle(), std::optional<std::string>("返回"));
}

TEST_F(BarsTest, BarButtonItemsRunTheirActionsAndTheLookAppliesToTheTitle) {
  auto screen = std::make_shared<Screen>("个人中心");
  auto nav = std::make_shared<UINavigationController>(screen);
  auto window = showWindow(nav);
  auto image = UIImage::imageWithSolidColor(UIColor::blackColor(), {22, 22});
  // The action targets a member of screen. The last lines of this test show that screen stays
  // alive after the test drops its own pointer.
  screen->navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
      image, UIBarButtonItemStylePlain, UITargetAction::make(screen, &Screen::rightButtonAction)));
  auto titleView = std::make_shared<UIView>(CGRectMake(0, 0, 125, 44));
  titleView->setAccessibilityIdentifier("title-view");
  screen->navigationItem()->setTitleView(titleView);
  auto bar = nav->navigationBar();
  NSAttributes look;
  look.foregroundColor = UIColorRGB255(252, 134, 26);
  look.font = UIFont::systemFontOfSize(20);
  bar->setTitleTextAttributes(look);
  bar->setTintColor(UIColorRGB255(252, 134, 26));
  ASSERT_EQ(bar->rightItemViews().size(), 1u);
  ASSERT_TRUE(driver.tap(bar->rightItemViews().front()));
  EXPECT_EQ(screen->rightTaps, 1);
  // The action's sender is the bar button item itself, not the view that was tapped.
  EXPECT_EQ(screen->sender_, screen->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(bar->titleViewShown(), titleView);
  // The title view is centred on the bar. On a 320-point-wide screen a 125-point view gets x =
  // (320 - 125) / 2 = 97.5.
  EXPECT_EQ(titleView->frame().origin.x, (UIScreen::mainScreen()->bounds().size.width - 125) / 2);

  // Clearing the title view brings back the title label, which has taken the bar's title colour
  // and 20-point font.
  screen->navigationItem()->setTitleView(nullptr);
  EXPECT_TRUE(UIColorEqual(bar->titleLabel()->textColor(), UIColorRGB255(252, 134, 26)));
  EXPECT_EQ(bar->titleLabel()->font()->pointSize(), 20);

  auto item = screen->navigationItem()->rightBarButtonItem();
  item->setEnabled(false);
  // performAction on a disabled item runs nothing, so the count stays at 1.
  item->performAction();
  EXPECT_EQ(screen->rightTaps, 1) << "a disabled item does nothing";
  std::weak_ptr<Screen> weak = screen;
  // Only the navigation controller is left holding the screen. Layout still runs, and the weak
  // pointer must stay valid.
  screen.reset();
  nav->navigationBar()->layoutIfNeeded();
  EXPECT_FALSE(weak.expired()) << "the navigation controller holds its root";
}

// Pixels of a region of the drawn window whose colour is close to `color`.
int pixelsOfColour(const std::shared_ptr<UIImage>& picture, const CGRect& region,
                   const std::shared_ptr<UIColor>& color) {
  // Each pixel is read as four bytes. The top byte must exceed 200, and the next three bytes, red,
  // green and blue, must each be within 40 of the colour's component times 255. For tint
  // 252,134,26, a red byte of 215 passes (37 away) and 212 fails (exactly 40).
  int count = 0;
  const auto near = [](uint32_t channel, double value) { return std::abs(double(channel) - value * 255) < 40; };
  // Region edges are cut to whole pixels, and a zero-width region runs no loop, giving 0.
  for (int y = int(region.origin.y); y < int(region.origin.y + region.size.height); ++y) {
    for (int x = int(region.origin.x); x < int(region.origin.x + region.size.width); ++x) {
      const uint32_t p = picture->pixelAt(x, y);
      if ((p >> 24) > 200 && near((p >> 16) & 0xff, color->red()) && near((p >> 8) & 0xff, color->green()) &&
          near(p & 0xff, color->blue())) {
        ++count;
      }
    }
  }
  return count;
}

// The back button always shows its arrow, whatever its title becomes, and a
// bar button's picture takes the bar's tint: both in the main colour.
TEST_F(BarsTest, TheBackArrowAndBarButtonPicturesAreDrawnInTheTintColour) {
  const auto tint = UIColorRGB255(252, 134, 26);
  struct Case {
    const char* name;
    const char* title;      // the pushed screen's title
    const char* backTitle;  // the back button's title once laid out
  };
  // A short title leaves room for the back title of the screen below. A long title takes that
  // room, leaving the back button with only its arrow and an empty title.
  const Case cases[] = {
      {"a short title keeps the title below as the back title", "详情", "首页"},
      {"a long title leaves the arrow alone", "兰维市二〇二六年第十七号台风预警与全市防汛应急响应通知", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto home = std::make_shared<Screen>("首页");
    auto nav = std::make_shared<UINavigationController>(home);
    auto window = showWindow(nav);
    auto bar = nav->navigationBar();
    bar->setTintColor(tint);
    nav->pushViewController_animated(std::make_shared<Screen>(c.title), false);
    // Layout is run first because the back title is decided there.
    window->layoutIfNeeded();
    auto back = bar->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentTitle().value_or(""), c.backTitle);
    const CGRect frame = back->convertRect_toView(back->bounds(), window);
    // At least 12 points wide, the width the arrow region below assumes.
    EXPECT_GE(frame.size.width, 12);
    // The arrow region checked is the first 12 points of the button, rows 10 to 34. The title
    // region starts 14 points in and is clamped to zero width, so a button that is only an arrow
    // gives an empty region.
    auto picture = ViewRenderer::renderView(window);
    // The arrow: the first 12 points of the button, around its middle.
    const int arrow = pixelsOfColour(picture, CGRectMake(frame.origin.x, frame.origin.y + 10, 12, 24), tint);
    EXPECT_GT(arrow, 40) << "the arrow shows in the tint colour";
    const int title = pixelsOfColour(
        picture, CGRectMake(frame.origin.x + 14, frame.origin.y, std::max(0.0, frame.size.width - 14), 44), tint);
    // A non-empty back title must draw in the tint. An empty one must leave no tint pixels after
    // the arrow.
    if (*c.backTitle)
      EXPECT_GT(title, 20) << "the back title shows in the tint colour";
    else
      EXPECT_EQ(title, 0);
  }

  // A bar button picture in its artwork's own colour is drawn in the tint.
  auto screen = std::make_shared<Screen>("首页");
  auto nav = std::make_shared<UINavigationController>(screen);
  auto window = showWindow(nav);
  nav->navigationBar()->setTintColor(tint);
  auto grey = UIImage::imageWithSolidColor(UIColor::darkGrayColor(), {22, 22});
  screen->navigationItem()->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(
      grey, UIBarButtonItemStylePlain, UITargetAction::makeBlock([](const auto&) {})));
  // This copy is marked to keep its own colours, so the right item is drawn dark grey rather than
  // in the tint.
  auto kept = grey->imageWithRenderingMode(UIImageRenderingModeAlwaysOriginal);
  screen->navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
      kept, UIBarButtonItemStylePlain, UITargetAction::makeBlock([](const auto&) {})));
  window->layoutIfNeeded();
  auto picture = ViewRenderer::renderView(window);
  auto left = nav->navigationBar()->leftItemViews().front();
  auto right = nav->navigationBar()->rightItemViews().front();
  // inner takes a 16x16 square centred across the item and 14 points below its top, inside the
  // 22x22 picture.
  const auto inner = [&](const std::shared_ptr<UIView>& v) {
    const CGRect f = v->convertRect_toView(v->bounds(), window);
    return CGRectMake(f.origin.x + f.size.width / 2 - 8, f.origin.y + 14, 16, 16);
  };
  // 256 = 16 x 16, so every pixel of the square must be in the tint.
  EXPECT_EQ(pixelsOfColour(picture, inner(left), tint), 256);
  EXPECT_EQ(pixelsOfColour(picture, inner(right), UIColor::darkGrayColor()), 256)
      << "a picture marked to keep its colours keeps them";
}

// A title view wider than the room between the bar buttons is kept between
// them: centred when it fits, else moved or narrowed to the room.
TEST_F(BarsTest, ATitleViewIsKeptBetweenTheBarButtons) {
  struct Case {
    const char* name;
    CGSize screen;
    double titleWidth;
    CGRect expected;  // in bar points
  };
  // With the 30-point square buttons, the room runs from x 46 to width - 46. A 150-wide view fits
  // and is centred at (320 - 150) / 2 = 85, y (44 - 30) / 2 = 7. A 320-wide view is narrowed to
  // 320 - 92 = 228, or 375 - 92 = 283 on the wider screen.
  const Case cases[] = {
      {"fits: centred", {320, 568}, 150, CGRectMake(85, 7, 150, 30)},
      {"wider than the room at 320: narrowed to it", {320, 568}, 320, CGRectMake(46, 7, 228, 30)},
      {"wider than the room at 375: narrowed to it", {375, 667}, 320, CGRectMake(46, 7, 283, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The main screen is shared, so its size is restored by resetToSetting after the loop.
    UIScreen::mainScreen()->setSize(c.screen);
    auto screen = std::make_shared<Screen>("首页");
    auto nav = std::make_shared<UINavigationController>(screen);
    auto window = showWindow(nav);
    auto square = UIImage::imageWithSolidColor(UIColor::darkGrayColor(), {30, 30});
    screen->navigationItem()->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(
        square, UIBarButtonItemStylePlain, UITargetAction::makeBlock([](const auto&) {})));
    screen->navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        square, UIBarButtonItemStylePlain, UITargetAction::makeBlock([](const auto&) {})));
    auto title = std::make_shared<UIView>(CGRectMake(0, 0, c.titleWidth, 30));
    screen->navigationItem()->setTitleView(title);
    window->layoutIfNeeded();
    auto bar = nav->navigationBar();
    // The bar is laid out after the window so its item views have frames before they are read.
    bar->layoutIfNeeded();
    EXPECT_EQ(title->frame(), c.expected);
    const CGRect left = bar->leftItemViews().front()->frame(), right = bar->rightItemViews().front()->frame();
    // The title view must end at or before the right item's start, and begin at or after the left
    // item's end.
    EXPECT_LE(left.origin.x + left.size.width, title->frame().origin.x);
    EXPECT_LE(title->frame().origin.x + title->frame().size.width, right.origin.x);
  }
  UIScreen::mainScreen()->resetToSetting();
}

// Records the tag of each item the delegate is told about, in order.
class TabRecorder : public UITabBarDelegate {
 public:
  void tabBar_didSelectItem(const std::shared_ptr<UITabBar>&, const std::shared_ptr<UITabBarItem>& item) override {
    tags.push_back(item->tag());
  }
  std::vector<long> tags;
};

TEST_F(BarsTest, TabBarsSelectTappedItemsAndTellTheirDelegate) {
  auto root = std::make_shared<UIViewController>();
  auto window = showWindow(root);
  // At y 519 with height 49, the bar sits along the bottom of the 568-point screen.
  auto bar = std::make_shared<UITabBar>(CGRectMake(0, 519, 320, 49));
  root->view()->addSubview(bar);
  auto recorder = std::make_shared<TabRecorder>();
  bar->setDelegate(recorder);
  const char* titles[] = {"首页", "资讯", "视频", "互动", "我的"};
  std::vector<std::shared_ptr<UITabBarItem>> items;
  for (long i = 0; i < 5; ++i) {
    // Each tag equals the item's index, so a recorded tag names the item that was tapped.
    items.push_back(std::make_shared<UITabBarItem>(std::string(titles[i]), nullptr, i));
  }
  NSAttributes selected;
  selected.foregroundColor = UIColorRGB255(238, 18, 17);
  // The appearance setting applies to all tab items, so the last line clears it again for later
  // tests.
  UITabBarItem::appearance()->setTitleTextAttributes_forState(selected, UIControlStateSelected);
  bar->setItems(items);
  bar->setSelectedItem(items[0]);
  // Selecting from code does not call the delegate. Only the tap below does.
  EXPECT_TRUE(recorder->tags.empty()) << "selecting from code tells nobody";
  ASSERT_TRUE(driver.tapText("视频"));
  EXPECT_EQ(recorder->tags, (std::vector<long>{2}));
  EXPECT_EQ(bar->selectedItem(), items[2]);
  auto views = bar->itemViews();
  ASSERT_EQ(views.size(), 5u);
  // Five items share 320 points at 64 each, so item 2 starts at 2 x 64 = 128.
  EXPECT_EQ(views[2]->frame(), CGRectMake(128, 0, 64, 49));
  auto label = std::dynamic_pointer_cast<UILabel>(driver.findViewWithText("视频"));
  ASSERT_TRUE(label);
  // The label of the selected item takes the colour set for the selected state.
  EXPECT_TRUE(UIColorEqual(label->textColor(), UIColorRGB255(238, 18, 17)));
  UITabBarItem::appearance()->setTitleTextAttributes_forState(NSAttributes{}, UIControlStateSelected);
}

}  // namespace
