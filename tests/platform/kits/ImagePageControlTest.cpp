/*
 * Checks the image page control's dots: which image or tint each page gets, the row's size and its
 * centred place in the control, clamping of the current page, clearing at zero pages, and hiding
 * for a single page.
 */
#include <memory>

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImagePageControl.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"

namespace {

class ImagePageControlTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().resetForTesting(); }
  // The plain dot is smaller than the current one, so every slot takes the larger 10 × 8 size.
  std::shared_ptr<UIImage> dot = UIImage::imageWithSolidColor(UIColor::grayColor(), CGSizeMake(6, 6));
  std::shared_ptr<UIImage> current = UIImage::imageWithSolidColor(UIColor::whiteColor(), CGSizeMake(10, 8));
};

TEST_F(ImagePageControlTest, DotsUseTheirImagesAndSitCentred) {
  auto control = std::make_shared<ImagePageControl>(CGRectMake(0, 0, 200, 30));
  control->setDotImage(dot);
  control->setCurrentDotImage(current);
  control->setNumberOfPages(3);
  control->setCurrentPage(1);
  // Each dot as wide as the larger image, 8 points apart.
  EXPECT_EQ(control->sizeForNumberOfPages(3), CGSizeMake(3 * 10 + 2 * 8, 8));
  EXPECT_EQ(control->sizeForNumberOfPages(0), CGSizeZero);
  control->layoutIfNeeded();
  const auto& dots = control->dotViews();
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[0]->image(), dot);
  EXPECT_EQ(dots[1]->image(), current);
  EXPECT_EQ(dots[2]->image(), dot);
  // A 46-wide row in a 200-wide control starts at (200 − 46) / 2 = 77, and an 8-high dot in a
  // 30-high control sits at (30 − 8) / 2 = 11.
  EXPECT_EQ(dots[0]->frame(), CGRectMake((200 - 46) / 2.0, 11, 10, 8));
  // Each slot advances by 10 + 8 = 18, so the third dot starts two slots on, at 77 + 36.
  EXPECT_EQ(dots[2]->frame().origin.x, (200 - 46) / 2.0 + 36);

  control->setCurrentPage(7);  // clamped
  EXPECT_EQ(control->currentPage(), 2);
  EXPECT_EQ(control->dotViews()[2]->image(), current);
  control->setNumberOfPages(0);
  EXPECT_TRUE(control->dotViews().empty());
  EXPECT_TRUE(control->subviews().empty());
  EXPECT_EQ(control->currentPage(), 0);
}

TEST_F(ImagePageControlTest, RoundDotsInTheirTintsWithoutImages) {
  auto control = std::make_shared<ImagePageControl>(CGRectMake(0, 0, 100, 20));
  control->setDotColor(UIColor::blueColor());
  control->setCurrentDotColor(UIColor::redColor());
  control->setNumberOfPages(2);
  // With no images each dot is 8 points square, so two dots and one 8-point gap make 24 × 8. The
  // corner radius of 4 below is half that side, which makes the dots round.
  EXPECT_EQ(control->sizeForNumberOfPages(2), CGSizeMake(24, 8));
  EXPECT_TRUE(UIColorEqual(control->dotViews()[0]->backgroundColor(), UIColor::redColor()));
  EXPECT_TRUE(UIColorEqual(control->dotViews()[1]->backgroundColor(), UIColor::blueColor()));
  EXPECT_EQ(control->dotViews()[0]->layer()->cornerRadius(), 4);
}

TEST_F(ImagePageControlTest, HidesForASinglePageWhenAsked) {
  auto control = std::make_shared<ImagePageControl>(CGRectMake(0, 0, 100, 20));
  control->setNumberOfPages(1);
  EXPECT_FALSE(control->isHidden());
  control->setHidesForSinglePage(true);
  EXPECT_TRUE(control->isHidden());
}

}  // namespace
