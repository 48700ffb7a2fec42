/*
 * Tests the news row with three pictures: its layout at the height the table gives, how many
 * pictures it fills, reuse, and rendered pixels. servePicture registers a 64 by 36 PNG of one
 * solid colour with the test portal and returns its URL. imageCellOfHeight lays out a bare
 * 320-wide cell. waitForPictures keeps running the driver until exactly the requested number of
 * the three image views holds an image other than the "defaultimg" one.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NewsScreenTest.h"
#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "news/VQNewsImageCell.h"
#include "portal/UIImage+XB.h"
#include "portal/VQNewsObj.h"
#include "support/TestPixels.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/ViewRenderer.h"

namespace {

class VQNewsImageCellTest : public NewsScreenTest {
 protected:
  // Serves a plain picture of the colour at /pic/NAME.png; answers its URL.
  std::shared_ptr<NSURL> servePicture(const std::string& name, const std::shared_ptr<UIColor>& color) {
    // The picture is a real PNG, so it goes through the same image decoding as a served picture
    // would.
    TestPortal::Reply png;
    png.contentType = "image/png";
    png.body = UIImagePNGRepresentation(UIImage_XB::imageWithColor_size(color, CGSizeMake(64, 36)));
    portal.reply("/pic/" + name + ".png", png);
    return NSURL::URLWithString(portal.url("/pic/" + name + ".png"));
  }
  static std::shared_ptr<VQNewsObj> imageCellItem(const std::string& title, std::vector<std::shared_ptr<NSURL>> urls) {
    auto item = std::make_shared<VQNewsObj>();
    item->mid = "1";
    item->name = title;
    item->imgURLs = std::move(urls);
    return item;
  }
  static std::shared_ptr<VQNewsImageCell> imageCellOfHeight(double height) {
    auto cell = std::make_shared<VQNewsImageCell>(UITableViewCellStyleDefault, "VQNewsImageCell");
    // Width 320 matches the screen width, which the x positions and widths in the tests rely on.
    cell->setFrame(CGRectMake(0, 0, 320, height));
    cell->layoutIfNeeded();
    return cell;
  }
  static std::vector<std::shared_ptr<UIImageView>> pictures(const std::shared_ptr<VQNewsImageCell>& cell) {
    return {cell->imgView1(), cell->imgView2(), cell->imgView3()};
  }
  bool waitForPictures(const std::shared_ptr<VQNewsImageCell>& cell, std::size_t count) {
    return waitFor([&] {
      driver.runUntilIdle();
      std::size_t loaded = 0;
      for (const auto& picture : pictures(cell)) {
        // A picture still showing "defaultimg" is not counted, so only images that actually
        // arrived count.
        if (picture->image() && picture->image()->name() != "defaultimg") ++loaded;
      }
      // The count must match exactly, so an extra picture that landed also keeps the wait from
      // succeeding.
      return loaded == count;
    });
  }
};

TEST_F(VQNewsImageCellTest, ThreeEqualPicturesFillTheHeightTheTableGives) {
  for (const double height : {100.0, 150.0}) {
    SCOPED_TRACE(height);
    auto cell = imageCellOfHeight(height);
    // With no URLs the layout alone is checked, at both heights.
    cell->setObj(imageCellItem("三图新闻", {}));
    cell->layoutIfNeeded();
    const CGRect title = cell->nameLabel()->frame();
    EXPECT_EQ(title.origin.y, 8);
    EXPECT_EQ(title.origin.x, 8);
    // 304 is the 320 width less 8 on each side.
    EXPECT_EQ(title.size.width, 304);
    const double top = title.origin.y + title.size.height + 4;
    // Three slots 96 wide with gaps of 8: 8 + 96 + 8 = 112, 112 + 96 + 8 = 216, and 216 + 96 = 312
    // leaves the same 8 on the right.
    const double x[] = {8, 112, 216};
    const auto views = pictures(cell);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(views[k]->frame().origin.x, x[k]) << k;
      EXPECT_DOUBLE_EQ(views[k]->frame().size.width, 96) << k;
      EXPECT_DOUBLE_EQ(views[k]->frame().origin.y, top) << k;
      // The pictures stretch down to 8.5 above the bottom, which is an 8 margin plus the 0.5 line.
      // At height 100 that is 91.5 - top.
      EXPECT_DOUBLE_EQ(views[k]->frame().size.height, height - 8.5 - top) << k;
    }
    // The bottom line is a 0.5-high strip across the full width.
    EXPECT_EQ(cell->btLine()->frame(), CGRectMake(0, height - 0.5, 320, 0.5));
  }
}

TEST_F(VQNewsImageCellTest, OnePictureFillsOnlyTheFirst) {
  auto red = servePicture("red", UIColor::redColor());
  auto cell = imageCellOfHeight(120);
  cell->setObj(imageCellItem("一图新闻", {red}));
  ASSERT_TRUE(waitForPictures(cell, 1));
  EXPECT_EQ(cell->nameLabel()->text(), "一图新闻");
  EXPECT_TRUE(cell->imgView1()->image());
  // The unused slots hold no image at all, not even a placeholder.
  EXPECT_FALSE(cell->imgView2()->image());
  EXPECT_FALSE(cell->imgView3()->image());
}

TEST_F(VQNewsImageCellTest, AReusedRowNeverShowsThePictureOfItsOldItem) {
  auto red = servePicture("red", UIColor::redColor());
  auto green = servePicture("green", UIColor::greenColor());
  auto held = servePicture("held", UIColor::blueColor());
  auto next = servePicture("next", UIColor::blackColor());
  // The third picture is held, so its reply can arrive after the cell has moved on to another
  // item.
  portal.hold("/pic/held.png");

  auto cell = imageCellOfHeight(120);
  cell->setObj(imageCellItem("旧新闻", {red, green, held}));
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/pic/held.png") > 0; }));
  ASSERT_TRUE(waitForPictures(cell, 2));  // the first two arrived; the third is held

  cell->prepareForReuse();
  // prepareForReuse clears all three images at once, the two that arrived included.
  for (const auto& picture : pictures(cell)) EXPECT_FALSE(picture->image());
  cell->setObj(imageCellItem("新新闻", {next}));
  ASSERT_TRUE(waitForPictures(cell, 1));
  // The old item's held picture is released only after the new item is set, so its late reply must
  // not land anywhere.
  portal.release("/pic/held.png");
  ASSERT_TRUE(waitUntilIdle());
  driver.runUntilIdle();

  ASSERT_TRUE(cell->imgView1()->image());
  // Black is the new item's picture; the old item had none in black, so the pixel shows whose
  // picture landed.
  EXPECT_EQ(ViewRenderer::renderView(cell->imgView1())->pixelAt(10, 10), kBlack);  // the new item's picture
  EXPECT_FALSE(cell->imgView2()->image());
  EXPECT_FALSE(cell->imgView3()->image());  // the held picture of the old item never lands
}

TEST_F(VQNewsImageCellTest, RowsRenderWithTheirPicturesSideBySide) {
  auto red = servePicture("r", UIColorRGB255(214, 88, 60));
  auto green = servePicture("g", UIColorRGB255(72, 160, 110));
  auto blue = servePicture("b", UIColorRGB255(60, 120, 200));
  // A white 320 by 250 column holds two 125-high rows, so any empty slot renders white.
  auto column = std::make_shared<UIView>(CGRectMake(0, 0, 320, 250));
  column->setBackgroundColor(UIColor::whiteColor());
  auto three = imageCellOfHeight(125);
  three->setObj(imageCellItem("兰维湿地公园秋色正浓", {red, green, blue}));
  auto one = imageCellOfHeight(125);
  one->setFrame(CGRectMake(0, 125, 320, 125));
  one->setObj(imageCellItem("古城墙灯会本周六开幕", {green}));
  column->addSubview(three);
  column->addSubview(one);
  ASSERT_TRUE(waitForPictures(three, 3));
  ASSERT_TRUE(waitForPictures(one, 1));
  column->layoutIfNeeded();

  // In the test's own sandbox: a fixed name in /tmp may belong to another user.
  const std::string path = sandboxRoot + "/VQNewsImageCell.png";
  ASSERT_TRUE(ViewRenderer::writePNG(column, path)) << path;
  auto image = ViewRenderer::renderView(column);
  // Centres of the three pictures of the first row, then of the second row's.
  const double y = (three->imgView1()->frame().origin.y + three->imgView1()->frame().size.height / 2);
  // The x values are slot centres, 8 + 48, 112 + 48 and 216 + 48. The hex values are the served
  // colours as ARGB, e.g. 214, 88, 60 as d6, 58, 3c.
  EXPECT_EQ(image->pixelAt(56, static_cast<int>(y)), 0xffd6583cu);
  EXPECT_EQ(image->pixelAt(160, static_cast<int>(y)), 0xff48a06eu);
  EXPECT_EQ(image->pixelAt(264, static_cast<int>(y)), 0xff3c78c8u);
  EXPECT_EQ(image->pixelAt(56, static_cast<int>(125 + y)), 0xff48a06eu);
  // The second row has one picture, so its middle slot shows the column's white.
  EXPECT_EQ(image->pixelAt(160, static_cast<int>(125 + y)), kWhite);
}

}  // namespace
