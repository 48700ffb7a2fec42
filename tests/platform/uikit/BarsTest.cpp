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

namespace {

class BarsTest : public UIKitTest {};

class Screen : public UIViewController {
 public:
  explicit Screen(std::string title) { setTitle(std::move(title)); }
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
  EXPECT_EQ(bar->backButton(), nullptr);

  auto detail = std::make_shared<Screen>("详情");
  nav->pushViewController_animated(detail, false);
  EXPECT_EQ(bar->titleLabel()->text(), "详情");
  ASSERT_TRUE(bar->backButton());
  EXPECT_EQ(bar->backButton()->currentTitle(), std::optional<std::string>("首页"));
  detail->setTitle(std::string("新标题"));
  EXPECT_EQ(bar->titleLabel()->text(), "新标题") << "a changed item shows at once";

  ASSERT_TRUE(driver.goBack());
  driver.advance(1);
  EXPECT_EQ(nav->topViewController(), home);

  // A screen without a title below gives the platform's back title.
  home->setTitle(std::nullopt);
  nav->pushViewController_animated(std::make_shared<Screen>("二"), false);
  EXPECT_EQ(bar->backButton()->currentTitle(), std::optional<std::string>("返回"));
}

TEST_F(BarsTest, BarButtonItemsRunTheirActionsAndTheLookAppliesToTheTitle) {
  auto screen = std::make_shared<Screen>("个人中心");
  auto nav = std::make_shared<UINavigationController>(screen);
  auto window = showWindow(nav);
  auto image = UIImage::imageWithSolidColor(UIColor::blackColor(), {22, 22});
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
  EXPECT_EQ(screen->sender_, screen->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(bar->titleViewShown(), titleView);
  EXPECT_EQ(titleView->frame().origin.x, (UIScreen::mainScreen()->bounds().size.width - 125) / 2);

  screen->navigationItem()->setTitleView(nullptr);
  EXPECT_TRUE(UIColorEqual(bar->titleLabel()->textColor(), UIColorRGB255(252, 134, 26)));
  EXPECT_EQ(bar->titleLabel()->font()->pointSize(), 20);

  auto item = screen->navigationItem()->rightBarButtonItem();
  item->setEnabled(false);
  item->performAction();
  EXPECT_EQ(screen->rightTaps, 1) << "a disabled item does nothing";
  std::weak_ptr<Screen> weak = screen;
  screen.reset();
  nav->navigationBar()->layoutIfNeeded();
  EXPECT_FALSE(weak.expired()) << "the navigation controller holds its root";
}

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
  auto bar = std::make_shared<UITabBar>(CGRectMake(0, 519, 320, 49));
  root->view()->addSubview(bar);
  auto recorder = std::make_shared<TabRecorder>();
  bar->setDelegate(recorder);
  const char* titles[] = {"首页", "资讯", "视频", "互动", "我的"};
  std::vector<std::shared_ptr<UITabBarItem>> items;
  for (long i = 0; i < 5; ++i) {
    items.push_back(std::make_shared<UITabBarItem>(std::string(titles[i]), nullptr, i));
  }
  NSAttributes selected;
  selected.foregroundColor = UIColorRGB255(238, 18, 17);
  UITabBarItem::appearance()->setTitleTextAttributes_forState(selected, UIControlStateSelected);
  bar->setItems(items);
  bar->setSelectedItem(items[0]);
  EXPECT_TRUE(recorder->tags.empty()) << "selecting from code tells nobody";
  ASSERT_TRUE(driver.tapText("视频"));
  EXPECT_EQ(recorder->tags, (std::vector<long>{2}));
  EXPECT_EQ(bar->selectedItem(), items[2]);
  auto views = bar->itemViews();
  ASSERT_EQ(views.size(), 5u);
  EXPECT_EQ(views[2]->frame(), CGRectMake(128, 0, 64, 49));
  auto label = std::dynamic_pointer_cast<UILabel>(driver.findViewWithText("视频"));
  ASSERT_TRUE(label);
  EXPECT_TRUE(UIColorEqual(label->textColor(), UIColorRGB255(238, 18, 17)));
  UITabBarItem::appearance()->setTitleTextAttributes_forState(NSAttributes{}, UIControlStateSelected);
}

}  // namespace
