/*
 * Checks a row-and-grid layout helper and several small views. Each test builds views with fixed
 * frames and compares the frames, colours, fonts and layer settings that result against numbers
 * worked out from the inputs. The fixture gives every test its own 320 by 400 container. After the
 * base setup it resets UITestDriver, so no test starts from state another test left behind. The
 * two helpers build plain views and a layout set up with margins and spacings, and the layout
 * tests derive each expected frame from those four numbers.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FMPAImageView.h"
#include "framework/GCMsgView.h"
#include "framework/RUVKTextView.h"
#include "framework/TVLayout.h"
#include "framework/VQLabelOnImage.h"
#include "framework/VQTitleBaseView.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/TickerView.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/CALayer.h"
#include "uikit/CAShapeLayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

// Makes count views of the given size at the origin and adds each one to container when there is
// one. A null container leaves the views detached, which the paged-layout tests need so they can
// show that the layout itself adds the items to the scroll view.
std::vector<std::shared_ptr<UIView>> makeViews(const std::shared_ptr<UIView>& container, std::size_t count,
                                               CGSize size) {
  std::vector<std::shared_ptr<UIView>> views;
  for (std::size_t i = 0; i < count; ++i) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
    if (container) container->addSubview(view);
    views.push_back(view);
  }
  return views;
}

// The arguments run horizontal margin, vertical margin, horizontal spacing, vertical spacing, in
// the same order as the setters below. Every expected frame in the layout tests is worked out from
// these four values.
std::shared_ptr<TVLayout> layoutWith(double hMargin, double vMargin, double hSpacing, double vSpacing) {
  auto layout = std::make_shared<TVLayout>();
  layout->setHorizontalMargin(hMargin);
  layout->setVerticalMargin(vMargin);
  layout->setHorizontalSpacing(hSpacing);
  layout->setVerticalSpacing(vSpacing);
  return layout;
}

class SmallViewsTest : public OrbentaTest {
 protected:
  // The base setup runs before the driver reset, so each test starts from UITestDriver's reset
  // state whatever the earlier tests did.
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
  }
  // gtest builds a new fixture object for every test, so this initializer gives each test a fresh
  // container.
  std::shared_ptr<UIView> container = std::make_shared<UIView>(CGRectMake(0, 0, 320, 400));
};

// All cases use margins 25 and 22, spacings 35 and 10 and a width limit of 320. Each view goes at
// the current x, and the next x is that view's right edge plus 35, so 60-wide views land at 25,
// 120 and 215. A fourth would end at 370, past 320, so it starts a new row at x 25, y 22 + 80 + 10
// = 112. The expected height 214 is that row's bottom, 192, plus the vertical margin 22.
TEST_F(SmallViewsTest, WrappingRowLayout) {
  struct Case {
    const char* name;
    std::vector<CGSize> sizes;
    std::vector<CGRect> frames;
    double height;
  };
  // Second case: the 300-wide view stays first in its row although it ends at 325, and the next
  // view drops to y 22 + 50 + 10 = 82, giving 82 + 40 + 22 = 144. A 400-wide view is cut to 320
  // (height 22 + 50 + 22 = 94). A short last view gives 22 + 20 + 22 = 64, and no views at all
  // give just the margin, 22.
  const Case cases[] = {
      {"four views, the fourth wraps",
       {{60, 80}, {60, 80}, {60, 80}, {60, 80}},
       {{{25, 22}, {60, 80}}, {{120, 22}, {60, 80}}, {{215, 22}, {60, 80}}, {{25, 112}, {60, 80}}},
       214},
      {"a view wider than the room left stays and the next wraps",
       {{300, 50}, {60, 40}},
       {{{25, 22}, {300, 50}}, {{25, 82}, {60, 40}}},
       144},
      {"a view wider than the maximum is narrowed", {{400, 50}}, {{{25, 22}, {320, 50}}}, 94},
      {"the result follows the last view, not the tallest",
       {{60, 100}, {60, 20}},
       {{{25, 22}, {60, 100}}, {{120, 22}, {60, 20}}},
       64},
      {"empty", {}, {}, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These views are added to the fixture's shared container and stay in it for the later cases,
    // but only the current case's views are laid out and checked.
    std::vector<std::shared_ptr<UIView>> views;
    for (const auto& size : c.sizes) {
      auto view = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
      container->addSubview(view);
      views.push_back(view);
    }
    auto layout = layoutWith(25, 22, 35, 10);
    EXPECT_EQ(layout->horizontalLayoutViews_maxLayoutWidth(views, 320), c.height);
    for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i]->frame(), c.frames[i]) << "view " << i;
  }
}

// A single row ignores the container's width and the vertical spacing of 99. x runs 5, 5 + 200 +
// 10 = 215, then 215 + 200 + 10 = 425, all at y 7 with sizes unchanged, although the last view
// ends far past 320.
TEST_F(SmallViewsTest, SingleRowLayoutKeepsSizes) {
  auto views = makeViews(container, 3, CGSizeMake(200, 30));
  layoutWith(5, 7, 10, 99)->horizontalLayoutViews(views);
  EXPECT_EQ(views[0]->frame(), CGRectMake(5, 7, 200, 30));
  EXPECT_EQ(views[1]->frame(), CGRectMake(215, 7, 200, 30));
  EXPECT_EQ(views[2]->frame(), CGRectMake(425, 7, 200, 30));
}

// Ten items at eight per page make two pages, so the content is 2 × 320 = 640 wide and keeps the
// scroll view's height of 200. The column step is 50 + 20 = 70 and the row step is 60 + 15. Item 8
// opens the second page at 320 + 10 = 330, and item 9 sits one step right at 400.
TEST_F(SmallViewsTest, PagedLayoutFillsPagesOfRows) {
  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 200));
  auto items = makeViews(nullptr, 10, CGSizeMake(10, 10));
  auto layout = layoutWith(10, 5, 20, 15);
  layout->horizontalPagedLayoutInScrollView_withItems_numOfItemsPerPage_numOfItemsPerRow_itemSize(scroll, items, 8, 4,
                                                                                                  CGSizeMake(50, 60));
  EXPECT_EQ(scroll->contentSize(), CGSizeMake(640, 200));
  EXPECT_EQ(items[0]->frame(), CGRectMake(10, 5, 50, 60));
  EXPECT_EQ(items[3]->frame(), CGRectMake(10 + 3 * 70, 5, 50, 60));
  EXPECT_EQ(items[4]->frame(), CGRectMake(10, 5 + 15 + 60, 50, 60));
  EXPECT_EQ(items[8]->frame(), CGRectMake(330, 5, 50, 60));
  EXPECT_EQ(items[9]->frame(), CGRectMake(400, 5, 50, 60));
  // makeViews attached none of the items, so this checks that the paged layout adds every item to
  // the scroll view.
  for (const auto& item : items) EXPECT_EQ(item->superview(), scroll);
}

TEST_F(SmallViewsTest, PagedLayoutWithoutItemsOrZeroPerPageChangesNothing) {
  struct Case {
    const char* name;
    std::size_t count, perPage, perRow;
  };
  const Case cases[] = {{"no items", 0, 8, 4}, {"zero per page", 5, 0, 4}, {"zero per row", 5, 8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 200));
    // The 1 by 1 content size is a marker: if the layout wrote any content size, the check below
    // would fail. Each case must also leave the scroll view with no subviews.
    scroll->setContentSize(CGSizeMake(1, 1));
    auto items = makeViews(nullptr, c.count, CGSizeMake(10, 10));
    layoutWith(10, 5, 20, 15)
        ->horizontalPagedLayoutInScrollView_withItems_numOfItemsPerPage_numOfItemsPerRow_itemSize(
            scroll, items, c.perPage, c.perRow, CGSizeMake(50, 60));
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(1, 1));
    EXPECT_TRUE(scroll->subviews().empty());
  }
}

TEST_F(SmallViewsTest, ConstraintGrid) {
  // Three rows of two that exactly fill the container's height.
  container->setFrame(CGRectMake(0, 0, 320, 20 + 40 + 8 + 40 + 8 + 40 + 20));
  // The 1 by 1 size is only a starting value; the grid constraints decide the final frames.
  auto views = makeViews(container, 5, CGSizeMake(1, 1));
  // With two 60 by 40 items per row, the columns sit at 10 and 10 + 60 + 5 = 75, and the rows at
  // 20, 20 + 40 + 8 = 68 and 68 + 48 = 116. The fifth view starts the third row on its own.
  layoutWith(10, 20, 5, 8)->autoLayoutGridWithViews_numOfItemsPerRow_itemSize(views, 2, CGSizeMake(60, 40));
  // The constraints are turned into frames only when layout runs, so the frames are read after
  // this call.
  container->layoutIfNeeded();
  EXPECT_EQ(views[0]->frame(), CGRectMake(10, 20, 60, 40));
  EXPECT_EQ(views[1]->frame(), CGRectMake(75, 20, 60, 40));
  EXPECT_EQ(views[2]->frame(), CGRectMake(10, 68, 60, 40));
  EXPECT_EQ(views[3]->frame(), CGRectMake(75, 68, 60, 40));
  EXPECT_EQ(views[4]->frame(), CGRectMake(10, 116, 60, 40));

  auto others = makeViews(container, 2, CGSizeMake(1, 1));
  // Zero items per row must add no constraints at all, which the empty list on the first view
  // shows.
  layoutWith(10, 20, 5, 8)->autoLayoutGridWithViews_numOfItemsPerRow_itemSize(others, 0, CGSizeMake(60, 40));
  EXPECT_TRUE(others[0]->constraints().empty());
}

TEST_F(SmallViewsTest, TitleViewPutsTheSecondTitleBesideTheLogo) {
  auto title = std::make_shared<VQTitleBaseView>(CGRectMake(0, 0, 125, 44));
  title->setSecTitle("直播");
  title->layoutIfNeeded();
  // The expected logo is loaded by name. If it cannot be loaded, the test stops here instead of
  // comparing against null.
  auto logo = UIImage::imageNamed("toptitle");
  ASSERT_TRUE(logo);
  EXPECT_EQ(title->fLabel()->image(), logo);
  const CGRect logoFrame = title->fLabel()->frame();
  EXPECT_EQ(logoFrame.origin.x, 0);
  EXPECT_EQ(logoFrame.size, logo->size());
  // The logo is centred on 22, half the 44-point height, while the second label's centre sits one
  // point lower, at 23.
  EXPECT_DOUBLE_EQ(CGRectGetMidY(logoFrame), 22);
  const CGRect labelFrame = title->sLabel()->frame();
  // The second label starts 10 points after the logo's right edge, so its x depends on the logo
  // image's own width.
  EXPECT_EQ(labelFrame.origin.x, CGRectGetMaxX(logoFrame) + 10);
  EXPECT_DOUBLE_EQ(CGRectGetMidY(labelFrame), 23);
  EXPECT_GT(labelFrame.size.width, 0);
  EXPECT_EQ(title->sLabel()->text(), "直播");
  EXPECT_TRUE(UIColorEqual(title->sLabel()->textColor(), UIColorRGB255(252, 134, 26)));
  EXPECT_EQ(title->sLabel()->font()->pointSize(), 16);
}

TEST_F(SmallViewsTest, CaptionOverAPicture) {
  auto caption = std::make_shared<VQLabelOnImage>(CGRectMake(0, 0, 200, 30));
  caption->setText("标题");
  caption->setTextColor(UIColor::redColor());
  // The label is shifted 8 to the right but keeps the view's full 200 by 30 size, so it reaches 8
  // points past the right edge.
  EXPECT_EQ(caption->infoLabel()->frame(), CGRectMake(8, 0, 200, 30));
  EXPECT_EQ(caption->infoLabel()->text(), "标题");
  EXPECT_TRUE(UIColorEqual(caption->infoLabel()->textColor(), UIColor::redColor()));
  EXPECT_EQ(caption->infoLabel()->font()->pointSize(), 16.5);
  EXPECT_EQ(caption->infoLabel()->baselineAdjustment(), UIBaselineAdjustmentAlignCenters);
}

TEST_F(SmallViewsTest, PlaceholderShowsWhileTheTextIsEmpty) {
  auto controller = std::make_shared<UIViewController>();
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
  window->setRootViewController(controller);
  // The text view is placed in a key, visible window under a root controller before the
  // placeholder is set and before any typing through the driver.
  window->makeKeyAndVisible();
  auto textView = std::make_shared<RUVKTextView>(CGRectMake(10, 100, 300, 120));
  controller->view()->addSubview(textView);
  textView->setFont(UIFont::systemFontOfSize(15));
  textView->setPlaceholder("说点什么");
  const auto& label = textView->placeholderLabel();
  EXPECT_EQ(label->superview(), textView);
  // The placeholder sits 5 points right of the text container inset's left edge, level with its
  // top inset, and takes the font set earlier.
  EXPECT_EQ(label->frame().origin,
            CGPointMake(textView->textContainerInset().left + 5, textView->textContainerInset().top));
  EXPECT_GT(label->frame().size.height, 0);
  EXPECT_EQ(label->font()->pointSize(), 15);

  // The placeholder is shown by being a subview. Non-empty text removes it from the text view, and
  // empty text puts it back.
  textView->setText("已有");
  EXPECT_FALSE(label->superview());
  textView->setText("");
  EXPECT_EQ(label->superview(), textView);

  // Typing through the driver and deleting backward must toggle the placeholder the same way
  // setText does.
  UITestDriver driver;
  ASSERT_TRUE(driver.typeText(textView, "a"));
  EXPECT_EQ(textView->text(), "a");
  EXPECT_FALSE(label->superview());
  ASSERT_TRUE(textView->deleteBackward());
  EXPECT_EQ(label->superview(), textView);
}

TEST_F(SmallViewsTest, CircularPicture) {
  struct Case {
    const char* name;
    std::shared_ptr<FMPAImageView> view;
    std::shared_ptr<UIColor> stroke;
  };
  // A view built without a colour is expected to stroke white; the second constructor's colour
  // becomes the stroke.
  const Case cases[] = {
      {"plain", std::make_shared<FMPAImageView>(CGRectMake(0, 0, 80, 80)), UIColor::whiteColor()},
      {"coloured", std::make_shared<FMPAImageView>(CGRectMake(0, 0, 80, 80), UIColor::redColor()), UIColor::redColor()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An 80 by 80 view with a radius of 40, half its side, and masking on is clipped to a circle.
    EXPECT_EQ(c.view->layer()->cornerRadius(), 40);
    EXPECT_TRUE(c.view->layer()->masksToBounds());
    ASSERT_TRUE(c.view->backgroundLayer());
    EXPECT_TRUE(UIColorEqual(c.view->backgroundLayer()->strokeColor(), c.stroke));
    // The ring is 3 points wide and has no fill colour, so only the outline would be drawn.
    EXPECT_EQ(c.view->backgroundLayer()->lineWidth(), 3);
    EXPECT_FALSE(c.view->backgroundLayer()->fillColor());
    EXPECT_TRUE(c.view->layer()->sublayers().empty());  // built, not shown
  }
}

TEST_F(SmallViewsTest, MessageBannerRunsItsTicker) {
  auto banner = std::make_shared<GCMsgView>(CGRectMake(0, 0, 320, 30));
  EXPECT_TRUE(UIColorEqual(banner->backgroundColor(), UIColorRGB255(163, 117, 64)));
  // The icon fills the left 85 points at full height and scales its image to fit without
  // distortion.
  EXPECT_EQ(banner->iconView()->frame(), CGRectMake(0, 0, 85, 30));
  EXPECT_EQ(banner->iconView()->contentMode(), UIViewContentModeScaleAspectFit);
  const auto& ticker = banner->tickerView();
  // The ticker starts 4 points after the icon, at 89, and is 320 − 85 − 8 = 227 wide, so it ends
  // at 316 and leaves 4 points on the right.
  EXPECT_EQ(ticker->frame(), CGRectMake(89, 0, 320 - 85 - 8, 30));
  EXPECT_EQ(ticker->direction(), TickerDirectionLeftToRight);
  EXPECT_EQ(ticker->scrollSpeed(), 50);
  EXPECT_EQ(banner->subviews().front(), ticker);  // behind the icon
  // Strings are given to the ticker before goScrool is called, and only then is the ticker
  // expected to be running.
  ticker->setTickerStrings({"通知"});
  banner->goScrool();
  EXPECT_TRUE(ticker->isRunning());
}

}  // namespace
