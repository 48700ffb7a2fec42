/*
 * Runs the shared kHomeCellCases table through one reused small home row. For each case it checks
 * the title, its grey colour once read, the video mask, the video tag picture and the placeholder.
 * It then checks the row's fixed mask opacity, its 80x50 size and the two-line title. A second
 * test gives an item a picture URL on the test portal and checks that the placeholder shows while
 * the picture is requested.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "VQMainViewControllerTest.h"
#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/VQImageObj.h"
#include "shell/MainPageSmallCell.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

class MainPageSmallCellTest : public HomePageTest {
 protected:
  void SetUp() override {
    HomePageTest::SetUp();
    launch();
  }
};

TEST_F(MainPageSmallCellTest, StateTableOnOneReusedCell) {
  auto cell = std::make_shared<MainPageSmallCell>(UITableViewCellStyleDefault, "mainsmallcell");
  int n = 0;
  for (const auto& c : kHomeCellCases) {
    SCOPED_TRACE(c.name);
    const std::string id = "s" + std::to_string(++n);
    if (c.markedInDatabase) {
      ASSERT_TRUE(insertReadMark(id));
    }
    // Counting queries around a first setObj, then setting a fresh object for the same id, keeps
    // the query count apart from the state checks that follow.
    EXPECT_EQ(queriesDuring([&] { cell->setObj(item(id, c.video, c.readInMemory)); }), c.queries);

    auto obj = item(id, c.video, c.readInMemory);
    cell->setObj(obj);
    EXPECT_EQ(cell->nameLabel()->text(), "标题" + id);
    EXPECT_EQ(obj->isRead, c.greyTitle);
    EXPECT_TRUE(
        UIColorEqual(cell->nameLabel()->textColor(), c.greyTitle ? UIColor::lightGrayColor() : UIColor::blackColor()));
    EXPECT_EQ(cell->maskLayer()->superlayer() == cell->imgView()->layer().get(), c.video);
    auto tag = cell->tagView()->image();
    // A missing or unnamed tag picture counts as no tag, which is what a row without video must
    // show.
    EXPECT_EQ(tag ? tag->name().value_or("") : "", c.video ? "video_type.png" : "");
    // No picture URL: the placeholder.
    ASSERT_TRUE(cell->imgView()->image());
    EXPECT_EQ(cell->imgView()->image()->name(), "defaultimg");
  }
  // These checks come after the loop because they hold whichever case the cell was last set with.
  EXPECT_DOUBLE_EQ(cell->maskLayer()->opacity(), 0.85);
  EXPECT_EQ(cell->maskLayer()->frame(), CGRectMake(0, 0, 80, 50));
  EXPECT_EQ(cell->nameLabel()->numberOfLines(), 2);
}

TEST_F(MainPageSmallCellTest, PictureIsLoadedBehindThePlaceholder) {
  TestPortal::Reply reply;
  reply.contentType = "image/png";
  // The portal answers the picture's path with a PNG content type, so the cell's download reaches
  // it and is counted by requestCount.
  portal.reply("/pic/a.png", reply);
  auto cell = std::make_shared<MainPageSmallCell>(UITableViewCellStyleDefault, "mainsmallcell");
  auto obj = item("p1", false, false);
  obj->picURL = NSURL::URLWithString(portal.url("/pic/a.png"));
  cell->setObj(obj);
  // setObj leaves the placeholder in place while the download runs; the test waits only for the
  // request to reach the portal, not for the picture to replace the placeholder.
  ASSERT_TRUE(cell->imgView()->image());
  EXPECT_EQ(cell->imgView()->image()->name(), "defaultimg");
  EXPECT_TRUE(waitFor([&] { return portal.requestCount("/pic/a.png") > 0; }));
}

}  // namespace
