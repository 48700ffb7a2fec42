/*
 * Tests for the personal-centre page reached through the "我的" tab. They cover its header layout on
 * a 320×568 screen, the name and avatar shown for the logged-in user, where each row leads, the
 * version and cache-size details, the clear-cache alert and the share sheet. Each test opens the
 * page through openCentre, which stores it in centre for the helpers that read cells or select
 * rows. SetUp starts every test logged out with a reset image loader. TearDown also restores the
 * main bundle, which the version test changes.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellTest.h"
#include "account/VQLoginViewController.h"
#include "account/VQUserInfoViewController.h"
#include "foundation/NSBundle.h"
#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "kits/ShareService.h"
#include "news/VQPagedCollectionViewConroller.h"
#include "portal/FCUser.h"
#include "portal/Settings.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQAboutViewController.h"
#include "shell/VQErWeiMaViewController.h"
#include "shell/VQSettingViewController.h"
#include "shell/YYChcker.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"

namespace {

// Every user built here has mid "42", which the profile test expects as the uid handed to
// VQUserInfoViewController.
std::shared_ptr<FCUser> user(const char* name, const char* nickname, const char* icon) {
  auto u = std::make_shared<FCUser>();
  u->mid = "42";
  u->name = name;
  u->nickname = nickname;
  u->icon = icon;
  return u;
}

class VQSettingViewControllerTest : public ShellTest {
 protected:
  // The user is cleared and the image loader reset, so every test starts logged out with an empty
  // disk cache; that is why the fresh page shows "0.0M".
  void SetUp() override {
    ShellTest::SetUp();
    FCUser::clearCurrentUser();
    ImageLoader::resetForTesting();
  }
  void TearDown() override {
    FCUser::clearCurrentUser();
    // The bundle is reset because VersionShowsTwoDecimals overwrites its short-version entry.
    NSBundle::mainBundle().resetForTesting();
    ShellTest::TearDown();
  }

  // Launches and shows the "我的" tab.
  std::shared_ptr<VQSettingViewController> openCentre() {
    // The cast yields null when the visible page is not a VQSettingViewController, so callers
    // ASSERT on the result before using centre.
    launch();
    EXPECT_TRUE(driver.tapText("我的"));
    driver.runUntilIdle();
    centre =
        std::dynamic_pointer_cast<VQSettingViewController>(app->mainvc()->pageViewController()->visibleController());
    return centre;
  }
  // An empty string means no image is set, and "?" means an image without a name, so the two cases
  // stay apart in comparisons.
  std::string avatarImage() const {
    auto image = centre->loginbtn()->imageForState(UIControlStateNormal);
    return image ? image->name().value_or("?") : "";
  }
  // A missing cell gives "(no cell)", which fails any expected detail instead of crashing on a
  // null cell.
  std::string detail(long row) const {
    auto cell = centre->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    return cell ? cell->detailTextLabel()->text() : "(no cell)";
  }
  // The delegate method is called directly rather than tapping the cell, then the run loop is
  // drained so any push or alert it starts is in place.
  void selectRow(long row) {
    auto table = centre->tableView();
    centre->tableView_didSelectRowAtIndexPath(table, NSIndexPath::indexPathForRow_inSection(row, 0));
    driver.runUntilIdle();
  }
  // It writes one file of the given size into the loader's disk cache directory, so the cache row
  // has a known size to report.
  void fillCache(std::size_t bytes) {
    const std::string dir = ImageLoader::diskCachePath();
    ASSERT_TRUE(FileUtil::createDirectories(dir));
    ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/blob", std::string(bytes, 'x')));
  }

  std::shared_ptr<VQSettingViewController> centre;
};

TEST_F(VQSettingViewControllerTest, BuildsHeaderButtonAndRows) {
  ASSERT_TRUE(openCentre());
  EXPECT_EQ(centre->title().value_or(""), "个人中心");
  // Worked layout: the header is a quarter of 568, i.e. 142 high, so its middle is 71. The
  // 75-point avatar is centred at x 160 and raised 10, giving origin (122.5, 23.5). The label sits
  // at y 71+45−12.5 = 103.5. The favourites bar spans y 142 to 192, and the table fills
  // 0.75×568−134 = 292 points below it.
  EXPECT_EQ(centre->topView()->frame(), CGRectMake(0, 0, 320, 568 / 4.0));
  EXPECT_EQ(centre->loginbtn()->frame(), CGRectMake(160 - 37.5, 71 - 10 - 37.5, 75, 75));
  EXPECT_EQ(centre->nameLabel()->frame(), CGRectMake(160 - 37.5, 71 + 45 - 12.5, 75, 25));
  EXPECT_EQ(centre->myCollection()->frame(), CGRectMake(0, 142, 320, 50));
  EXPECT_EQ(centre->tableView()->frame(), CGRectMake(0, 192, 320, 0.75 * 568 - 134));
  EXPECT_EQ(centre->tableView()->style(), UITableViewStyleGrouped);
  EXPECT_EQ(centre->array(), (std::vector<std::string>{"  二维码", "  推荐给朋友", "  清理缓存", "  版本", "  关于"}));
  EXPECT_EQ(centre->tableView_titleForHeaderInSection(centre->tableView(), 0).value_or(""), "系统设置");
  auto cell = centre->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(0, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "  二维码");
  EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
  EXPECT_EQ(detail(2), "0.0M");  // empty disk cache
}

TEST_F(VQSettingViewControllerTest, HeaderShowsTheLoggedInUser) {
  struct Case {
    const char* name;
    std::shared_ptr<FCUser> user;
    const char* shownName;
    const char* avatar;
  };
  // The cases run in order on one opened page, each saving or clearing the current user and then
  // calling refeshUserUI itself. The page therefore has to redraw from whatever user is current,
  // not only the one present when it loaded.
  const std::vector<Case> cases = {
      {"nobody", nullptr, "未登录", "personal_header_unpressed.png"},
      {"nickname", user("li", "小李", ""), "小李", "defaultuser.png"},
      {"empty nickname", user("li", "", ""), "li", "defaultuser.png"},
      // The loader shows the placeholder while (or when failing) loading.
      {"avatar address", user("li", "", "http://127.0.0.1:9/none.png"), "li", "defaultuser.png"},
  };
  ASSERT_TRUE(openCentre());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.user) {
      ASSERT_TRUE(FCUser::saveCurrentUser(c.user));
    } else {
      FCUser::clearCurrentUser();
    }
    centre->refeshUserUI();
    EXPECT_EQ(centre->nameLabel()->text(), c.shownName);
    EXPECT_EQ(avatarImage(), c.avatar);
  }
}

// Here the header is not redrawn by a direct call: the test expects the "UserIconUpdate"
// notification alone to bring back the logged-out name and avatar.
TEST_F(VQSettingViewControllerTest, UserIconUpdateRedrawsTheHeader) {
  ASSERT_TRUE(FCUser::saveCurrentUser(user("li", "小李", "")));
  ASSERT_TRUE(openCentre());
  EXPECT_EQ(centre->nameLabel()->text(), "小李");
  FCUser::clearCurrentUser();
  NSNotificationCenter::defaultCenter().postNotificationName("UserIconUpdate");
  driver.runUntilIdle();
  EXPECT_EQ(centre->nameLabel()->text(), "未登录");
  EXPECT_EQ(avatarImage(), "personal_header_unpressed.png");
}

TEST_F(VQSettingViewControllerTest, AvatarOpensLogInOrProfile) {
  ASSERT_TRUE(openCentre());
  ASSERT_TRUE(driver.tap(centre->loginbtn()));
  driver.runUntilIdle();
  // The test clock is advanced one second before the navigation stack is read.
  driver.advance(1);
  auto loginvc = std::dynamic_pointer_cast<VQLoginViewController>(navigation()->topViewController());
  ASSERT_TRUE(loginvc);
  ASSERT_TRUE(loginvc->loginBlock());
  // A log-in redraws the header before the centre shows again.
  ASSERT_TRUE(FCUser::saveCurrentUser(user("li", "小李", "")));
  loginvc->loginBlock()();
  EXPECT_EQ(centre->nameLabel()->text(), "小李");
  navigation()->popToRootViewControllerAnimated(false);
  driver.runUntilIdle();

  // The second tap is made while logged in, so the avatar is expected to open the profile rather
  // than the log-in page.
  ASSERT_TRUE(driver.tap(centre->loginbtn()));
  driver.runUntilIdle();
  driver.advance(1);
  auto info = std::dynamic_pointer_cast<VQUserInfoViewController>(navigation()->topViewController());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->uid().value_or(""), "42");
}

TEST_F(VQSettingViewControllerTest, FavouritesAndRowsOpenTheirScreens) {
  ASSERT_TRUE(openCentre());
  ASSERT_TRUE(driver.tapText("我的收藏"));
  driver.runUntilIdle();
  driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<VQPagedCollectionViewConroller>(navigation()->topViewController()));
  navigation()->popToRootViewControllerAnimated(false);
  driver.runUntilIdle();

  selectRow(0);
  EXPECT_TRUE(std::dynamic_pointer_cast<VQErWeiMaViewController>(navigation()->topViewController()));
  navigation()->popToRootViewControllerAnimated(false);
  driver.runUntilIdle();
  selectRow(4);
  EXPECT_TRUE(std::dynamic_pointer_cast<VQAboutViewController>(navigation()->topViewController()));
  navigation()->popToRootViewControllerAnimated(false);
  driver.runUntilIdle();

  // Selecting the version row (3) is expected to start exactly one version check, counted on the
  // shared checker.
  const int checks = YYChcker::sharedChecker()->checkCount();
  selectRow(3);
  EXPECT_EQ(YYChcker::sharedChecker()->checkCount(), checks + 1);
}

TEST_F(VQSettingViewControllerTest, VersionShowsTwoDecimals) {
  struct Case {
    const char* installed;
    const char* shown;
  };
  // Only the first two version parts are expected to matter, shown with two decimals: "1.2.3"
  // becomes 1.2, shown "1.20". "1.10" stays "1.10".
  for (const Case& c : std::vector<Case>{{"1.10", "1.10"}, {"1.2.3", "1.20"}, {"2.0.1", "2.00"}, {"1.2", "1.20"}}) {
    SCOPED_TRACE(c.installed);
    NSBundle::mainBundle().setInfoValueForTesting("CFBundleShortVersionString", std::string(c.installed));
    auto page = std::make_shared<VQSettingViewController>();
    // Loading the view fills detailArray; index 3 is the version row.
    page->view();
    EXPECT_EQ(page->detailArray().at(3), c.shown);
  }
}

TEST_F(VQSettingViewControllerTest, CacheAlertAnswers) {
  // 1 572 864 bytes is 1.5 × 1024 × 1024, which the row is expected to show as "1.5M".
  fillCache(3 * 1024 * 1024 / 2);  // 1.5 MB
  ASSERT_TRUE(openCentre());
  EXPECT_EQ(detail(2), "1.5M");

  selectRow(2);
  auto alert = driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title().value_or(""), "清理缓存");
  EXPECT_EQ(alert->message().value_or(""), "是否清理缓存");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"确定", "取消"}));
  EXPECT_EQ(alert->tag(), 2);
  // Answering "取消" must keep both the shown size and the files on disk.
  ASSERT_TRUE(driver.answerAlertWithButtonTitle("取消"));
  driver.runUntilIdle();
  EXPECT_EQ(detail(2), "1.5M");
  EXPECT_GT(ImageLoader::diskCacheSize(), 0u);

  selectRow(2);
  ASSERT_TRUE(driver.answerAlertWithButtonTitle("确定"));
  // Clearing is waited for, since the row is expected to reach "0.0M" only after the cache is
  // emptied.
  ASSERT_TRUE(waitFor([&] { return detail(2) == "0.0M"; }));
  EXPECT_EQ(ImageLoader::diskCacheSize(), 0u);
}

// The cache alert declares its 确定 the cancel button; a person's Escape
// still means no and keeps the cache, Return means yes and clears it.
TEST_F(VQSettingViewControllerTest, EscapeKeepsTheCacheAndReturnClearsIt) {
  fillCache(3 * 1024 * 1024 / 2);  // 1.5 MB
  ASSERT_TRUE(openCentre());
  selectRow(2);
  ASSERT_TRUE(driver.visibleAlert());
  // cancelDialog and confirmDialog act as the Escape and Return keys rather than picking a button
  // by its title.
  ASSERT_TRUE(driver.cancelDialog());
  driver.runUntilIdle();
  EXPECT_FALSE(driver.isDialogShowing());
  EXPECT_EQ(detail(2), "1.5M");
  EXPECT_GT(ImageLoader::diskCacheSize(), 0u);

  selectRow(2);
  ASSERT_TRUE(driver.confirmDialog());
  ASSERT_TRUE(waitFor([&] { return detail(2) == "0.0M"; }));
  EXPECT_EQ(ImageLoader::diskCacheSize(), 0u);
}

TEST_F(VQSettingViewControllerTest, RecommendationShareSheet) {
  // The app key is stored in Settings before the sheet opens; the sheet is expected to carry it
  // unchanged.
  Settings::setValue(Settings::kShareAppKey, std::string("0123456789abcdef01234567"));
  auto share = ShareService::shared();
  // Both apps are marked installed, so all four platforms are expected on the sheet.
  share->setWechatInstalled(true);
  share->setQQInstalled(true);
  ASSERT_TRUE(openCentre());
  selectRow(1);
  auto sheet = share->visibleSheet();
  ASSERT_TRUE(sheet);
  const std::string link = Settings::serverRoot() + "apk_url.htm";
  EXPECT_EQ(sheet->appKey, "0123456789abcdef01234567");
  EXPECT_EQ(sheet->text, "向你推荐一款非常棒的软件.");
  EXPECT_EQ(sheet->platforms, (std::vector<std::string>{"wxsession", "wxtimeline", "qq", "qzone"}));
  for (const char* p : {"wxsession", "wxtimeline", "qq", "qzone"}) {
    EXPECT_EQ(share->urlForPlatform(p).value_or(""), link) << p;
  }
  ASSERT_TRUE(sheet->image);
  EXPECT_EQ(sheet->image->name().value_or(""), "icon.png");

  // Only a share answered with 200 is logged.
  for (int code : {ShareResponseCodeCancel, ShareResponseCodeSuccess}) {
    SCOPED_TRACE(code);
    // After the cancelled share the sheet may be gone, so row 1 is selected again to reopen it
    // before the successful share.
    if (!share->visibleSheet()) {
      selectRow(1);
    }
    ASSERT_TRUE(share->visibleSheet());
    ASSERT_FALSE(share->visibleSheet()->visiblePlatforms.empty());
    Log::beginCapture();
    ASSERT_TRUE(share->completeShare(share->visibleSheet()->visiblePlatforms.front(), code));
    driver.runUntilIdle();
    bool logged = false;
    // The captured log lines are scanned for the share line; it must appear for the success code
    // only.
    for (auto& line : Log::endCapture()) logged |= line.find("share to sns name is") != std::string::npos;
    EXPECT_EQ(logged, code == ShareResponseCodeSuccess);
  }
}

}  // namespace
