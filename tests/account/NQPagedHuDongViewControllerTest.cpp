/*
 * Drives NQPagedHuDongViewController through a test portal that serves the category list from
 * baoliaolm.php and empty replies for the pages' own lists, then checks the segment bar, the pager
 * and the pages they lead to. Each test sets the category reply first, then openTab pushes a fresh
 * tab and waits three times: for the category request, for every progress HUD to go, and for the
 * driver to be idle, so the assertions see a laid-out screen. Tests that loop over cases pop to
 * the root and drop the tab after each case, so the next openTab builds a new one.
 */
#include "account/NQPagedHuDongViewController.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountScreenTest.h"
#include "ScopedScreenSize.h"
#include "account/VQHuDongListViewController.h"
#include "account/VQSubjectVoteListViewController.h"
#include "broadcast/LiveWebViewPlayerViewController.h"
#include "foundation/NSURL.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "portal/RUVKModel.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

// A category reply: (id, name) pairs in order.
std::string huDongTabCategories(const std::vector<std::pair<std::string, std::string>>& categories) {
  // Builds {"status":1,"list":[{"id":…,"name":…},…]} with the pairs in the given order, which is
  // the order the bar is expected to show them in.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [id, name] : categories) list.push_back({{"id", id}, {"name", name}});
  return nlohmann::json{{"status", 1}, {"list", list}}.dump();
}

// Width of a title in the 14-point system font; the slot test adds 20 to it to predict each slot
// once there are five or more categories.
double huDongTabTitleWidth(const std::string& title) {
  return TextMeasure::sizeOfText(title, UIFont::systemFontOfSize(14)).width;
}

class NQPagedHuDongViewControllerTest : public AccountScreenTest {
 protected:
  // baoliao.php and waptplist.php answer status 0 with an empty list and waptpimg.php answers
  // status 1 with an empty list, so whichever page a tap opens gets a reply with no content.
  void SetUp() override {
    AccountScreenTest::SetUp();
    // The pages' own lists answer empty.
    portal.replyJSON(apiPath("baoliao.php"), R"({"status":0,"list":[]})");
    portal.replyJSON(apiPath("waptplist.php"), R"({"status":0,"list":[]})");
    portal.replyJSON(apiPath("waptpimg.php"), R"({"status":1,"list":[]})");
  }
  void TearDown() override {
    // Drops the fixture's reference to the tab before the base class tears the screen down, so the
    // tab is not kept alive past it.
    tab.reset();
    AccountScreenTest::TearDown();
  }

  // The tab pushed on the root navigation controller, after its category reply.
  void openTab() {
    tab = std::make_shared<NQPagedHuDongViewController>();
    push(tab);
    waitForCategoryReplies(1);
  }
  void waitForCategoryReplies(std::size_t count) {
    // count is how many baoliaolm.php requests must have reached the portal; the failure test
    // passes 3 after the first load and two retries.
    ASSERT_TRUE(portal.waitForRequests(apiPath("baoliaolm.php"), count));
    ASSERT_TRUE(waitFor([&] { return ProgressHUD::visibleHUDs().empty(); }));
    // Runs the driver until idle so the work done on the reply, such as layout, has finished
    // before anything is checked.
    driver.runUntilIdle();
  }
  // The page the pager shows now, or null when it has none, as after a failed or empty category
  // list.
  std::shared_ptr<UIViewController> visiblePage() { return tab->pageViewController()->visibleController(); }
  // The forum page's address, or "" when the visible page is not the forum.
  std::string forumAddressShown() {
    auto forum = std::dynamic_pointer_cast<LiveWebViewPlayerViewController>(visiblePage());
    // A visible page that is not the forum, and a forum with no URL yet, both give "".
    return forum && forum->URL() ? forum->URL()->absoluteString() : "";
  }
  void tapSegment(const std::string& title) {
    // Taps only once no HUD is shown; the title is streamed into the failure message so a missing
    // segment names itself.
    ASSERT_TRUE(waitFor([&] { return ProgressHUD::visibleHUDs().empty(); }));
    ASSERT_TRUE(driver.tapText(title)) << title;
    driver.runUntilIdle();
  }

  std::shared_ptr<NQPagedHuDongViewController> tab;
};

TEST_F(NQPagedHuDongViewControllerTest, BarPagerAndImageAreLaidOut) {
  // A 320 × 568 screen at scale 2; the expected frames below are in points.
  ScopedScreenSize screen(CGSizeMake(320, 568), 2);
  portal.replyJSON(apiPath("baoliaolm.php"), huDongTabCategories({{"71", "爆料"}}));
  openTab();
  // The category request is sent with no query string at all.
  EXPECT_EQ(portal.lastRequest(apiPath("baoliaolm.php"))->queryString, "");
  // Laid out from the size the tab's view has when it loads: the full screen.
  const CGSize size = CGSizeMake(320, 568);
  EXPECT_EQ(tab->segment()->frame(), CGRectMake(0, 0, size.width, 32));
  EXPECT_TRUE(UIColorEqual(tab->segment()->backgroundColor(), UIColor_QELA::bgSegmentGrayColor()));
  // The pager starts at y 32, right below the segment bar, and is 568 − 32 − 64 − 49 = 423 points
  // tall.
  EXPECT_EQ(tab->pageViewController()->view()->frame(), CGRectMake(0, 32, size.width, size.height - 32 - 64 - 49));
  EXPECT_EQ(tab->pageViewController()->parentViewController(), tab);
  // The refresh button covers the whole view and is the last subview, so it lies on top of
  // everything; after a successful load it stays hidden.
  EXPECT_EQ(tab->refreshBtn()->frame(), tab->view()->bounds());
  EXPECT_EQ(tab->view()->subviews().back(), tab->refreshBtn());
  EXPECT_TRUE(tab->refreshBtn()->isHidden());
}

TEST_F(NQPagedHuDongViewControllerTest, SlotsAreEqualUnderFiveCategoriesAndTitleSizedFromFive) {
  ScopedScreenSize screen(CGSizeMake(320, 568), 2);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> categories;
  };
  const std::vector<Case> cases = {
      {"one", {{"71", "爆料"}}},
      {"three", {{"71", "爆料"}, {"72", "随手拍"}, {"73", "活动"}}},
      {"four", {{"71", "爆料"}, {"72", "随手拍"}, {"73", "活动"}, {"60", "论坛"}}},
      {"five", {{"71", "爆料"}, {"72", "随手拍"}, {"73", "活动"}, {"60", "论坛"}, {"75", "兰维身边事"}}},
      {"six", {{"71", "爆料"}, {"72", "随手拍"}, {"73", "活动"}, {"60", "论坛"}, {"75", "兰维身边事"}, {"76", "求助"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON(apiPath("baoliaolm.php"), huDongTabCategories(c.categories));
    openTab();
    const auto& items = tab->segment()->segItems();
    ASSERT_EQ(items.size(), c.categories.size());
    // Under five categories each slot is floor(320 / n): one gives 320, three give floor(106.67) =
    // 106, four give 80. From five on, each slot is its title width plus 20, so the bar can grow
    // past the screen.
    const bool equal = c.categories.size() < 5;
    double slotStart = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(c.categories[i].second);
      const double slot =
          equal ? std::floor(320.0 / c.categories.size()) : huDongTabTitleWidth(c.categories[i].second) + 20;
      // Each item is centred in its slot. For the second of three, 106 + 106 / 2 = 159; the width
      // is only checked for equal slots.
      EXPECT_NEAR(CGRectGetMidX(items[i]->frame()), slotStart + slot / 2, 0.01);
      EXPECT_EQ(items[i]->frame().size.height, 32);
      if (equal) {
        EXPECT_EQ(items[i]->frame().size.width, slot);
      }
      auto button = std::dynamic_pointer_cast<UIButton>(items[i]);
      ASSERT_TRUE(button);
      EXPECT_EQ(button->titleForState(UIControlStateNormal).value_or(""), c.categories[i].second);
      EXPECT_EQ(button->titleLabel()->font()->pointSize(), 16);
      EXPECT_TRUE(UIColorEqual(button->titleColorForState(UIControlStateSelected), UIColor_QELA::mainColor()));
      auto normal = button->backgroundImageForState(UIControlStateNormal);
      auto selected = button->backgroundImageForState(UIControlStateSelected);
      ASSERT_TRUE(normal && selected);
      // Both background images are made at the item's own size, so they have to follow any change
      // to how items are sized.
      EXPECT_EQ(normal->size(), button->frame().size);
      EXPECT_EQ(selected->size(), button->frame().size);
      slotStart += slot;
    }
    // The content width is the sum of the slots but never less than the screen: three slots of 106
    // add up to 318, so 320 is expected.
    EXPECT_NEAR(tab->segment()->contentView()->contentSize().width, std::max(slotStart, 320.0), 0.01);
    // Pops and drops the tab so the next case's openTab pushes a new one onto the root.
    nav->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
    tab.reset();
  }
}

// A category name of a megabyte makes an item no wider than the bar: the
// items beside it stay where a tap reaches them.
TEST_F(NQPagedHuDongViewControllerTest, AHugeCategoryNameKeepsItsItemWithinTheBar) {
  ScopedScreenSize screen(CGSizeMake(320, 568), 2);
  // 1 << 20 = 1,048,576 'W' characters in one name.
  const std::string huge(1 << 20, 'W');
  portal.replyJSON(
      apiPath("baoliaolm.php"),
      huDongTabCategories({{"71", "爆料"}, {"72", "随手拍"}, {"73", huge}, {"60", "论坛"}, {"75", "兰维身边事"}}));
  openTab();
  const auto& items = tab->segment()->segItems();
  ASSERT_EQ(items.size(), 5u);
  const CGRect long_ = items[2]->frame();
  EXPECT_LE(long_.size.width, 320);
  // It stays in its own slot: after the two before it, before the two after it.
  EXPECT_GE(long_.origin.x, CGRectGetMaxX(items[1]->frame()) - 10);
  EXPECT_LE(CGRectGetMaxX(long_), items[3]->frame().origin.x + 10);
  // The content may grow, but to no more than 320 × 2 + 200 = 840 points.
  EXPECT_LE(tab->segment()->contentView()->contentSize().width, 320 * 2 + 200);
  // Tapping the two titles before the huge one must still move both the segment and the pager, so
  // the huge item is not covering them.
  for (const std::size_t index : {0u, 1u}) {
    tapSegment(index == 0 ? "爆料" : "随手拍");
    EXPECT_EQ(tab->segment()->selectedIndex(), index);
    EXPECT_EQ(tab->pageViewController()->currentPage(), index);
  }
}

// Titles are swapped on purpose, so a page type that matched by name would fail. By id, 71 and 600
// give a post list with that id as model mid, 73 gives the vote list and 60 gives the forum; 600
// is not read as 60.
TEST_F(NQPagedHuDongViewControllerTest, ThePageFollowsTheCategoryIdWhateverItsName) {
  portal.replyJSON(apiPath("baoliaolm.php"),
                   huDongTabCategories({{"71", "活动"}, {"73", "论坛"}, {"60", "爆料"}, {"600", "论坛二"}}));
  openTab();
  struct Case {
    const char* segment;
    const std::type_info& page;
    const char* model;  // the post list's category; nullptr for the other pages
  };
  const Case cases[] = {
      {"活动", typeid(VQHuDongListViewController), "71"},
      {"论坛", typeid(VQSubjectVoteListViewController), nullptr},
      {"爆料", typeid(LiveWebViewPlayerViewController), nullptr},
      {"论坛二", typeid(VQHuDongListViewController), "600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segment);
    tapSegment(c.segment);
    auto page = visiblePage();
    ASSERT_TRUE(page);
    const UIViewController& shown = *page;
    // typeid on a reference yields the dynamic type, so the page must be exactly that class, not a
    // subclass of it.
    EXPECT_EQ(typeid(shown), c.page);
    EXPECT_FALSE(page->title());
    if (auto list = std::dynamic_pointer_cast<VQHuDongListViewController>(page)) {
      ASSERT_TRUE(list->model());
      // Only list pages reach this check, and every list case carries an id, so c.model is never
      // null here.
      EXPECT_EQ(list->model()->mid.value_or(""), c.model);
    }
    if (auto forum = std::dynamic_pointer_cast<LiveWebViewPlayerViewController>(page)) {
      EXPECT_FALSE(forum->curtitle());
    }
  }
}

TEST_F(NQPagedHuDongViewControllerTest, ForumAddressCarriesEncodedValues) {
  // The forum address sits on the portal root, and gid is the category id.
  const std::string base = portal.rootURL() + "bbs/discuz_login_api.php?action=login&gid=";
  auto user = [](const char* name, const char* pwd) {
    auto u = std::make_shared<FCUser>();
    u->mid = "8";
    u->name = name;
    u->pwd = pwd;
    return u;
  };
  struct Case {
    const char* name;
    std::string categoryId;
    std::shared_ptr<FCUser> user;
    std::string expected;
  };
  // Name and password are percent-encoded as UTF-8: 小李 becomes %E5%B0%8F%E6%9D%8E and &, = and #
  // become %26, %3D and %23, so the password cannot start a new parameter or a fragment. No user
  // adds neither field; an empty password still adds "password=".
  const std::vector<Case> cases = {
      {"no user", "60", nullptr, base + "60"},
      {"plain user", "60", user("lanvey", "demo123"), base + "60&username=lanvey&password=demo123"},
      {"Chinese name, a password that looks like a query", "60", user("小李", "a&b=c#d"),
       base + "60&username=%E5%B0%8F%E6%9D%8E&password=a%26b%3Dc%23d"},
      {"a user without a password", "60", user("lanvey", ""), base + "60&username=lanvey&password="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NQPagedHuDongViewController::forumURLString(c.categoryId, c.user), c.expected);
  }
}

TEST_F(NQPagedHuDongViewControllerTest, AForumPageMadeAfterALogInCarriesTheUser) {
  const std::string base = portal.rootURL() + "bbs/discuz_login_api.php?action=login&gid=60";
  portal.replyJSON(apiPath("baoliaolm.php"),
                   huDongTabCategories({{"60", "论坛"}, {"71", "爆料"}, {"72", "随手拍"}, {"74", "求助"}}));
  // The log is captured so the end of the test can show that the password is never written to it,
  // plain or encoded.
  Log::beginCapture();
  openTab();
  EXPECT_EQ(forumAddressShown(), base);

  // Logging in changes nothing on the page that lives.
  storeUser("8", "小李", "李", "a&b=c#d");
  tapSegment("爆料");
  tapSegment("论坛");
  EXPECT_EQ(forumAddressShown(), base);

  // Once dropped, the page is made again with the user.
  tapSegment("随手拍");
  tapSegment("求助");
  // After two other segments, index 0 (the forum) has no controller left in the pager's map, so
  // the next tap to the forum must build a new page.
  ASSERT_EQ(tab->pageViewController()->indexForControllers().count(0), 0u);
  tapSegment("论坛");
  EXPECT_EQ(forumAddressShown(), base + "&username=%E5%B0%8F%E6%9D%8E&password=a%26b%3Dc%23d");
  EXPECT_TRUE(logLinesContaining("a%26b").empty());
  EXPECT_TRUE(logLinesContaining("a&b=c#d").empty());
  Log::endCapture();
}

TEST_F(NQPagedHuDongViewControllerTest, SegmentTapsMoveThePagerAndSwipesSelectTheSegment) {
  portal.replyJSON(apiPath("baoliaolm.php"), huDongTabCategories({{"71", "爆料"}, {"72", "随手拍"}, {"74", "求助"}}));
  openTab();
  auto pages = tab->pageViewController();
  EXPECT_EQ(pages->totalPages(), 3u);
  EXPECT_EQ(tab->segment()->selectedIndex(), 0u);

  // Tapping the third title moves the pager to page 2 and selects segment 2.
  tapSegment("求助");
  EXPECT_EQ(pages->currentPage(), 2u);
  EXPECT_EQ(tab->segment()->selectedIndex(), 2u);

  ASSERT_TRUE(waitFor([&] { return ProgressHUD::visibleHUDs().empty(); }));
  // A one-screen-width swipe goes back from page 2 to page 1, and the segment follows; page 1 is
  // the post list for id 72.
  ASSERT_TRUE(driver.swipe(pages->scrollView(), CGPointMake(320, 0)));
  driver.runUntilIdle();
  EXPECT_EQ(pages->currentPage(), 1u);
  EXPECT_EQ(tab->segment()->selectedIndex(), 1u);
  auto list = std::dynamic_pointer_cast<VQHuDongListViewController>(visiblePage());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->model()->mid.value_or(""), "72");
}

// A status 0 reply and an HTTP 500 are handled alike: the refresh button shows, with no bar, no
// page and no toast.
TEST_F(NQPagedHuDongViewControllerTest, AFailureShowsTheImageAndATapAsksAgain) {
  struct Case {
    const char* name;
    bool refused;  // else a transport failure
  };
  for (const Case& c : std::vector<Case>{{"refused", true}, {"server error", false}}) {
    SCOPED_TRACE(c.name);
    // Counts restart for each case, so the waits below reach 2 and 3 within one case.
    portal.clearRequests();
    if (c.refused) {
      portal.replyJSON(apiPath("baoliaolm.php"), R"({"status":0,"msg":"维护中"})");
    } else {
      portal.replyStatus(apiPath("baoliaolm.php"), 500);
    }
    openTab();
    EXPECT_FALSE(tab->refreshBtn()->isHidden());
    EXPECT_TRUE(tab->segment()->segItems().empty());
    EXPECT_FALSE(visiblePage());
    EXPECT_TRUE(shownToasts().empty());

    // Two taps while the first retry runs ask twice.
    portal.hold(apiPath("baoliaolm.php"));
    ASSERT_TRUE(driver.tap(tab->refreshBtn()));
    ASSERT_TRUE(portal.waitForRequests(apiPath("baoliaolm.php"), 2));
    EXPECT_FALSE(ProgressHUD::visibleHUDs().empty());
    tab->refreshAction(nullptr);
    ASSERT_TRUE(portal.waitForRequests(apiPath("baoliaolm.php"), 3));
    // The two-category reply is set before release, and the bar is then expected to hold exactly
    // those two.
    portal.replyJSON(apiPath("baoliaolm.php"), huDongTabCategories({{"71", "爆料"}, {"72", "随手拍"}}));
    portal.release(apiPath("baoliaolm.php"));
    waitForCategoryReplies(3);
    ASSERT_TRUE(waitFor([&] { return tab->segment()->segItems().size() == 2; }));
    EXPECT_TRUE(tab->refreshBtn()->isHidden());
    ASSERT_TRUE(std::dynamic_pointer_cast<VQHuDongListViewController>(visiblePage()));
    nav->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
    tab.reset();
  }
}

TEST_F(NQPagedHuDongViewControllerTest, AnEmptyListGivesAnEmptyBarAndNoPage) {
  // Status 1 with an empty list counts as success: the refresh button stays hidden and the bar and
  // the pager stay empty.
  portal.replyJSON(apiPath("baoliaolm.php"), R"({"status":1,"list":[]})");
  openTab();
  EXPECT_TRUE(tab->refreshBtn()->isHidden());
  EXPECT_TRUE(tab->segment()->segItems().empty());
  EXPECT_EQ(tab->pageViewController()->totalPages(), 0u);
  EXPECT_FALSE(visiblePage());
}

}  // namespace
