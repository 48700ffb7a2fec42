/*
 * Tests the grid of sub-columns: two tiles per row, each holding a picture, a bold name and a "栏目"
 * mark, for the columns getsublmbyid.php returns for lmid 42. A failed reload keeps the old tiles,
 * covers them with a refresh button and blocks taps on them. Tapping that button loads the list
 * again. Tapping a tile pushes a news list titled with the column's name, which asks xwlist.php
 * for that column's id.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NewsScreenTest.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/GridView.h"
#include "news/NQLMGridViewController.h"
#include "news/VQNewsListViewController.h"
#include "portal/RUVKModel.h"
#include "portal/UIColor+QELA.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

// Column 44 has no logo, so its tile falls back to the "defaultimg" placeholder.
constexpr const char* kLMGridReply = R"({"status":1,"list":[
    {"id":"43","name":"新闻联播","logo":"http://127.0.0.1:1/lm43.png"},
    {"id":"44","name":"兰维故事"},
    {"id":"45","name":"美食地图","logo":"http://127.0.0.1:1/lm45.png"}]})";

class NQLMGridViewControllerTest : public NewsScreenTest {
 protected:
  // requests is the total number of getsublmbyid.php calls to wait for, counted over the whole
  // test, not only the new ones. This is why later loads wait for 2 and then 3.
  std::shared_ptr<NQLMGridViewController> openGrid(std::size_t requests = 1) {
    auto grid = std::dynamic_pointer_cast<NQLMGridViewController>(openScreen("NQLMGridViewController", {}));
    if (!grid) return nullptr;
    waitForGrid(requests);
    return grid;
  }
  void waitForGrid(std::size_t requests) {
    EXPECT_TRUE(portal.waitForRequests(apiPath("getsublmbyid.php"), requests));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.runUntilIdle();
  }
};

TEST_F(NQLMGridViewControllerTest, TilesOfTwoARowWithLogoNameAndMark) {
  portal.replyJSON(apiPath("getsublmbyid.php"), kLMGridReply);
  auto grid = openGrid();
  ASSERT_TRUE(grid);
  EXPECT_EQ(portal.lastRequest(apiPath("getsublmbyid.php"))->query,
            (std::map<std::string, std::string>{{"lmid", "42"}}));
  auto view = grid->gridView();
  // Each tile is 145 × 111.5625. Inside it, the picture spans 137 × 83.0625 from (5, 5). The name
  // and the mark both start at y = 5 + 83.0625 = 88.0625: the name from x = 7, the mark from x =
  // 95.
  EXPECT_EQ(grid->sizeForItemsInGridView(view), CGSizeMake(145, 111.5625));
  EXPECT_EQ(view->numberOfColumns(), 2);

  for (long index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    auto cell = view->cellForItemAtIndex(index);
    ASSERT_TRUE(cell);
    EXPECT_DOUBLE_EQ(cell->layer()->borderWidth(), 0.8);
    EXPECT_TRUE(UIColorEqual(cell->layer()->borderColor(), UIColor_QELA::mainColor()));
    const auto views = cell->contentView()->subviews();
    ASSERT_EQ(views.size(), 3u);
    auto picture = std::dynamic_pointer_cast<UIImageView>(views[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame(), CGRectMake(5, 5, 137, 83.0625));
    EXPECT_EQ(picture->contentMode(), UIViewContentModeScaleToFill);
    auto name = std::dynamic_pointer_cast<UILabel>(views[1]);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->frame(), CGRectMake(7, 88.0625, 145, 24));
    EXPECT_TRUE(name->font()->isBold());
    auto mark = std::dynamic_pointer_cast<UILabel>(views[2]);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->text(), "栏目");
    EXPECT_EQ(mark->frame(), CGRectMake(95, 88.0625, 45, 24));
  }
  // No logo: the placeholder.
  auto plain = std::dynamic_pointer_cast<UIImageView>(view->cellForItemAtIndex(1)->contentView()->subviews()[0]);
  ASSERT_TRUE(plain->image());
  EXPECT_EQ(plain->image()->name(), "defaultimg");

  // Reloads hand the tiles out again; none keeps the views of an earlier item.
  for (int i = 0; i < 3; ++i) {
    view->reloadData();
    view->layoutSubviews();
  }
  for (long index = 0; index < 3; ++index) {
    auto cell = view->cellForItemAtIndex(index);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contentView()->subviews().size(), 3u) << index;
  }
  EXPECT_TRUE(driver.findViewWithText("兰维故事"));
}

TEST_F(NQLMGridViewControllerTest, AnIndexWithoutARecordIsAnEmptyTileThatOpensNothing) {
  portal.replyJSON(apiPath("getsublmbyid.php"), kLMGridReply);
  auto grid = openGrid();
  ASSERT_TRUE(grid);
  // Index 7 is past the three records. The grid returns a cell with no subviews, and tapping it
  // pushes nothing.
  auto cell = grid->gridView_cellForItemAtIndex(grid->gridView(), 7);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->contentView()->subviews().empty());
  grid->gridView_didTapOnItemAtIndex(grid->gridView(), 7);
  driver.runUntilIdle();
  EXPECT_EQ(topController(), grid);
}

TEST_F(NQLMGridViewControllerTest, AFailureCoversTheGridAndItsTapLoadsAgain) {
  portal.replyJSON(apiPath("getsublmbyid.php"), kLMGridReply);
  auto grid = openGrid();
  ASSERT_TRUE(grid);
  portal.replyStatus(apiPath("getsublmbyid.php"), 500);
  grid->freshList();
  waitForGrid(2);
  EXPECT_FALSE(grid->refreshBtn()->isHidden());
  EXPECT_TRUE(driver.findViewWithText("新闻联播"));  // the grid keeps what it showed
  // The old tile's text is still found, but a tap on it fails because the refresh button covers
  // the grid.
  EXPECT_FALSE(driver.tapText("新闻联播"));          // under the image

  // A successful reply after the refresh tap hides the button and replaces the tiles: the new
  // column appears and the old one is gone.
  portal.replyJSON(apiPath("getsublmbyid.php"), R"({"status":1,"list":[{"id":"46","name":"健康课堂"}]})");
  ASSERT_TRUE(driver.tap(grid->refreshBtn()));
  waitForGrid(3);
  EXPECT_TRUE(grid->refreshBtn()->isHidden());
  EXPECT_TRUE(driver.findViewWithText("健康课堂"));
  EXPECT_FALSE(driver.findViewWithText("新闻联播"));
}

TEST_F(NQLMGridViewControllerTest, ATapPushesTheSubColumnsListUnderItsName) {
  portal.replyJSON(apiPath("getsublmbyid.php"), kLMGridReply);
  portal.replyJSON(apiPath("xwlist.php"), newsReply({"11"}));
  auto grid = openGrid();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(driver.tapText("兰维故事"));
  driver.runUntilIdle();
  auto list = std::dynamic_pointer_cast<VQNewsListViewController>(topController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "兰维故事");
  ASSERT_TRUE(portal.waitForRequests(apiPath("xwlist.php")));
  EXPECT_EQ(portal.lastRequest(apiPath("xwlist.php"))->query.at("lmid"), "44");
  // The pushed list asks for lmid 44 with an nType of 0.
  EXPECT_EQ(list->nType(), 0);
}

}  // namespace
