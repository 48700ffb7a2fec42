/*
 * Drives one reused large home row through every case of the shared kHomeCellCases table. For each
 * case it checks the database queries that setObj makes, the title text and its colour, the read
 * flag, whether the video mask is attached, and the placeholder picture. The fixture launches the
 * app in SetUp, so the home page's database is ready before the cases run.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "VQMainViewControllerTest.h"
#include "framework/VQLabelOnImage.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/VQImageObj.h"
#include "shell/MainPageLargeCell.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

namespace {

class MainPageLargeCellTest : public HomePageTest {
 protected:
  void SetUp() override {
    HomePageTest::SetUp();
    launch();
  }
};

TEST_F(MainPageLargeCellTest, StateTableOnOneReusedCell) {
  auto cell = std::make_shared<MainPageLargeCell>(UITableViewCellStyleDefault, "mainlargecell");
  // The picture is the screen width less 2 points on each side, at 16:9. On a 320-wide screen the
  // width is 316 and the height 177.75, and the name label is the 30-point strip at its bottom.
  const double width = UIScreen::mainScreen()->bounds().size.width - 4;
  EXPECT_EQ(cell->imgView()->frame(), CGRectMake(2, 0, width, width * 9 / 16));
  EXPECT_EQ(cell->nameLabel()->frame(), CGRectMake(2, width * 9 / 16 - 30, width, 30));
  int n = 0;
  for (const auto& c : kHomeCellCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh id (l1, l2, ...), so a read mark inserted for one case cannot turn
    // another case's title grey.
    const std::string id = "l" + std::to_string(++n);
    if (c.markedInDatabase) {
      ASSERT_TRUE(insertReadMark(id));
    }
    // The first setObj is only measured for queries; a second object with the same id is then set
    // and its state inspected.
    EXPECT_EQ(queriesDuring([&] { cell->setObj(item(id, c.video, c.readInMemory)); }), c.queries);

    auto obj = item(id, c.video, c.readInMemory);
    cell->setObj(obj);
    EXPECT_EQ(cell->nameLabel()->infoLabel()->text(), "标题" + id);
    EXPECT_EQ(obj->isRead, c.greyTitle);
    EXPECT_TRUE(UIColorEqual(cell->nameLabel()->infoLabel()->textColor(),
                             c.greyTitle ? UIColor::lightGrayColor() : UIColor::whiteColor()));
    EXPECT_EQ(cell->maskLayer()->superlayer() == cell->imgView()->layer().get(), c.video);
    if (c.video) {
      // The mask is centred on the picture: half the width across, and half of 9/16 of the width
      // (width*9/32) down.
      EXPECT_EQ(cell->maskLayer()->position(), CGPointMake(width / 2, width * 9 / 32));
    }
    ASSERT_TRUE(cell->imgView()->image());
    EXPECT_EQ(cell->imgView()->image()->name(), "defaultimaglarge");
  }
}

}  // namespace
