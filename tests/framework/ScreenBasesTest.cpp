/*
 * Checks the screen base classes: KDBaseViewController and its table, grid and scroll subclasses,
 * and the KDNavigationViewController and XBNavigationController navigation controllers. The `show`
 * helper puts a screen at the bottom of a KDNavigationViewController as the window's root and runs
 * the driver until idle, so viewDidLoad and the appearance calls have run before any check.
 * TableScreen and GridScreen override the bases' hooks to count how often, and in what order, the
 * bases call them. KeyboardManager's shared state is reset around each test because the base
 * screens switch it off.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Base/KDBaseViewController.h"
#include "Common/Base/KDGridTableBaseViewController.h"
#include "Common/Base/KDNavigationViewController.h"
#include "Common/Base/KDScroolViewController.h"
#include "Common/Base/KDTableBaseViewController.h"
#include "Common/Base/XBNavigationController.h"
#include "framework/XBTableSection.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/KeyboardManager.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/CALayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

namespace {

// The colour the navigation bar's tint and title text are expected to have.
std::shared_ptr<UIColor> mainColor() { return UIColorRGB255(252, 134, 26); }

// A row object that describes itself.
class Row : public NSObject {
 public:
  explicit Row(std::string text) : text_(std::move(text)) {}
  std::string description() const override { return text_; }

 private:
  std::string text_;
};

// A table screen that counts its retries and may supply a header.
class TableScreen : public KDTableBaseViewController {
 public:
  std::shared_ptr<UIView> header;
  int headerAsked = 0;
  int retries = 0;
  // The hook pushes its entry when called, and the override pushes its own only after the base's
  // viewDidLoad returns, so "header hook" first shows the base calls the hook inside its
  // viewDidLoad.
  std::vector<std::string> order;  // when the hook ran relative to viewDidLoad

  std::shared_ptr<UIView> tableHeaderView() override {
    ++headerAsked;
    order.push_back("header hook");
    return header;
  }
  void viewDidLoad() override {
    KDTableBaseViewController::viewDidLoad();
    order.push_back("own viewDidLoad");
  }
  // Counts taps on the load-failure image.
  void refreshAction(const std::shared_ptr<NSObject>&) override { ++retries; }
};

class GridScreen : public KDGridTableBaseViewController {
 public:
  int retries = 0;
  void refreshAction(const std::shared_ptr<NSObject>&) override { ++retries; }
};

class ScreenBasesTest : public OrbentaTest {
 protected:
  // The window gets no root here; each test shows its own screen.
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    KeyboardManager::resetForTesting();
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
  }
  void TearDown() override {
    window.reset();
    KeyboardManager::resetForTesting();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }

  // Shows the screen at the bottom of a navigation stack in the window.
  std::shared_ptr<UINavigationController> show(const std::shared_ptr<UIViewController>& screen) {
    auto navigation = std::make_shared<KDNavigationViewController>(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.runUntilIdle();
    return navigation;
  }

  std::shared_ptr<UIWindow> window;
  UITestDriver driver;
};

// The shared look: the shared bar image, the main colour for tint and title, a 20-point system
// title font, and a hidden toolbar.
void expectCommonBarLook(const std::shared_ptr<UINavigationController>& navigation) {
  auto bar = navigation->navigationBar();
  auto background = bar->backgroundImageForBarMetrics(UIBarMetricsDefault);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background, KDBaseViewController::navImage());
  EXPECT_TRUE(UIColorEqual(bar->tintColor(), mainColor()));
  ASSERT_TRUE(bar->titleTextAttributes().has_value());
  EXPECT_TRUE(UIColorEqual(bar->titleTextAttributes()->foregroundColor, mainColor()));
  ASSERT_NE(bar->titleTextAttributes()->font, nullptr);
  EXPECT_TRUE(bar->titleTextAttributes()->font->isEqual(*UIFont::systemFontOfSize(20)));
  EXPECT_TRUE(navigation->isToolbarHidden());
}

TEST_F(ScreenBasesTest, EveryScreenGetsTheCommonLook) {
  struct Case {
    const char* name;
    std::shared_ptr<UIViewController> screen;
  };
  const Case cases[] = {
      {"plain base", std::make_shared<KDBaseViewController>()},
      {"table base", std::make_shared<TableScreen>()},
      {"grid base", std::make_shared<GridScreen>()},
      {"scroll base", std::make_shared<KDScroolViewController>()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first enables the keyboard manager, shows the toolbar and tints the bar blue, all
    // of which the base screen must undo.
    KeyboardManager::sharedManager()->setEnable(true);
    auto navigation = show(c.screen);
    navigation->setToolbarHidden(false);
    navigation->navigationBar()->setTintColor(UIColor::blueColor());

    // A pushed screen applies the look again to the shared bar.
    auto pushed = std::make_shared<KDBaseViewController>();
    // The pushed base screen reapplies the look to the bar it shares with the first screen.
    navigation->pushViewController_animated(pushed, true);
    driver.runUntilIdle();
    EXPECT_FALSE(KeyboardManager::sharedManager()->isEnabled());
    EXPECT_TRUE(UIColorEqual(pushed->view()->backgroundColor(), UIColor::whiteColor()));
    EXPECT_TRUE(UIColorEqual(c.screen->view()->backgroundColor(), UIColor::whiteColor()));
    expectCommonBarLook(navigation);
  }
}

TEST_F(ScreenBasesTest, TheBarImageIsOneWhiteImageAsWideAsTheScreen) {
  auto image = KDBaseViewController::navImage();
  ASSERT_NE(image, nullptr);
  // The same image object comes back from every call.
  EXPECT_EQ(image, KDBaseViewController::navImage());
  // 320 by 64, as wide as the 320-point window, and its first pixel is opaque white.
  EXPECT_EQ(image->size(), CGSizeMake(320, 64));
  EXPECT_EQ(image->pixelAt(0, 0), 0xFFFFFFFFu);
}

TEST_F(ScreenBasesTest, AScreenOutsideANavigationControllerStillLoads) {
  auto screen = std::make_shared<KDBaseViewController>();
  screen->view();
  // With no navigation controller the screen still loads and turns white.
  EXPECT_TRUE(UIColorEqual(screen->view()->backgroundColor(), UIColor::whiteColor()));
}

TEST_F(ScreenBasesTest, IsViewAppearedFollowsTheAppearanceCalls) {
  auto first = std::make_shared<KDBaseViewController>();
  EXPECT_FALSE(first->isViewAppeared());
  auto navigation = show(first);
  // True once shown, false while a pushed screen covers it, true again after the pop.
  EXPECT_TRUE(first->isViewAppeared());
  navigation->pushViewController_animated(std::make_shared<KDBaseViewController>(), false);
  driver.runUntilIdle();
  EXPECT_FALSE(first->isViewAppeared());
  navigation->popViewControllerAnimated(false);
  driver.runUntilIdle();
  EXPECT_TRUE(first->isViewAppeared());
}

TEST_F(ScreenBasesTest, DestroyingAScreenSwitchesTheActivityIndicatorOff) {
  auto app = UIApplication::sharedApplication();
  app->setNetworkActivityIndicatorVisible(true);
  {
    // The only reference to the screen is dropped at the end of this block, and the indicator must
    // be off afterwards.
    auto screen = std::make_shared<TableScreen>();
    screen->view();
  }
  EXPECT_FALSE(app->isNetworkActivityIndicatorVisible());
}

TEST_F(ScreenBasesTest, TheTableIsMadeInViewDidLoadWithTheHooksOfThatMoment) {
  auto screen = std::make_shared<TableScreen>();
  screen->header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 150));
  show(screen);
  // The header hook runs once during the base's viewDidLoad, before the subclass's own code.
  EXPECT_EQ(screen->order, (std::vector<std::string>{"header hook", "own viewDidLoad"}));
  auto table = screen->tableView();
  EXPECT_EQ(table->tableHeaderView(), screen->header);
  EXPECT_EQ(table->tableFooterView(), nullptr);
  EXPECT_EQ(table->style(), UITableViewStylePlain);
  EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
  EXPECT_TRUE(UIColorEqual(table->backgroundColor(), UIColor::clearColor()));
  EXPECT_EQ(table->frame(), screen->view()->bounds());
  EXPECT_EQ(table->dataSource(), screen);
  // The table, then the load-failure image over it.
  const auto& subviews = screen->view()->subviews();
  // The table comes first and the load-failure image second, so the image lies over the table.
  ASSERT_EQ(subviews.size(), 2u);
  EXPECT_EQ(subviews[0], table);
  EXPECT_EQ(subviews[1], screen->refreshBtn());

  // Stored later, a header reaches nothing; the hook is not asked again.
  screen->setTableHeaderView(std::make_shared<UIView>(CGRectMake(0, 0, 320, 10)));
  table->reloadData();
  EXPECT_EQ(table->tableHeaderView(), screen->header);
  EXPECT_EQ(screen->headerAsked, 1);

  auto plain = std::make_shared<KDTableBaseViewController>();
  // A header stored before the view loads is not used either, since the base reads only the hook.
  plain->setTableHeaderView(std::make_shared<UIView>(CGRectMake(0, 0, 320, 10)));
  plain->view();
  EXPECT_EQ(plain->tableView()->tableHeaderView(), nullptr);
}

TEST_F(ScreenBasesTest, AskingForTheTableOrGridFirstLoadsTheViewAndMakesOneOfEach) {
  auto table = std::make_shared<TableScreen>();
  // Asking for the table loads the view; a second call returns the same table, and the hook has
  // run once.
  auto made = table->tableView();
  EXPECT_TRUE(table->isViewLoaded());
  EXPECT_EQ(made, table->tableView());
  EXPECT_EQ(table->view()->subviews().size(), 2u);
  EXPECT_EQ(table->view()->subviews().front(), made);
  EXPECT_EQ(table->headerAsked, 1);

  auto grid = std::make_shared<GridScreen>();
  // For the grid, asking for the load-failure image loads the view too, and the image is the last
  // subview.
  auto image = grid->refreshBtn();
  EXPECT_EQ(image, grid->refreshBtn());
  EXPECT_EQ(grid->view()->subviews().size(), 2u);
  EXPECT_EQ(grid->view()->subviews().back(), image);
}

TEST_F(ScreenBasesTest, TheTableShowsTheSectionModel) {
  auto screen = std::make_shared<TableScreen>();
  show(screen);
  auto table = screen->tableView();
  // With no sections the table shows none.
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 0);

  auto first = XBTableSection::sectionWithRows({std::make_shared<Row>("北京"), std::make_shared<Row>("上海")});
  first->headerTitle = "城市";
  screen->sections = {first, XBTableSection::sectionWithRows({})};
  table->reloadData();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 0);
  // A section index past the model gives 0 rows, and a header title past it gives no title.
  EXPECT_EQ(screen->tableView_numberOfRowsInSection(table, 7), 0);
  EXPECT_EQ(screen->tableView_titleForHeaderInSection(table, 0), std::optional<std::string>("城市"));
  EXPECT_EQ(screen->tableView_titleForHeaderInSection(table, 5), std::nullopt);

  // Row 1 of section 0 shows the second Row's description, in a default-style cell with the reuse
  // identifier "cell".
  auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->textLabel()->text(), "上海");
  EXPECT_EQ(cell->reuseIdentifier(), std::optional<std::string>("cell"));
  EXPECT_EQ(cell->style(), UITableViewCellStyleDefault);
  EXPECT_NE(driver.findViewWithText("北京"), nullptr);
}

TEST_F(ScreenBasesTest, TheLoadFailureImageTakesTapsOnlyWhileShown) {
  auto table = std::make_shared<TableScreen>();
  auto grid = std::make_shared<GridScreen>();
  struct Case {
    const char* name;
    std::shared_ptr<UIViewController> screen;
    std::function<std::shared_ptr<UIImageView>()> image;
    std::function<int()> retries;
  };
  const Case cases[] = {
      {"table base", table, [&] { return table->refreshBtn(); }, [&] { return table->retries; }},
      {"grid base", grid, [&] { return grid->refreshBtn(); }, [&] { return grid->retries; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.screen);
    auto image = c.image();
    // Starts hidden, with a normal and a highlighted image, centred and the size of the screen's
    // view.
    EXPECT_TRUE(image->isHidden());
    ASSERT_NE(image->image(), nullptr);
    EXPECT_EQ(image->image()->name(), std::optional<std::string>("velto_loadfail_bg.png"));
    ASSERT_NE(image->highlightedImage(), nullptr);
    EXPECT_EQ(image->highlightedImage()->name(), std::optional<std::string>("velto_loadfail_bg2.png"));
    EXPECT_EQ(image->contentMode(), UIViewContentModeCenter);
    EXPECT_EQ(image->frame(), c.screen->view()->bounds());

    // Taps on the hidden image are refused and start no retry.
    EXPECT_FALSE(driver.tap(image));  // hidden: refused, no retry
    EXPECT_EQ(c.retries(), 0);

    image->setHidden(false);
    // Once shown, each tap calls refreshAction once.
    ASSERT_TRUE(driver.tap(image));
    EXPECT_EQ(c.retries(), 1);
    ASSERT_TRUE(driver.tap(image));
    EXPECT_EQ(c.retries(), 2);
  }
}

TEST_F(ScreenBasesTest, TheGridBaseAnswersWithPlaceholderItems) {
  auto screen = std::make_shared<GridScreen>();
  // Three plain objects give three grid items.
  screen->data = {std::make_shared<NSObject>(), std::make_shared<NSObject>(), std::make_shared<NSObject>()};
  show(screen);
  auto grid = screen->gridView();
  EXPECT_EQ(grid->itemSpacing(), 10);
  EXPECT_EQ(grid->minEdgeInsets(), UIEdgeInsetsMake(10, 10, 0, 0));
  EXPECT_FALSE(grid->centerGrid());
  EXPECT_EQ(grid->frame(), screen->view()->bounds());
  EXPECT_EQ(screen->view()->subviews().front(), grid);

  grid->reloadData();
  EXPECT_EQ(grid->numberOfItems(), 3);
  // Item 1's rect: 10 inset + 80 wide item + 10 spacing = x 100, at y 10 with the 80 by 100 size.
  EXPECT_EQ(grid->rectForItemAtIndex(1), CGRectMake(100, 10, 80, 100));
  auto cell = grid->cellForItemAtIndex(0);
  ASSERT_NE(cell, nullptr);
  auto content = cell->contentView();
  EXPECT_EQ(content->frame().size, CGSizeMake(80, 100));
  EXPECT_TRUE(UIColorEqual(content->backgroundColor(), UIColor::redColor()));
  EXPECT_EQ(content->layer()->cornerRadius(), 8);
  // The base refuses deletion of items.
  EXPECT_FALSE(screen->gridView_canDeleteItemAtIndex(grid, 0));

  // A reused cell comes back with an empty content view.
  content->addSubview(std::make_shared<UILabel>());
  // Cutting the data to one item and reloading brings back a reused cell, whose content view must
  // be empty again.
  screen->data.resize(1);
  grid->reloadData();
  auto again = grid->cellForItemAtIndex(0);
  EXPECT_TRUE(again->contentView()->subviews().empty());

  // Taps on items or on empty space do nothing in the base.
  EXPECT_TRUE(driver.tapAtPoint(grid->convertPoint_toView(CGPointMake(50, 50), nullptr)));
}

TEST_F(ScreenBasesTest, NavigationControllersStayUpright) {
  auto root = std::make_shared<KDNavigationViewController>(std::make_shared<UIViewController>());
  // The root navigation controller allows only portrait and keeps the status bar shown.
  EXPECT_EQ(root->supportedInterfaceOrientations(), unsigned{UIInterfaceOrientationMaskPortrait});
  EXPECT_FALSE(root->prefersStatusBarHidden());

  auto spare = std::make_shared<XBNavigationController>();
  // XBNavigationController answers yes to autorotating, yet its mask is portrait only and of the
  // four orientations only Portrait is accepted.
  EXPECT_TRUE(spare->shouldAutorotate());
  EXPECT_EQ(spare->supportedInterfaceOrientations(), unsigned{UIInterfaceOrientationMaskPortrait});
  struct Case {
    UIInterfaceOrientation orientation;
    bool accepted;
  };
  for (const Case& c :
       {Case{UIInterfaceOrientationPortrait, true}, Case{UIInterfaceOrientationPortraitUpsideDown, false},
        Case{UIInterfaceOrientationLandscapeLeft, false}, Case{UIInterfaceOrientationLandscapeRight, false}}) {
    SCOPED_TRACE(c.orientation);
    EXPECT_EQ(spare->shouldAutorotateToInterfaceOrientation(c.orientation), c.accepted);
  }
}

TEST_F(ScreenBasesTest, TheScrollBaseHoldsOneScrollViewOfItsSize) {
  auto screen = std::make_shared<KDScroolViewController>();
  screen->view();
  // The scroll base makes one scroll view that fills its view and grows with it in width and
  // height.
  ASSERT_NE(screen->scrollView, nullptr);
  EXPECT_EQ(screen->scrollView->frame(), screen->view()->bounds());
  EXPECT_EQ(screen->scrollView->superview(), screen->view());
  EXPECT_EQ(screen->scrollView->autoresizingMask(),
            unsigned{UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight});
}

}  // namespace
