/*
 * Tests for the favourites screen, a pager of `VQCollectionViewController` lists filled from the
 * `t_collection` table, one list per favourite type. `SetUp` stores six fixture rows, so every
 * test starts with three news rows, two video rows and one row of type 4. The tests drive the
 * screen through the test driver (taps, swipes, clock advances) and check the lists, their cells,
 * the bar button title, the toasts and the stored row count. Some tests add rows with
 * `storeFavourite` before `openFavourites`, since the lists are read when their pages are made.
 */
#include "news/VQPagedCollectionViewConroller.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NewsScreenTest.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "graphics/UIImage.h"
#include "framework/CustomBarItem.h"
#include "kits/DatabaseQueue.h"
#include "kits/ProgressHUD.h"
#include "news/GWebViewController.h"
#include "news/VQCollectCell.h"
#include "news/VQCollectionViewController.h"
#include "portal/FCUtil.h"
#include "portal/RUVKModel.h"
#include "portal/VQActiveVoeteObj.h"
#include "portal/VQCollectObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIImageView.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"

namespace {

// One row of `t_collection`; `time` is stored as text and shown unchanged in the cell.
struct FavouriteFixtureRow {
  const char* id;
  int type;
  const char* name;
  const char* picurl;  // "" for none
  const char* time;
};

// Favourites of types 0, 1 and 4, stored out of order.
const FavouriteFixtureRow kFavouriteFixtureRows[] = {
    {"11", 0, "旧新闻", "http://127.0.0.1:1/pic/11.png", "2026-01-02 09:00:00"},
    {"12", 0, "新新闻", "", "2026-03-04 21:30:00"},
    {"13", 0, "中间新闻", "http://127.0.0.1:1/pic/13.png", "2026-02-01 13:05:09"},
    {"21", 1, "视频一", "http://127.0.0.1:1/pic/21.png", "2026-01-05 08:00:00"},
    {"22", 1, "视频二", "", "2026-02-05 20:00:00"},
    {"41", 4, "栏目收藏", "http://127.0.0.1:1/pic/41.png", "2026-05-05 10:00:00"},
};

class VQPagedCollectionViewConrollerTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    NewsScreenTest::SetUp();
    // The fixture rows are stored before any screen opens, so each list sees all of them when it
    // loads.
    for (const auto& row : kFavouriteFixtureRows) storeFavourite(row);
  }
  void storeFavourite(const FavouriteFixtureRow& row) {
    // `ASSERT_TRUE` inside the lambda only ends the lambda, not the test; a failed insert is still
    // reported as a failure.
    app->dbqueue()->inDatabase([&](Database& db) {
      ASSERT_TRUE(
          db.executeUpdate("INSERT INTO t_collection(itemid,itemtype,itemname,picurl,collecttime) VALUES(?,?,?,?,?)",
                           {std::string(row.id), static_cast<long long>(row.type), std::string(row.name),
                            std::string(row.picurl), std::string(row.time)}));
    });
  }
  // Returns -1 when the count query yields no row, so a broken table never matches an expected
  // count.
  long storedFavourites() {
    long count = -1;
    app->dbqueue()->inDatabase([&](Database& db) {
      auto rs = db.executeQuery("SELECT count(*) AS count FROM t_collection");
      if (rs && rs->next()) count = rs->longLongIntForColumn("count");
    });
    return count;
  }
  // Runs pending work, advances the clock 1 second so animations and delayed work finish, then
  // runs the work that released.
  void finish() {
    driver.runUntilIdle();
    driver.advance(1);
    driver.runUntilIdle();
  }
  // Keeps the screen in `screen`, which `page`, `barButtonTitle` and `swipeToNextPage` read; these
  // must not be called before this.
  std::shared_ptr<VQPagedCollectionViewConroller> openFavourites() {
    screen = std::make_shared<VQPagedCollectionViewConroller>();
    navigation()->pushViewController_animated(screen, true);
    finish();
    return screen;
  }
  // Looks the page up in the pager's map of live controllers, and returns null when no page has
  // been made for that index.
  std::shared_ptr<VQCollectionViewController> page(std::uint64_t index) {
    auto it = screen->pageViewController()->indexForControllers().find(index);
    return it == screen->pageViewController()->indexForControllers().end()
               ? nullptr
               : std::dynamic_pointer_cast<VQCollectionViewController>(it->second);
  }
  std::vector<std::string> rowNames(const std::shared_ptr<VQCollectionViewController>& list) {
    std::vector<std::string> names;
    if (list->data()) {
      // A record without a name counts as an empty string.
      for (const auto& record : *list->data()) names.push_back(record->name.value_or(""));
    }
    return names;
  }
  std::shared_ptr<VQCollectCell> favouriteRow(const std::shared_ptr<VQCollectionViewController>& list, long row) {
    return std::dynamic_pointer_cast<VQCollectCell>(
        list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0)));
  }
  // Gives "" when there is no right bar item, so a missing button never matches "编辑" or "完成".
  std::string barButtonTitle() {
    auto item = screen->navigationItem()->rightBarButtonItem();
    return item ? item->title().value_or("") : "";
  }
  // A toast counts as showing when its main or details text matches.
  static bool favouriteToastShows(const std::string& text) {
    for (const auto& hud : ProgressHUD::visibleHUDs()) {
      if (hud->labelText() == text || hud->detailsLabelText() == text) return true;
    }
    return false;
  }
  // Swipes the pager one page to the left, as a finger would.
  void swipeToNextPage() {
    // A 200-point drag to the left is enough to turn one page.
    ASSERT_TRUE(driver.swipe(screen->pageViewController()->scrollView(), {-200, 0}));
    finish();
  }

  std::shared_ptr<VQPagedCollectionViewConroller> screen;
};

// Within each list, rows are ordered by stored time, newest first: 12, 13, 11 for news and 22, 21
// for videos.
TEST_F(VQPagedCollectionViewConrollerTest, EachTabListsItsTypeNewestFirstWithTheTimeAsStored) {
  openFavourites();
  EXPECT_EQ(screen->title(), "我的收藏");
  EXPECT_EQ(barButtonTitle(), "编辑");
  auto news = page(0);
  ASSERT_TRUE(news);
  EXPECT_EQ(news->type(), 0);
  EXPECT_EQ(rowNames(news), (std::vector<std::string>{"新新闻", "中间新闻", "旧新闻"}));
  EXPECT_EQ(favouriteRow(news, 0)->timeLable()->text(), "2026-03-04 21:30:00");

  // Tapping the segment makes the second page, which did not exist before.
  ASSERT_TRUE(driver.tapText("视频"));
  finish();
  auto videos = page(1);
  ASSERT_TRUE(videos);
  EXPECT_EQ(rowNames(videos), (std::vector<std::string>{"视频二", "视频一"}));
  // The segment tap does not change `currentIndex`; only a swipe does, as
  // `EditAndDoneActOnTheVisibleListOnly` shows.
  EXPECT_EQ(screen->currentIndex(), 0u) << "a segment tap tells the screen nothing";

  // Play mark and tag on the video rows only; "defaultimg" without a picture.
  for (long row = 0; row < 3; ++row) {
    auto cell = favouriteRow(news, row);
    ASSERT_TRUE(cell) << row;
    EXPECT_EQ(cell->maskLayer()->superlayer(), nullptr) << row;
    EXPECT_FALSE(cell->tagView()->image()) << row;
  }
  for (long row = 0; row < 2; ++row) {
    auto cell = favouriteRow(videos, row);
    ASSERT_TRUE(cell) << row;
    // A video cell hangs its mask layer on the image view's layer and shows the `video_type.png`
    // tag; news cells have neither.
    EXPECT_EQ(cell->maskLayer()->superlayer(), cell->imgView()->layer().get()) << row;
    ASSERT_TRUE(cell->tagView()->image());
    EXPECT_EQ(cell->tagView()->image()->name(), "video_type.png");
  }
  ASSERT_TRUE(favouriteRow(news, 0)->imgView()->image());
  // Row 0 is record 12, stored with an empty `picurl`, so its cell shows the "defaultimg" picture.
  EXPECT_EQ(favouriteRow(news, 0)->imgView()->image()->name(), "defaultimg");
}

// A cell reused for a news record loses the video mark, and a picture still loading for the old
// record does not land on it.
TEST_F(VQPagedCollectionViewConrollerTest, AReusedRowDropsTheVideoMarkAndItsPendingPicture) {
  TestPortal::Reply png;
  png.contentType = "image/png";
  png.body = UIImagePNGRepresentation(UIImage::imageNamed("defaultimaglarge"));
  portal.reply("/pic/old.png", png);
  // Holding the reply keeps the old picture's download pending until `release` below.
  portal.hold("/pic/old.png");
  auto cell = std::make_shared<VQCollectCell>(UITableViewCellStyleDefault, "VQCollectCell");
  auto video = std::make_shared<VQCollectObj>();
  video->mid = "1";
  video->type = 1;
  video->basepicurl = portal.url("/pic/old.png");
  cell->setCollectObj(video);
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/pic/old.png") > 0; }));

  auto news = std::make_shared<VQCollectObj>();
  news->mid = "2";
  news->name = "新闻";
  news->collecttime = "2026-01-01 00:00:00";
  // The cell is given the news record while the video's picture is still held.
  cell->setCollectObj(news);
  EXPECT_EQ(cell->maskLayer()->superlayer(), nullptr);
  EXPECT_FALSE(cell->tagView()->image());
  portal.release("/pic/old.png");
  ASSERT_TRUE(waitUntilIdle());
  driver.runUntilIdle();
  ASSERT_TRUE(cell->imgView()->image());
  // After the held picture is released, the image is still the placeholder, not the old video's
  // picture.
  EXPECT_EQ(cell->imgView()->image()->name(), "defaultimg");
  EXPECT_EQ(cell->nameLabel()->text(), "新闻");
  EXPECT_EQ(cell->tagView()->frame().size, CGSizeMake(40, 20));
}

// Deletes one row by left swipe and one through the editing control, and checks the table, the
// stored rows and the toast each time.
TEST_F(VQPagedCollectionViewConrollerTest, DeletingBySwipeAndByEditingControl) {
  openFavourites();
  auto news = page(0);
  ASSERT_TRUE(news);
  const long stored = storedFavourites();

  // A left swipe shows "删除"; its tap deletes the row from table and file.
  ASSERT_TRUE(driver.swipeText("中间新闻"));
  // The swiped row is "中间新闻", row 1 of section 0.
  EXPECT_EQ(news->tableView()->indexPathForDeleteConfirmation(), (NSIndexPath{0, 1}));
  ASSERT_TRUE(driver.tapText("删除"));
  driver.runUntilIdle();
  EXPECT_TRUE(favouriteToastShows("删除成功"));
  EXPECT_EQ(rowNames(news), (std::vector<std::string>{"新新闻", "旧新闻"}));
  EXPECT_EQ(news->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(storedFavourites(), stored - 1);
  ASSERT_FALSE(news->tableView()->rowUpdates().empty());
  const auto& update = news->tableView()->rowUpdates().back();
  EXPECT_EQ(update.kind, "delete");
  // Exactly the swiped row is removed, animated to the left.
  EXPECT_EQ(update.indexPaths, (std::vector<NSIndexPath>{{0, 1}}));
  EXPECT_EQ(update.animation, UITableViewRowAnimationLeft);
  // Moves the clock 3 seconds so the success toast is gone before the next step.
  driver.advance(3);

  // In editing: the control, then "删除"; the list stays in editing.
  ASSERT_TRUE(driver.tapText("编辑"));
  driver.runUntilIdle();
  EXPECT_TRUE(news->tableView()->isEditing());
  auto cell = favouriteRow(news, 0);
  ASSERT_TRUE(cell && cell->editingControl());
  // Tapping the editing control brings up the same "删除" button the swipe showed.
  ASSERT_TRUE(driver.tap(cell->editingControl()));
  ASSERT_TRUE(driver.tapText("删除"));
  driver.runUntilIdle();
  EXPECT_EQ(rowNames(news), (std::vector<std::string>{"旧新闻"}));
  EXPECT_EQ(storedFavourites(), stored - 2);
  // The list stays in editing after a delete there, and the bar keeps "完成".
  EXPECT_TRUE(news->tableView()->isEditing());
  EXPECT_EQ(barButtonTitle(), "完成");
}

// A delete the database refuses shows "删除失败" and keeps all three rows; a delete for a row past the
// end changes nothing stored and only reloads the table.
TEST_F(VQPagedCollectionViewConrollerTest, AFailedOrEmptyDeleteKeepsTheRows) {
  openFavourites();
  auto news = page(0);
  ASSERT_TRUE(news);
  // The trigger makes every DELETE on `t_collection` abort, so the screen's delete statement
  // fails.
  app->dbqueue()->inDatabase([&](Database& db) {
    ASSERT_TRUE(
        db.executeUpdate("CREATE TRIGGER refuse_delete BEFORE DELETE ON t_collection "
                         "BEGIN SELECT RAISE(ABORT, 'read only'); END"));
  });
  ASSERT_TRUE(news->tableView()->userDeleteRowAtIndexPath({0, 0}));
  driver.runUntilIdle();
  EXPECT_TRUE(favouriteToastShows("删除失败"));
  EXPECT_EQ(rowNames(news).size(), 3u);
  EXPECT_EQ(news->tableView()->numberOfRowsInSection(0), 3);
  driver.advance(3);
  driver.runUntilIdle();

  // A row past the list: no statement, no toast, the table shows the list again.
  app->dbqueue()->inDatabase([&](Database& db) { ASSERT_TRUE(db.executeUpdate("DROP TRIGGER refuse_delete")); });
  const long stored = storedFavourites();
  const auto reloads = news->tableView()->reloadCount();
  // Row 7 is beyond the three news rows.
  news->DisableCollectItem({0, 7});
  driver.runUntilIdle();
  EXPECT_FALSE(favouriteToastShows("删除成功"));
  EXPECT_EQ(storedFavourites(), stored);
  // A reload shows the table redrew the list even though nothing was deleted.
  EXPECT_GT(news->tableView()->reloadCount(), reloads);
  EXPECT_EQ(news->tableView()->numberOfRowsInSection(0), 3);
}

// Edit and Done only change the list on screen; turning the page ends that list's editing in
// different ways for a swipe and for a segment tap.
TEST_F(VQPagedCollectionViewConrollerTest, EditAndDoneActOnTheVisibleListOnly) {
  openFavourites();
  // Tapping both segments first makes both pages, so `page(0)` and `page(1)` are non-null below.
  ASSERT_TRUE(driver.tapText("视频"));
  finish();
  ASSERT_TRUE(driver.tapText("新闻"));
  finish();
  auto news = page(0), videos = page(1);
  ASSERT_TRUE(news && videos);

  ASSERT_TRUE(driver.tapText("编辑"));
  driver.runUntilIdle();
  EXPECT_TRUE(news->tableView()->isEditing());
  EXPECT_FALSE(videos->tableView()->isEditing());
  EXPECT_EQ(barButtonTitle(), "完成");

  // A swipe to the other tab ends the editing and shows Edit.
  swipeToNextPage();
  EXPECT_EQ(screen->currentIndex(), 1u);
  EXPECT_FALSE(news->tableView()->isEditing());
  EXPECT_EQ(barButtonTitle(), "编辑");

  // A segment tap while editing turns the page; Done stays, its tap only restores Edit.
  ASSERT_TRUE(driver.tapText("编辑"));
  driver.runUntilIdle();
  EXPECT_TRUE(videos->tableView()->isEditing());
  // After a segment tap the video list is no longer editing, but the button still reads "完成".
  ASSERT_TRUE(driver.tapText("新闻"));
  finish();
  EXPECT_FALSE(videos->tableView()->isEditing());
  EXPECT_EQ(barButtonTitle(), "完成");
  // Tapping "完成" here only changes the title back; neither list is editing.
  ASSERT_TRUE(driver.tapText("完成"));
  driver.runUntilIdle();
  EXPECT_EQ(barButtonTitle(), "编辑");
  EXPECT_FALSE(news->tableView()->isEditing());
  EXPECT_FALSE(videos->tableView()->isEditing());
}

// The `disableCollecitonItem` notification removes the record with the posted `mid` from whichever
// list holds it.
TEST_F(VQPagedCollectionViewConrollerTest, TheArticlePagesRemovalDropsTheRowInBothLists) {
  // Video row 23 is the newest video, so the video list starts as 23, 22, 21.
  storeFavourite({"23", 1, "同号视频", "", "2026-04-01 00:00:00"});
  openFavourites();
  ASSERT_TRUE(driver.tapText("视频"));
  finish();
  auto news = page(0), videos = page(1);
  ASSERT_TRUE(news && videos);
  auto removed = std::make_shared<RUVKModel>();
  removed->mid = "12";
  NSNotificationCenter::defaultCenter().postNotificationName("disableCollecitonItem", removed);
  // Removing `mid` 12 changes only the news list; the video list keeps its three rows.
  EXPECT_EQ(rowNames(news), (std::vector<std::string>{"中间新闻", "旧新闻"}));
  EXPECT_EQ(rowNames(videos).size(), 3u);
  removed->mid = "23";
  NSNotificationCenter::defaultCenter().postNotificationName("disableCollecitonItem", removed);
  // Removing `mid` 23 leaves the two fixture videos in their newest-first order.
  EXPECT_EQ(rowNames(videos), (std::vector<std::string>{"视频二", "视频一"}));
  EXPECT_EQ(videos->tableView()->numberOfRowsInSection(0), 2);
}

// Tapping a row opens an article page with that row's record and the list's type, and clears the
// row selection.
TEST_F(VQPagedCollectionViewConrollerTest, ATapOpensTheArticlePageWithTheRecordAndTheListsType) {
  openFavourites();
  ASSERT_TRUE(driver.tapText("视频"));
  finish();
  ASSERT_TRUE(driver.tapText("视频一"));
  finish();
  auto article = std::dynamic_pointer_cast<GWebViewController>(topController());
  ASSERT_TRUE(article);
  auto videos = page(1);
  // "视频一" is row 1 because "视频二" is newer and sorts first.
  EXPECT_EQ(article->dataObj(), (*videos->data())[1]);
  EXPECT_EQ(article->collectionType(), 1);
  // The URL is built from the record's id, 21, on the play page path.
  EXPECT_EQ(article->URL()->absoluteString(), portal.rootURL() + "wap/showplay.php?aid=21");
  EXPECT_FALSE(videos->tableView()->indexPathForSelectedRow());
}

// A vote topic favourited on its vote page is its own favourite, beside an
// article of the same number, and reopens on the vote page; removing it there
// drops its row only.
TEST_F(VQPagedCollectionViewConrollerTest, AVoteTopicFavouriteReopensOnItsVotePage) {
  // A news favourite with the same id 9 as the vote topic, stored as its own row.
  storeFavourite({"9", 0, "九号新闻", "", "2026-01-01 00:00:00"});
  auto topic = std::make_shared<VQActiveVoeteObj>();
  topic->mid = "9";
  topic->name = "最美社区投票";
  auto votePage = std::make_shared<GWebViewController>();
  votePage->setDataObj(topic);
  votePage->setCollectionType(0);
  votePage->setURL(NSURL::URLWithString(FCUtil::activeVoteWebUrlStringWithID(std::string("9"))));
  navigation()->pushViewController_animated(votePage, true);
  finish();
  // The favourite button stays off although a news favourite with id 9 exists, because the topic
  // is a different favourite.
  EXPECT_FALSE(votePage->favorBtn()->isSelected()) << "the article of the same number is another favourite";
  ASSERT_TRUE(driver.tap(votePage->favorBtn()));
  EXPECT_TRUE(favouriteToastShows("收藏成功"));
  // Eight rows: the six fixture rows, "九号新闻", and the new vote topic.
  EXPECT_EQ(storedFavourites(), 8);
  ASSERT_TRUE(driver.goBack());
  finish();

  openFavourites();
  auto news = page(0);
  ASSERT_TRUE(news);
  auto names = rowNames(news);
  EXPECT_EQ(std::count(names.begin(), names.end(), "最美社区投票"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "九号新闻"), 1);
  // The vote topic reopens on its vote page URL, not the article URL used for "九号新闻" below.
  ASSERT_TRUE(driver.tapText("最美社区投票"));
  finish();
  auto reopened = std::dynamic_pointer_cast<GWebViewController>(topController());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->URL()->absoluteString(), portal.rootURL() + "wap/showplayatc.php?id=9");
  EXPECT_EQ(reopened->dataObj()->mid, "9");
  EXPECT_TRUE(reopened->favorBtn()->isSelected());

  ASSERT_TRUE(driver.tap(reopened->favorBtn()));
  EXPECT_TRUE(favouriteToastShows("取消收藏"));
  // Removing the favourite brings the count back to seven, and the favourites list under this page
  // already lacks the topic's row.
  EXPECT_EQ(storedFavourites(), 7);
  names = rowNames(news);
  EXPECT_EQ(std::count(names.begin(), names.end(), "最美社区投票"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "九号新闻"), 1) << "the article of the same number stays";
  ASSERT_TRUE(driver.tap(reopened->favorBtn()));
  EXPECT_TRUE(favouriteToastShows("收藏成功"));
  ASSERT_TRUE(driver.goBack());
  finish();
  // After favouriting the topic again, the article row with id 9 still opens on the article path.
  ASSERT_TRUE(driver.tapText("九号新闻"));
  finish();
  auto article = std::dynamic_pointer_cast<GWebViewController>(topController());
  ASSERT_TRUE(article);
  EXPECT_EQ(article->URL()->absoluteString(), portal.rootURL() + "wap/showplay.php?aid=9");
}

}  // namespace
