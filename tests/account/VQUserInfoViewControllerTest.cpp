/*
 * Tests for the user profile screen. It loads user 8 from member.php, shows an avatar row, value
 * rows and a log-out section, and opens an editor for each editable row. It also uploads a picked
 * avatar to icon.php and logs the user out. The fixture stores user 8 with password demo123 and
 * scripts a member.php reply with no referee. It also subscribes to UserIconUpdate and, at each
 * notification, records the stored user, whether the password item still exists and whether the
 * profile is still on top. Most tests begin with openProfile(), which pushes the screen and waits
 * until its load has ended.
 */
#include "account/VQUserInfoViewController.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AccountScreenTest.h"
#include "account/RightIconShowCell.h"
#include "account/VQUserChangePwdViewController.h"
#include "account/VQUserInfoEditViewController.h"
#include "account/VQUserSexChangeViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "kits/SecureStore.h"
#include "portal/UserInfo.h"
#include "uikit/CALayer.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"

namespace {

// The avatar that the member.php reply carries. The tests expect it to stay shown, and the stored
// user's icon to stay unset, whenever no new avatar arrives.
constexpr const char* kProfileScreenOldIcon = "http://img.lanvey.example/old.png";
// The avatar that a successful icon.php reply returns. It must reach the cell, userinfo() and the
// stored user.
constexpr const char* kProfileScreenNewIcon = "http://img.lanvey.example/new.png";

// Builds a member.php reply with status 1 for user 8, varying only the "question" field, which the
// screen shows as the referee. An empty value keeps a "推荐人=" row; a filled one, such as
// "13800000000", drops it. Sex "1" is shown as "男".
std::string profileScreenReply(const std::string& referee) {
  return R"({"status":1,"user":{"id":"8","name":"lanvey","truename":"兰维市民","email":"r@l.example","sex":"1",)"
         R"("question":")" +
         referee + R"(","icon":")" + kProfileScreenOldIcon + R"("}})";
}

// A 40×40 image of one colour. Only its being non-empty matters: the upload test checks that the
// file part carries bytes.
std::shared_ptr<UIImage> profileScreenPhoto() {
  return std::make_shared<UIImage>(40, 40, std::vector<uint32_t>(40 * 40, 0xff22aa66u));
}

class VQUserInfoViewControllerTest : public AccountScreenTest {
 protected:
  // Sheets are reset before the user is stored, so a sheet left by an earlier test cannot be
  // counted by visibleSheets(). The password "demo123" is stored so tests can check that it
  // survives both a nickname change and an avatar upload.
  void SetUp() override {
    AccountScreenTest::SetUp();
    UIActionSheet::resetForTesting();
    storeUser("8", "lanvey", "兰维市民", "demo123");
    portal.replyJSON(apiPath("member.php"), profileScreenReply(""));
    // The callback snapshots state at the moment of posting, not afterwards. This is what lets the
    // log-out test prove that the user was forgotten before the notification was sent and before
    // the screen was popped.
    observer = NSNotificationCenter::defaultCenter().addObserverForName(UserIconUpdate, [this](const NSNotification&) {
      ++iconUpdates;
      auto user = FCUser::currentUser();
      // Gives "nobody" when no user is stored, otherwise "icon|nickname" with unset parts empty.
      // For example, after the nickname edit with no stored icon this gives "|小兰".
      usersSeen.push_back(user ? user->icon.value_or("") + "|" + user->nickname.value_or("") : "nobody");
      itemsSeen.push_back(
          SecureStore::passwordForService(FCUser::passwordItemService(), FCUser::passwordItemAccount()).has_value());
      // profile is null after the outliving-upload test resets it, so a null profile is recorded
      // as false instead of being dereferenced.
      profileOnTopSeen.push_back(profile && nav->topViewController() == profile);
    });
  }
  void TearDown() override {
    // The observation ends first because the callback captures this. A notification posted while
    // the fixture is being torn down could otherwise reach members that are already gone.
    observer = {};
    profile.reset();
    UIActionSheet::resetForTesting();
    AccountScreenTest::TearDown();
  }

  // Pushes the profile of user 8 and waits for its load to end.
  void openProfile() {
    profile = std::make_shared<VQUserInfoViewController>();
    profile->setUid(std::string("8"));
    push(profile);
    // Exactly one member.php request must have gone out. The progress HUD going away marks the end
    // of the load, whether it succeeded or failed.
    ASSERT_TRUE(portal.waitForRequests(apiPath("member.php"), 1));
    ASSERT_TRUE(waitFor([&] { return ProgressHUD::visibleHUDs().empty(); }));
    finishTransitions();
  }
  // Takes (section, row), the reverse of the argument order of indexPathForRow_inSection.
  std::shared_ptr<UITableViewCell> cell(long section, long row) {
    return profile->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, section));
  }
  // Null when row 0 of section 0 is missing or is not a RightIconShowCell, as after a failed load.
  std::shared_ptr<RightIconShowCell> iconCell() { return std::dynamic_pointer_cast<RightIconShowCell>(cell(0, 0)); }
  std::string iconShown() {
    auto row = iconCell();
    // Empty string when there is no avatar cell or the loader holds no URL for its image view.
    auto url = row ? ImageLoader::imageURL(row->imgView()) : nullptr;
    return url ? url->absoluteString() : "";
  }
  void tapRow(long section, long row) {
    auto target = cell(section, row);
    ASSERT_TRUE(target);
    ASSERT_TRUE(driver.tap(target));
    finishTransitions();
  }
  // The texts of the value rows of section 0, "title=detail".
  std::vector<std::string> valueRows() {
    std::vector<std::string> rows;
    // Starts at row 1 because row 0 is the avatar. A row without a cell gives "?", so a miss shows
    // up in the compared vector rather than crashing.
    for (long row = 1; row < profile->tableView()->numberOfRowsInSection(0); ++row) {
      auto shown = cell(0, row);
      rows.push_back(shown ? shown->textLabel()->text() + "=" + shown->detailTextLabel()->text() : "?");
    }
    return rows;
  }
  // Taps the avatar row and answers its sheet with the button of that title.
  void chooseAvatarSource(const std::string& title) {
    // Matches the button by its title, not its index. A missing title fails the test instead of
    // tapping another button.
    tapRow(0, 0);
    auto sheets = UIActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    const auto& titles = sheets[0]->buttonTitles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (titles[i] == title) {
        sheets[0]->clickButtonAtIndex(static_cast<long>(i));
        finishTransitions();
        return;
      }
    }
    FAIL() << "no button " << title;
  }
  // Picks a photo in the library and waits for the upload's end.
  void pickAvatar() {
    chooseAvatarSource("从相册中选取");
    // Picking returns false if the picker cannot take the image. After the upload request is seen,
    // the helper waits for isUploading() to clear, and runUntilIdle() lets the notification and
    // the cell reload settle.
    ASSERT_TRUE(profile->photoPicker()->imagePicker()->pickImage(profileScreenPhoto()));
    finishTransitions();
    ASSERT_TRUE(portal.waitForRequests(apiPath("icon.php"), 1));
    ASSERT_TRUE(waitFor([&] { return !profile->isUploading(); }));
    driver.runUntilIdle();
  }

  std::shared_ptr<VQUserInfoViewController> profile;
  // Holds the UserIconUpdate observation; assigning an empty Subscription ends it.
  Subscription observer;
  // Counts UserIconUpdate posts; each test expects 0 or 1.
  int iconUpdates = 0;
  std::vector<std::string> usersSeen;  // the stored user's "icon|nickname" at each notification
  std::vector<bool> itemsSeen;         // whether the password item existed then
  std::vector<bool> profileOnTopSeen;  // whether the profile was still shown then
};

// With an empty referee the six value rows include "推荐人="; with a referee there are five. Section
// 0 also always holds the avatar row, so its counts are 7 and 6.
TEST_F(VQUserInfoViewControllerTest, RowsFollowTheReferrer) {
  struct Case {
    const char* referee;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"", {"用户名=lanvey", "昵称=兰维市民", "邮箱=r@l.example", "性别=男", "用户密码=", "推荐人="}},
      {"13800000000", {"用户名=lanvey", "昵称=兰维市民", "邮箱=r@l.example", "性别=男", "用户密码="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.referee);
    // Clearing makes waitForRequests(..., 1) in openProfile count only this case's request, not
    // the one from the previous case.
    portal.clearRequests();
    portal.replyJSON(apiPath("member.php"), profileScreenReply(c.referee));
    openProfile();
    // The load sends only uid=8 as its query.
    EXPECT_EQ(portal.lastRequest(apiPath("member.php"))->query, (std::map<std::string, std::string>{{"uid", "8"}}));
    EXPECT_EQ(profile->title().value_or(""), "用户信息");
    auto table = profile->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<long>(c.rows.size()) + 1);
    EXPECT_EQ(valueRows(), c.rows);

    auto avatar = iconCell();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->nameLabel()->text(), "头像");
    EXPECT_EQ(avatar->imgView()->frame().size, CGSizeMake(54, 54));
    EXPECT_EQ(avatar->imgView()->layer()->cornerRadius(), 4);
    // The 54-point avatar sits 2 points in from the content view's right edge. Its centre Y of 35
    // is half the 70-point row height checked below.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(avatar->imgView()->frame()), avatar->contentView()->bounds().size.width - 2);
    EXPECT_DOUBLE_EQ(CGRectGetMidY(avatar->imgView()->frame()), 35);
    EXPECT_EQ(avatar->nameLabel()->frame().origin.x, 15);
    EXPECT_EQ(iconShown(), kProfileScreenOldIcon);
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(0, 0)).size.height, 70);
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0)).size.height, 40);
    EXPECT_EQ(table->rectForHeaderInSection(1).size.height, 10);

    // The user name is shown only; the others lead to their editors.
    EXPECT_EQ(cell(0, 1)->accessoryType(), UITableViewCellAccessoryNone);
    EXPECT_EQ(cell(0, 1)->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(cell(0, 2)->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
    EXPECT_EQ(cell(0, 2)->textLabel()->font()->pointSize(), 16.5);
    EXPECT_EQ(cell(0, 2)->detailTextLabel()->font()->pointSize(), 16);

    auto logout = cell(1, 0);
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->textLabel()->text(), "退出登录");
    EXPECT_EQ(logout->textLabel()->textAlignment(), NSTextAlignmentCenter);
    // Popping to the root lets the next case push a fresh screen with its own reply.
    nav->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

TEST_F(VQUserInfoViewControllerTest, EachRowOpensItsEditor) {
  openProfile();
  struct Case {
    long row;
    long type;
    const char* value;  // the editor's starting value; nullptr for a pushed screen
  };
  // Rows 2, 3 and 6 present an editor inside a navigation controller, row 4 pushes the sex chooser
  // and row 5 pushes the password screen. Row 6 exists only because the default reply has no
  // referee, which is also why its starting value is "".
  const std::vector<Case> cases = {
      {2, UserInfoEditFieldNickname, "兰维市民"}, {3, UserInfoEditFieldEmail, "r@l.example"},
      {6, UserInfoEditFieldReferee, ""},          {4, UserInfoEditFieldSex, nullptr},
      {5, UserInfoEditFieldPassword, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    tapRow(0, c.row);
    // After each tap the row must not stay selected.
    EXPECT_FALSE(profile->tableView()->indexPathForSelectedRow());
    if (c.value) {
      auto presented = std::dynamic_pointer_cast<UINavigationController>(profile->presentedViewController());
      ASSERT_TRUE(presented);
      auto editor = std::dynamic_pointer_cast<VQUserInfoEditViewController>(presented->topViewController());
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->uid().value_or(""), "8");
      EXPECT_EQ(editor->type(), c.type);
      EXPECT_EQ(editor->value().value_or("?"), c.value);
      EXPECT_EQ(editor->delegate(), profile);
      // Dismissing without animation leaves nothing presented, so the next case's
      // presentedViewController() check finds only its own editor.
      profile->dismissViewControllerAnimated_completion(false, nullptr);
    } else if (c.type == UserInfoEditFieldSex) {
      auto chooser = std::dynamic_pointer_cast<VQUserSexChangeViewController>(nav->topViewController());
      ASSERT_TRUE(chooser);
      EXPECT_EQ(chooser->uid().value_or(""), "8");
      EXPECT_EQ(chooser->type(), UserInfoEditFieldSex);
      // The chooser receives the displayed text "男", not the raw "1" from the reply.
      EXPECT_EQ(chooser->value().value_or(""), "男");
      EXPECT_EQ(chooser->delegate(), profile);
      nav->popViewControllerAnimated(false);
    } else {
      EXPECT_TRUE(std::dynamic_pointer_cast<VQUserChangePwdViewController>(nav->topViewController()));
      nav->popViewControllerAnimated(false);
    }
    driver.runUntilIdle();
  }
  // The user name row opens nothing.
  tapRow(0, 1);
  EXPECT_EQ(nav->topViewController(), profile);
  EXPECT_FALSE(profile->presentedViewController());
}

TEST_F(VQUserInfoViewControllerTest, OnlyANewNicknameIsStoredAndAnnounced) {
  openProfile();
  struct Case {
    long type;
    const char* value;
    const char* row;  // the row text afterwards; nullptr: the row is gone
    long rows;        // rows of section 0 afterwards
    int updates;      // notifications so far
    const char* storedNickname;
  };
  // The order matters. The referee case removes its row, so the count falls from 7 to 6 and stays
  // there for the nickname case. Only the nickname case posts a notification and writes the stored
  // user; the others change the table alone. The password value is ignored, and its row stays
  // blank.
  const std::vector<Case> cases = {
      {UserInfoEditFieldEmail, "new@l.example", "邮箱=new@l.example", 7, 0, "兰维市民"},
      {UserInfoEditFieldSex, "女", "性别=女", 7, 0, "兰维市民"},
      {UserInfoEditFieldPassword, "ignored", "用户密码=", 7, 0, "兰维市民"},
      {UserInfoEditFieldReferee, "13800000000", nullptr, 6, 0, "兰维市民"},
      {UserInfoEditFieldNickname, "小兰", "昵称=小兰", 6, 1, "小兰"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // This calls the delegate method that the editors call when they save, without going through
    // an editor.
    profile->updateUserInfo_value(c.type, c.value);
    driver.runUntilIdle();
    EXPECT_EQ(profile->tableView()->numberOfRowsInSection(0), c.rows);
    const auto rows = valueRows();
    if (c.row) {
      EXPECT_NE(std::find(rows.begin(), rows.end(), c.row), rows.end());
    } else {
      // For the referee case the row is gone, so the check is that no "推荐人=" row remains.
      EXPECT_EQ(std::find(rows.begin(), rows.end(), "推荐人="), rows.end());
    }
    EXPECT_EQ(iconUpdates, c.updates);
    EXPECT_EQ(FCUser::currentUser()->nickname.value_or(""), c.storedNickname);
  }
  // The referee stays in userinfo() even though its row is no longer shown.
  EXPECT_EQ(profile->userinfo()->referee.value_or(""), "13800000000");
  // The nickname is stored with the rest of the user, password included.
  EXPECT_EQ(usersSeen, std::vector<std::string>{"|小兰"});
  // The stored user is rewritten with the new nickname but keeps its password.
  EXPECT_EQ(FCUser::currentUser()->pwd.value_or(""), "demo123");
}

TEST_F(VQUserInfoViewControllerTest, AvatarSheetOpensThePickerByKind) {
  openProfile();
  tapRow(0, 0);
  auto sheets = UIActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  // The sheet has no title, and it must be shown in the test's window.
  EXPECT_FALSE(sheets[0]->title());
  EXPECT_EQ(sheets[0]->buttonTitles(), (std::vector<std::string>{"拍照", "从相册中选取", "取消"}));
  EXPECT_EQ(sheets[0]->cancelButtonIndex(), 2);
  EXPECT_EQ(sheets[0]->window(), window);
  // Index 2 is "取消". Cancelling presents nothing.
  sheets[0]->clickButtonAtIndex(2);
  finishTransitions();
  EXPECT_FALSE(profile->presentedViewController());

  struct Case {
    const char* button;
    UIImagePickerControllerSourceType source;
  };
  // "拍照" must open the picker with the camera source and "从相册中选取" with the photo library. Both
  // allow editing.
  for (const Case& c : std::vector<Case>{{"拍照", UIImagePickerControllerSourceTypeCamera},
                                         {"从相册中选取", UIImagePickerControllerSourceTypePhotoLibrary}}) {
    SCOPED_TRACE(c.button);
    chooseAvatarSource(c.button);
    auto picker = profile->photoPicker()->imagePicker();
    EXPECT_EQ(profile->presentedViewController(), picker);
    EXPECT_EQ(picker->sourceType(), c.source);
    EXPECT_TRUE(picker->allowsEditing());
    profile->dismissViewControllerAnimated_completion(false, nullptr);
    driver.runUntilIdle();
  }
  // Opening and dismissing the picker without picking anything uploads nothing.
  EXPECT_EQ(portal.requestCount(apiPath("icon.php")), 0u);
}

TEST_F(VQUserInfoViewControllerTest, PickedAvatarIsUploadedShownAndStored) {
  openProfile();
  // This scripts the reply by a literal path, while the other tests script it through
  // apiPath("icon.php").
  portal.replyJSON("/do/myapi/icon.php", std::string(R"({"isOK":true,"icon":")") + kProfileScreenNewIcon + R"("})");
  pickAvatar();
  auto request = portal.lastRequest(apiPath("icon.php"));
  ASSERT_TRUE(request);
  // The upload is multipart: a "uid" part holding "8" and an "onefile" part with non-empty bytes
  // and a filename. The file was written first, as filePath() shows.
  ASSERT_TRUE(request->part("uid"));
  EXPECT_EQ(request->part("uid")->bytes, "8");
  const TestPortal::Part* file = request->part("onefile");
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->bytes.empty());
  ASSERT_TRUE(profile->filePath());
  EXPECT_NE(file->filename, "");

  EXPECT_EQ(iconShown(), kProfileScreenNewIcon);
  EXPECT_EQ(profile->userinfo()->icon.value_or(""), kProfileScreenNewIcon);
  EXPECT_EQ(FCUser::currentUser()->icon.value_or(""), kProfileScreenNewIcon);
  EXPECT_EQ(FCUser::currentUser()->pwd.value_or(""), "demo123");
  EXPECT_EQ(iconUpdates, 1);
  // One notification is posted. At that moment the stored user already has the new icon and still
  // has the nickname from the load.
  EXPECT_EQ(usersSeen, std::vector<std::string>{std::string(kProfileScreenNewIcon) + "|兰维市民"});
  EXPECT_TRUE(shownToasts().empty());
}

TEST_F(VQUserInfoViewControllerTest, AvatarUploadThatGivesNoNewAvatarChangesNothing) {
  struct Case {
    const char* name;
    const char* reply;
    const char* toast;  // nullptr: none
  };
  // A refusal ("isOK":false) shows its msg wrapped as "Response Param Error[...]". An accepted
  // reply with no icon, or an empty icon, shows nothing. In all three cases the old avatar stays
  // and nothing is posted.
  const std::vector<Case> cases = {
      {"refused", R"({"isOK":false,"msg":"上传失败"})", "Response Param Error[上传失败]"},
      {"accepted without an avatar", R"({"isOK":true})", nullptr},
      {"accepted with an empty avatar", R"({"isOK":true,"icon":""})", nullptr},
  };
  openProfile();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One screen serves every case, so the request log is cleared for pickAvatar's wait for one
    // request, and the toasts are cleared at the end of each case.
    portal.clearRequests();
    portal.replyJSON(apiPath("icon.php"), c.reply);
    pickAvatar();
    if (c.toast) {
      EXPECT_EQ(shownToasts(), std::vector<std::string>{c.toast});
    } else {
      EXPECT_TRUE(shownToasts().empty());
    }
    EXPECT_EQ(iconShown(), kProfileScreenOldIcon);
    EXPECT_EQ(profile->userinfo()->icon.value_or(""), kProfileScreenOldIcon);
    // "none" is only the fallback for value_or: the stored user never had an icon, and no failed
    // upload may give it one.
    EXPECT_EQ(FCUser::currentUser()->icon.value_or("none"), "none");
    EXPECT_EQ(iconUpdates, 0);
    clearToasts();
  }
}

TEST_F(VQUserInfoViewControllerTest, AvatarWithoutAFileSendsNothing) {
  openProfile();
  // A path where no file exists. The picker callback is called directly with it as both the image
  // and the thumbnail.
  const std::string missing = FileUtil::join(Sandbox::temporaryDirectory(), "o_gone.jpg");
  profile->imPhotoPickerController_selectImage_thumbnailImage_attribute(profile->photoPicker(), missing, missing, {});
  ASSERT_TRUE(waitUntilIdle());
  // The path is recorded but no request is sent, no HUD stays up, and the screen is not left in
  // the uploading state.
  EXPECT_EQ(profile->filePath().value_or(""), missing);
  EXPECT_EQ(portal.requestCount(apiPath("icon.php")), 0u);
  EXPECT_TRUE(ProgressHUD::visibleHUDs().empty());
  EXPECT_FALSE(profile->isUploading());
}

TEST_F(VQUserInfoViewControllerTest, OneUploadAtATimeAndAnUploadOutlivingTheScreenIsKept) {
  openProfile();
  portal.replyJSON(apiPath("icon.php"), std::string(R"({"isOK":true,"icon":")") + kProfileScreenNewIcon + R"("})");
  // hold keeps the request unanswered until release, so the upload stays in progress.
  portal.hold(apiPath("icon.php"));
  chooseAvatarSource("从相册中选取");
  ASSERT_TRUE(profile->photoPicker()->imagePicker()->pickImage(profileScreenPhoto()));
  finishTransitions();
  ASSERT_TRUE(portal.waitForRequests(apiPath("icon.php"), 1));
  // A second pick while the first upload runs starts nothing.
  const std::string second = *profile->filePath();
  profile->imPhotoPickerController_selectImage_thumbnailImage_attribute(profile->photoPicker(), second, second, {});
  ASSERT_TRUE(waitUntilIdle(1));
  EXPECT_EQ(portal.requestCount(apiPath("icon.php")), 1u);

  // The screen goes before the reply: the stored user still gets the avatar.
  nav->popViewControllerAnimated(false);
  driver.runUntilIdle();
  // The weak pointer proves that the screen is destroyed while its request is still pending, and
  // that it leaves no HUD behind.
  std::weak_ptr<VQUserInfoViewController> gone = profile;
  profile.reset();
  EXPECT_FALSE(gone.lock());
  EXPECT_TRUE(ProgressHUD::visibleHUDs().empty());
  portal.release(apiPath("icon.php"));
  // Once released, the reply still updates the stored user and posts the notification. The
  // observer records false for profileOnTopSeen because profile is now null.
  ASSERT_TRUE(waitFor([&] { return iconUpdates == 1; }));
  EXPECT_EQ(FCUser::currentUser()->icon.value_or(""), kProfileScreenNewIcon);
  EXPECT_TRUE(shownToasts().empty());
}

// An avatar upload the portal never answers ends at the time-out: the
// overlay goes, the screen says so and another picture can be sent.
TEST_F(VQUserInfoViewControllerTest, AnAvatarUploadNeverAnsweredEndsAtTheTimeOut) {
  openProfile();
  portal.replyJSON(apiPath("icon.php"), std::string(R"({"isOK":true,"icon":")") + kProfileScreenNewIcon + R"("})");
  portal.hold(apiPath("icon.php"));
  chooseAvatarSource("从相册中选取");
  ASSERT_TRUE(profile->photoPicker()->imagePicker()->pickImage(profileScreenPhoto()));
  // The whole picture has gone out before the clock moves: the time-out
  // counts from there.
  driver.runUntilIdle();
  ASSERT_TRUE(portal.waitForRequests(apiPath("icon.php"), 1));
  ASSERT_TRUE(waitUntilIdle(1));
  finishTransitions();
  // At 58.9 s the upload is still in progress. The next 0.1 s, reaching 59.0 s, ends it with the
  // time-out toast.
  driver.advance(58.9);
  ASSERT_TRUE(waitUntilIdle(1));
  EXPECT_TRUE(profile->isUploading());
  driver.advance(0.1);
  ASSERT_TRUE(waitForToast("The request timed out."));
  EXPECT_FALSE(profile->isUploading());
  finishTransitions();
  // Only the message shows: the spinner has gone.
  for (const auto& hud : ProgressHUD::visibleHUDs())
    EXPECT_FALSE(hud->labelText().empty() && hud->detailsLabelText().empty());
  EXPECT_EQ(iconUpdates, 0);
  // Going back still works after the time-out. The held request is released at the end so that it
  // does not stay pending after the test.
  ASSERT_TRUE(driver.goBack());
  finishTransitions();
  EXPECT_NE(nav->topViewController(), profile);
  portal.release(apiPath("icon.php"));
}

TEST_F(VQUserInfoViewControllerTest, LogOutForgetsTheUserBeforeTellingAndPops) {
  openProfile();
  ASSERT_TRUE(SecureStore::passwordForService(FCUser::passwordItemService(), FCUser::passwordItemAccount()));
  portal.clearRequests();
  // Section 1 row 0 is "退出登录".
  tapRow(1, 0);
  EXPECT_EQ(iconUpdates, 1);
  EXPECT_EQ(usersSeen, std::vector<std::string>{"nobody"});
  EXPECT_EQ(itemsSeen, std::vector<bool>{false});
  // The single notification arrives after the current user and the password item are both gone,
  // but while the profile is still on top. So the user is forgotten first, then the notification
  // is posted, then the screen is popped.
  EXPECT_EQ(profileOnTopSeen, std::vector<bool>{true});
  // The saved user file is deleted, the root is back on top, and logging out makes no request.
  EXPECT_FALSE(FileUtil::exists(FCUser::userSavedPath()));
  EXPECT_EQ(nav->topViewController(), rootScreen);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(), 0u);
}

// A failed load keeps the log-out row and says why: a toast, and a line over
// the row that stays, so the page is never empty without a word.
TEST_F(VQUserInfoViewControllerTest, FailedLoadKeepsTheLogOutRowAndSaysWhy) {
  struct Case {
    const char* name;
    bool refused;  // else the portal answers with a server error
    const char* why;
  };
  // A refusal ("status":0) must show its msg wrapped as "Response Param Error[...]". After a 500
  // reply the toast is only read, not compared, because its text is not fixed here.
  for (const Case& c : std::vector<Case>{{"refused", true, "Response Param Error[用户不存在]"},
                                         {"server error", false, nullptr}}) {
    SCOPED_TRACE(c.name);
    if (c.refused) {
      portal.replyJSON(apiPath("member.php"), R"({"status":0,"msg":"用户不存在"})");
    } else {
      portal.replyStatus(apiPath("member.php"), 500);
    }
    // Opened as openProfile() does, but its load ends with a toast.
    profile = std::make_shared<VQUserInfoViewController>();
    profile->setUid(std::string("8"));
    push(profile);
    ASSERT_TRUE(portal.waitForRequests(apiPath("member.php"), 1));
    // Unlike openProfile(), this waits for a toast rather than for the HUD to go away.
    ASSERT_TRUE(waitFor([&] { return !shownToasts().empty(); }));
    finishTransitions();
    const std::string toast = shownToasts().back();
    if (c.why) {
      EXPECT_EQ(toast, c.why);
    }
    // After a failed load there is no userinfo(), section 0 is empty, section 1 keeps the log-out
    // row and the refresh button stays hidden.
    EXPECT_FALSE(profile->userinfo());
    EXPECT_EQ(profile->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(profile->tableView()->numberOfRowsInSection(1), 1);
    EXPECT_TRUE(driver.findViewWithText("退出登录"));
    EXPECT_TRUE(profile->refreshBtn()->isHidden());
    clearToasts();
    EXPECT_TRUE(shownToasts().empty());
    // The line over the log-out row repeats the toast after the "未能读取用户信息：" prefix, and it must
    // remain after the toasts are cleared.
    EXPECT_TRUE(driver.findViewWithText("未能读取用户信息：" + toast)) << "the reason stays after the toast";
    nav->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

}  // namespace
