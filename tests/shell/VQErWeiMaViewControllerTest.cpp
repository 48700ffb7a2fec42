/*
 * Tests the QR page and the about page: their layout at three screen sizes, and their titles and
 * fixed layout once pushed in a launched application. `load` sets the main screen size, builds the
 * page and checks that its view took the screen's frame. TearDown restores the screen before the
 * shell fixture tears down, so later tests do not inherit the last size set.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellTest.h"
#include "graphics/UIImage.h"
#include "shell/VQAboutViewController.h"
#include "shell/VQErWeiMaViewController.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

namespace {

// The QR and about pages, laid out once from the view's size.
class InfoPagesTest : public ShellTest {
 protected:
  void TearDown() override {
    UIScreen::mainScreen()->resetToSetting();
    ShellTest::TearDown();
  }
  // Loads the page on a screen of that size (its view takes the screen's).
  template <class T>
  std::shared_ptr<T> load(CGSize size) {
    // The size must be set before the page is made, because the view takes the screen's size when
    // it is created.
    UIScreen::mainScreen()->setSize(size);
    auto page = std::make_shared<T>();
    EXPECT_EQ(page->view()->frame(), CGRectMake(0, 0, size.width, size.height));
    return page;
  }
};

// The side is half the width (320 gives 160, 375 gives 187.5), and x centres the image ((320 −
// 160) / 2 = 80). At 320×480 the expected y is 5 where the page's formula would give −4, so the
// image is held at 5. The caption sits right under the image: same x and width, 30 high.
TEST_F(InfoPagesTest, QRPageLayoutAtThreeSizes) {
  struct Case {
    CGSize size;
    double side, x, y;
  };
  const std::vector<Case> cases = {
      {CGSizeMake(320, 568), 160, 80, 40},
      {CGSizeMake(375, 667), 187.5, 93.75, 62},
      {CGSizeMake(320, 480), 160, 80, 5},  // the formula gives −4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.height);
    auto page = load<VQErWeiMaViewController>(c.size);
    auto image = page->iosEWMImg();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frame(), CGRectMake(c.x, c.y, c.side, c.side));
    EXPECT_EQ(image->contentMode(), UIViewContentModeScaleAspectFill);
    EXPECT_TRUE(image->clipsToBounds());
    ASSERT_TRUE(image->image());
    EXPECT_EQ(image->image()->name().value_or(""), "ewm.png");
    EXPECT_EQ(page->iosText()->frame(), CGRectMake(c.x, c.y + c.side, c.side, 30));
    EXPECT_EQ(page->iosText()->text(), "手机扫描安装");
    EXPECT_EQ(page->iosText()->textAlignment(), NSTextAlignmentCenter);
  }
}

// The view holds exactly three subviews in the order icon, name, slogan. The 80×80 icon is centred
// on the screen, and both labels span the full width below it. At 568 high, cy is 284, so the
// icon's y is 244, the name's 364 and the slogan's 404.
TEST_F(InfoPagesTest, AboutPageLayoutAtThreeSizes) {
  for (CGSize size : {CGSizeMake(320, 568), CGSizeMake(375, 667), CGSizeMake(320, 480)}) {
    SCOPED_TRACE(size.height);
    auto page = load<VQAboutViewController>(size);
    const auto& views = page->view()->subviews();
    ASSERT_EQ(views.size(), 3u);
    const double cx = size.width / 2, cy = size.height / 2;
    auto icon = std::dynamic_pointer_cast<UIImageView>(views[0]);
    auto name = std::dynamic_pointer_cast<UILabel>(views[1]);
    auto slogan = std::dynamic_pointer_cast<UILabel>(views[2]);
    ASSERT_TRUE(icon && name && slogan);
    EXPECT_EQ(icon->frame(), CGRectMake(cx - 40, cy - 40, 80, 80));
    EXPECT_EQ(icon->image()->name().value_or(""), "icon.png");
    EXPECT_EQ(name->frame(), CGRectMake(0, cy + 80, size.width, 40));
    EXPECT_EQ(name->text(), "Orbenta");
    EXPECT_EQ(slogan->frame(), CGRectMake(0, cy + 120, size.width, 30));
    EXPECT_EQ(slogan->text(), "Lanvey第一新闻门户");
  }
}

// The layout is computed once, so resizing the view to 600×400 afterwards leaves the QR image
// where it was.
TEST_F(InfoPagesTest, PagesTitleThemselvesWhenShownAndDoNotMoveOnResize) {
  launch();
  auto qrPage = std::make_shared<VQErWeiMaViewController>();
  navigation()->pushViewController_animated(qrPage, false);
  driver.runUntilIdle();
  EXPECT_EQ(qrPage->title().value_or(""), "二维码");
  EXPECT_TRUE(driver.findViewWithText("手机扫描安装"));
  const CGRect before = qrPage->iosEWMImg()->frame();
  qrPage->view()->setFrame(CGRectMake(0, 0, 600, 400));
  driver.runUntilIdle();
  EXPECT_EQ(qrPage->iosEWMImg()->frame(), before);

  auto about = std::make_shared<VQAboutViewController>();
  navigation()->pushViewController_animated(about, false);
  driver.runUntilIdle();
  EXPECT_EQ(about->title().value_or(""), "关于");
  EXPECT_TRUE(driver.findViewWithText("Lanvey第一新闻门户"));
}

}  // namespace
