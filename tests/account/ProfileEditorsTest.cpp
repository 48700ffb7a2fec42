/*
 * Tests the profile editors against a test portal whose memberinfo.php accepts every update unless
 * refuseUpdates is called: the field editor, presented in its own navigation controller; the sex
 * chooser and the password form, both pushed. RecordingEditDelegate stands in for the profile and
 * keeps each report as "type value"; lastUpdate reads the form fields of the latest memberinfo.php
 * request. portal.hold and release keep an update in flight, to show that a second save starts
 * nothing and that leaving an editor mid-update still applies the change. The last test drives
 * VQUserInfoViewController itself, to show it opens each editor and applies what they report.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountScreenTest.h"
#include "account/UserInfoEditDelegate.h"
#include "account/VQUserInfoViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "portal/UserInfo.h"
#include "account/VQUserChangePwdViewController.h"
#include "account/VQUserInfoEditViewController.h"
#include "account/VQUserSexChangeViewController.h"
#include "foundation/Sandbox.h"
#include "kits/SecureStore.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"

namespace {

// Records what the editors report.
class RecordingEditDelegate : public NSObject, public UserInfoEditDelegate {
 public:
  // Joins type and value with one space, so type 2 with 女 gives "2 女"; reports keep their order
  // and duplicates, so a report made twice shows as two entries.
  void updateUserInfo_value(long type, const std::string& value) override {
    reports.push_back(std::to_string(type) + " " + value);
  }
  std::vector<std::string> reports;
};

using EditorFields = std::map<std::string, std::string>;

class ProfileEditorsTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    recorder = std::make_shared<RecordingEditDelegate>();
    // Accepts by default; refuseUpdates swaps in status 0 with a message, which the editors show
    // as the toast "Response Param Error[修改失败]".
    portal.replyJSON(apiPath("memberinfo.php"), R"({"status":1,"msg":"修改成功"})");
  }
  void refuseUpdates() { portal.replyJSON(apiPath("memberinfo.php"), R"({"status":0,"msg":"修改失败"})"); }

  // The field editor, presented in its own navigation controller as the profile does.
  std::shared_ptr<VQUserInfoEditViewController> openFieldEditor(long type, const std::string& value) {
    auto editor = std::make_shared<VQUserInfoEditViewController>();
    // uid "8" is what every expected form below carries as its uid field.
    editor->setUid(std::string("8"));
    editor->setType(type);
    editor->setValue(value);
    // The delegate is set through its UserInfoEditDelegate base; DelegateIsHeldWeakly shows the
    // editor does not keep it alive.
    editor->setDelegate(std::static_pointer_cast<UserInfoEditDelegate>(recorder));
    // Presented, not pushed, so the editor closes by dismissal from rootScreen, and
    // presentedViewController tells whether it is still open.
    rootScreen->presentViewController_animated_completion(std::make_shared<UINavigationController>(editor), false,
                                                          nullptr);
    driver.runUntilIdle();
    return editor;
  }
  std::shared_ptr<VQUserSexChangeViewController> openSexChooser(const std::string& value) {
    auto chooser = std::make_shared<VQUserSexChangeViewController>();
    chooser->setUid(std::string("8"));
    chooser->setType(UserInfoEditFieldSex);
    chooser->setValue(value);
    chooser->setDelegate(std::static_pointer_cast<UserInfoEditDelegate>(recorder));
    // Pushed, so closing shows as nav's top controller going back to rootScreen.
    push(chooser);
    return chooser;
  }
  std::shared_ptr<VQUserChangePwdViewController> openPasswordForm() {
    auto form = std::make_shared<VQUserChangePwdViewController>();
    push(form);
    return form;
  }
  static std::shared_ptr<UITextField> passwordField(const std::shared_ptr<VQUserChangePwdViewController>& form,
                                                    long row) {
    // Rows are in section 0, and each text field is its cell's accessory view; the result is null
    // when the row has no cell or the accessory is not a text field.
    auto cell = form->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    return cell ? std::dynamic_pointer_cast<UITextField>(cell->accessoryView()) : nullptr;
  }
  bool tapSexRow(const std::shared_ptr<VQUserSexChangeViewController>& chooser, long row) {
    auto cell = chooser->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    return cell && driver.tap(cell);
  }
  static bool rightItemEnabled(const std::shared_ptr<UIViewController>& screen) {
    auto item = screen->navigationItem()->rightBarButtonItem();
    // A missing right item counts as disabled.
    return item && item->isEnabled();
  }
  EditorFields lastUpdate() const {
    auto request = portal.lastRequest(apiPath("memberinfo.php"));
    // With no memberinfo.php request the result is {"none": ""}, which matches no expected form,
    // so a missing request fails the comparison rather than passing as an empty map.
    return request ? request->form : EditorFields{{"none", ""}};
  }

  std::shared_ptr<RecordingEditDelegate> recorder;
};

// Code 0 gives 昵称, 1 gives 邮箱 and 4 gives 推荐人, and only 4 has a placeholder. In every case the
// field is 30 points tall at y 10 across the view, is editing as soon as the editor opens, and
// save starts disabled because the text is unchanged.
TEST_F(ProfileEditorsTest, FieldEditorLooksByCode) {
  struct Case {
    long type;
    const char* value;
    const char* title;
    const char* placeholder;
  };
  for (const Case& c : std::vector<Case>{{0, "小李", "昵称", ""},
                                         {1, "li@lanvey.example", "邮箱", ""},
                                         {4, "", "推荐人", "请输入推荐人姓名或者手机号码"}}) {
    SCOPED_TRACE(c.title);
    auto editor = openFieldEditor(c.type, c.value);
    EXPECT_EQ(editor->title().value_or(""), c.title);
    EXPECT_EQ(editor->textFiled()->text(), c.value);
    EXPECT_EQ(editor->textFiled()->placeholder().value_or(""), c.placeholder);
    EXPECT_EQ(editor->textFiled()->frame(), CGRectMake(0, 10, editor->view()->bounds().size.width, 30));
    EXPECT_TRUE(editor->textFiled()->isEditing());
    EXPECT_EQ(editor->navigationItem()->leftBarButtonItem()->title().value_or(""), "取消");
    EXPECT_EQ(editor->navigationItem()->rightBarButtonItem()->title().value_or(""), "保存");
    EXPECT_FALSE(rightItemEnabled(editor));
    rootScreen->dismissViewControllerAnimated_completion(false, nullptr);
    driver.runUntilIdle();
  }
}

// Save turns on only for text that is non-empty and differs from the starting value: deleting both
// characters of 小李 and typing them back leaves it off, while appending 子 turns it on. A deletes
// value of -1 means the clear button is used instead.
TEST_F(ProfileEditorsTest, SaveIsOnForANewNonEmptyText) {
  struct Case {
    const char* name;
    int deletes;        // characters deleted first
    const char* typed;  // then typed
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"the same nickname again", 2, "小李", false},
      {"everything deleted", 2, "", false},
      {"one more character", 0, "子", true},
      {"a different nickname", 2, "老王", true},
      {"cleared with the clear button", -1, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = openFieldEditor(UserInfoEditFieldNickname, "小李");
    auto field = editor->textFiled();
    if (c.deletes < 0) {
      field->clearText();
    } else {
      for (int i = 0; i < c.deletes; ++i) field->deleteBackward();
    }
    if (*c.typed) type(field, c.typed);
    driver.runUntilIdle();
    EXPECT_EQ(rightItemEnabled(editor), c.enabled);
    rootScreen->dismissViewControllerAnimated_completion(false, nullptr);
    driver.runUntilIdle();
  }
}

TEST_F(ProfileEditorsTest, FieldEditorSendsItsKeyAndReportsOnce) {
  struct Case {
    long type;
    const char* key;
  };
  // Each code sends its own form key: 0 sends truename, 1 sends email and 4 sends question.
  for (const Case& c : std::vector<Case>{{0, "truename"}, {1, "email"}, {4, "question"}}) {
    SCOPED_TRACE(c.key);
    recorder->reports.clear();
    auto editor = openFieldEditor(c.type, "");
    type(editor->textFiled(), "新值 & more");
    ASSERT_TRUE(tapButton("保存"));
    // A second save called directly while the first is in flight must send no request.
    editor->save(nullptr);  // a second save while the first is in flight starts nothing
    ASSERT_TRUE(waitFor([&] { return !editor->isSaving(); }));
    finishTransitions();
    // The form holds only uid, the one key and version 1.0.0, and the value keeps its " & more"
    // intact.
    EXPECT_EQ(lastUpdate(), (EditorFields{{"uid", "8"}, {c.key, "新值 & more"}, {"version", "1.0.0"}}));
    // Exactly one report per save, even after the second save call.
    EXPECT_EQ(recorder->reports, std::vector<std::string>{std::to_string(c.type) + " 新值 & more"});
    EXPECT_FALSE(rootScreen->presentedViewController());  // dismissed
    EXPECT_TRUE(ProgressHUD::visibleHUDs().empty());
  }
  // Three cases give three requests, one each, which shows the extra save calls sent nothing.
  EXPECT_EQ(portal.requestCount(apiPath("memberinfo.php")), 3u);
}

TEST_F(ProfileEditorsTest, FieldEditorStaysAfterAFailureAndCancelSendsNothing) {
  refuseUpdates();
  auto editor = openFieldEditor(UserInfoEditFieldEmail, "old@lanvey.example");
  type(editor->textFiled(), "x");
  ASSERT_TRUE(tapButton("保存"));
  // A refusal shows the toast, reports nothing and leaves the editor presented.
  ASSERT_TRUE(waitForToast("Response Param Error[修改失败]"));
  finishTransitions();
  EXPECT_TRUE(recorder->reports.empty());
  EXPECT_TRUE(rootScreen->presentedViewController());
  clearToasts();

  // Requests are cleared so the count below holds only what cancel sends, which must be none.
  portal.clearRequests();
  ASSERT_TRUE(tapButton("取消"));
  finishTransitions();
  EXPECT_FALSE(rootScreen->presentedViewController());
  EXPECT_EQ(portal.requestCount(), 0u);
  EXPECT_TRUE(recorder->reports.empty());
}

TEST_F(ProfileEditorsTest, DelegateIsHeldWeakly) {
  auto editor = openFieldEditor(UserInfoEditFieldNickname, "a");
  std::weak_ptr<RecordingEditDelegate> gone = recorder;
  // The test's reference was the only one, so once it is reset the editor's delegate is null, and
  // a save still completes and dismisses.
  recorder.reset();
  EXPECT_FALSE(gone.lock());
  EXPECT_FALSE(editor->delegate());
  type(editor->textFiled(), "b");
  ASSERT_TRUE(tapButton("保存"));
  ASSERT_TRUE(waitFor([&] { return !editor->isSaving(); }));
  finishTransitions();
  EXPECT_FALSE(rootScreen->presentedViewController());
}

TEST_F(ProfileEditorsTest, SexChooserRowsAndCurrentRow) {
  // 女 is row 1 and carries the checkmark; tapping that current row pops the chooser without
  // sending anything.
  auto chooser = openSexChooser("女");
  EXPECT_EQ(chooser->title().value_or(""), "性别");
  EXPECT_EQ(chooser->currentIndex(), 1);
  auto table = chooser->tableView();
  ASSERT_EQ(table->numberOfRowsInSection(0), 2);
  auto male = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(0, 0));
  auto female = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0));
  ASSERT_TRUE(male && female);
  EXPECT_EQ(male->textLabel()->text(), "男");
  EXPECT_EQ(female->textLabel()->text(), "女");
  EXPECT_EQ(male->accessoryType(), UITableViewCellAccessoryNone);
  EXPECT_EQ(female->accessoryType(), UITableViewCellAccessoryCheckmark);

  // The current row only closes the chooser.
  ASSERT_TRUE(tapSexRow(chooser, 1));
  finishTransitions();
  EXPECT_EQ(nav->topViewController(), rootScreen);
  // Idle is reached before requests are counted, so a late request would still be seen.
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(), 0u);
  EXPECT_TRUE(recorder->reports.empty());
}

TEST_F(ProfileEditorsTest, SexChooserSendsTheOtherRowAndClosesEitherWay) {
  struct Case {
    const char* name;
    const char* current;
    long row;
    bool refused;
    const char* sex;
    std::vector<std::string> reports;
  };
  // Row 0 (男) sends sex "1" and row 1 (女) sends "2"; the report uses type 2 with the row's text.
  // When refused, the request is still sent, a toast is shown, nothing is reported, and the
  // chooser closes all the same.
  const std::vector<Case> cases = {
      {"男 to 女", "男", 1, false, "2", {"2 女"}},
      {"女 to 男", "女", 0, false, "1", {"2 男"}},
      {"refused", "男", 1, true, "2", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->reports.clear();
    if (c.refused) refuseUpdates();
    auto chooser = openSexChooser(c.current);
    ASSERT_TRUE(tapSexRow(chooser, c.row));
    // currentIndex moves to the tapped row at once, before any reply arrives.
    EXPECT_EQ(chooser->currentIndex(), c.row);
    ASSERT_TRUE(waitFor([&] { return !chooser->isSaving(); }));
    finishTransitions();
    EXPECT_EQ(lastUpdate(), (EditorFields{{"uid", "8"}, {"sex", c.sex}, {"version", "1.0.0"}}));
    EXPECT_EQ(recorder->reports, c.reports);
    EXPECT_EQ(nav->topViewController(), rootScreen);
    if (c.refused) {
      EXPECT_EQ(shownToasts(), std::vector<std::string>{"Response Param Error[修改失败]"});
    }
    clearToasts();
  }
}

TEST_F(ProfileEditorsTest, EditorsStartOneUpdateAtATime) {
  storeUser("8", "lanvey", "兰维市民", "demo123");
  portal.hold(apiPath("memberinfo.php"));
  auto chooser = openSexChooser("男");
  ASSERT_TRUE(tapSexRow(chooser, 1));
  ASSERT_TRUE(portal.waitForRequests(apiPath("memberinfo.php"), 1));
  // The overlay covers the rows; a selection reaching the chooser anyway starts nothing.
  chooser->tableView_didSelectRowAtIndexPath(chooser->tableView(), NSIndexPath::indexPathForRow_inSection(0, 0));
  ASSERT_TRUE(waitUntilIdle(1));
  EXPECT_EQ(portal.requestCount(apiPath("memberinfo.php")), 1u);
  portal.release(apiPath("memberinfo.php"));
  ASSERT_TRUE(waitFor([&] { return !chooser->isSaving(); }));
  finishTransitions();
  EXPECT_EQ(recorder->reports, std::vector<std::string>{"2 女"});

  portal.clearRequests();
  portal.hold(apiPath("memberinfo.php"));
  auto form = openPasswordForm();
  type(passwordField(form, 1), "demo123");
  type(passwordField(form, 2), "newpass1");
  type(passwordField(form, 3), "newpass1");
  ASSERT_TRUE(tapButton("完成"));
  ASSERT_TRUE(portal.waitForRequests(apiPath("memberinfo.php"), 1));
  // A second save on the password form while its update is held must send no request either.
  form->save(nullptr);
  ASSERT_TRUE(waitUntilIdle(1));
  EXPECT_EQ(portal.requestCount(apiPath("memberinfo.php")), 1u);
  portal.release(apiPath("memberinfo.php"));
  ASSERT_TRUE(waitFor([&] { return !form->isSaving(); }));
  finishTransitions();
  // Once released, the accepted password replaces the stored one.
  EXPECT_EQ(FCUser::currentUser()->pwd.value_or(""), "newpass1");
}

// An editor closed while its accepted update runs still reports the change
// to the profile (the portal holds it), without a toast.
TEST_F(ProfileEditorsTest, ChangesAcceptedAfterTheEditorWasLeftStillReachTheProfile) {
  // Each case starts an update, holds it and leaves the editor; after release the report still
  // arrives, with no toast and no editor left on screen. ASSERT inside a case's lambda returns
  // only from that lambda.
  storeUser("8", "lanvey", "兰维市民", "demo123");
  struct Case {
    const char* name;
    std::function<void()> startAndLeave;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"field editor",
       [&] {
         auto editor = openFieldEditor(0, "");
         type(editor->textFiled(), "新昵称");
         ASSERT_TRUE(tapButton("保存"));
         ASSERT_TRUE(portal.waitForRequests(apiPath("memberinfo.php"), 1));
         rootScreen->dismissViewControllerAnimated_completion(false, nullptr);
       },
       "0 新昵称"},
      {"sex chooser",
       [&] {
         auto chooser = openSexChooser("男");
         ASSERT_TRUE(tapSexRow(chooser, 1));
         ASSERT_TRUE(portal.waitForRequests(apiPath("memberinfo.php"), 1));
         nav->popViewControllerAnimated(false);
       },
       "2 女"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->reports.clear();
    portal.clearRequests();
    portal.hold(apiPath("memberinfo.php"));
    c.startAndLeave();
    driver.runUntilIdle();
    // Toasts are cleared before release, so shownToasts afterwards holds only what the reply
    // itself caused.
    clearToasts();
    portal.release(apiPath("memberinfo.php"));
    ASSERT_TRUE(waitFor([&] { return !recorder->reports.empty(); }));
    ASSERT_TRUE(waitUntilIdle());
    finishTransitions();
    EXPECT_EQ(recorder->reports, std::vector<std::string>{c.report});
    EXPECT_TRUE(shownToasts().empty());
    EXPECT_EQ(nav->topViewController(), rootScreen);
    EXPECT_FALSE(rootScreen->presentedViewController());
  }
}

// As above, for the password form popped mid-update: the new password is stored and no toast
// appears.
TEST_F(ProfileEditorsTest, PasswordAcceptedAfterTheFormWasLeftIsStillKept) {
  storeUser("8", "lanvey", "兰维市民", "demo123");
  portal.hold(apiPath("memberinfo.php"));
  auto form = openPasswordForm();
  type(passwordField(form, 1), "demo123");
  type(passwordField(form, 2), "newpass1");
  type(passwordField(form, 3), "newpass1");
  ASSERT_TRUE(tapButton("完成"));
  ASSERT_TRUE(portal.waitForRequests(apiPath("memberinfo.php"), 1));
  nav->popViewControllerAnimated(false);  // the form goes while the update is in flight
  driver.runUntilIdle();
  clearToasts();
  portal.release(apiPath("memberinfo.php"));
  ASSERT_TRUE(waitFor([&] { return !form->isSaving(); }));
  driver.runUntilIdle();
  EXPECT_EQ(FCUser::currentUser()->pwd.value_or(""), "newpass1");
  EXPECT_TRUE(shownToasts().empty());
  EXPECT_EQ(nav->topViewController(), rootScreen);
}

// Row 0 holds the stored user name and is neither secure nor enabled; rows 1 to 3 are secure and
// enabled. Each field's tag equals its row.
TEST_F(ProfileEditorsTest, PasswordFormRows) {
  storeUser("8", "lanvey", "兰维市民", "demo123");
  auto form = openPasswordForm();
  EXPECT_EQ(form->title().value_or(""), "修改密码");
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"用户名", ""}, {"旧密码", "请输入旧密码"}, {"新密码", "请输入新密码"}, {"确认密码", "请再次输入新密码"}};
  for (long row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    auto cell = form->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(row, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), rows[row].first);
    auto field = passwordField(form, row);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->frame().size, CGSizeMake(200, 30));
    EXPECT_EQ(field->tag(), row);
    EXPECT_EQ(field->placeholder().value_or(""), rows[row].second);
    EXPECT_EQ(field->isSecureTextEntry(), row != 0);
    EXPECT_EQ(field->isEnabled(), row != 0);
  }
  EXPECT_EQ(passwordField(form, 0)->text(), "lanvey");
  EXPECT_FALSE(rightItemEnabled(form));
  // A password field's keyboard reads 完成 on its return key.
  ASSERT_TRUE(driver.tap(passwordField(form, 1)));
  ASSERT_TRUE(UIKeyboard::isVisible());
  std::vector<std::string> returnKeys;
  for (const auto& key : UIKeyboard::keys()) {
    if (key.kind == UIKeyboard::KeyKind::Return) returnKeys.push_back(key.label);
  }
  EXPECT_EQ(returnKeys, std::vector<std::string>{"完成"});
}

// Done needs six units in each of the three fields. abcde has five, so it stays off; 密码密码密 is five
// characters and also stays off, even though its UTF-8 form is longer. Each emoji counts as two
// units, so three of them make six and turn it on.
TEST_F(ProfileEditorsTest, DoneIsOnWhenAllThreeHoldSixUnits) {
  storeUser("8", "lanvey", "兰维市民", "demo123");
  struct Case {
    const char* name;
    const char* old;
    const char* fresh;
    const char* twice;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"all six", "abcdef", "ghijkl", "mnopqr", true},
      {"old five", "abcde", "ghijkl", "mnopqr", false},
      {"new five Chinese", "abcdef", "密码密码密", "mnopqr", false},
      {"confirmation empty", "abcdef", "ghijkl", "", false},
      {"emoji count two", "😀😀😀", "😀😀😀", "😀😀😀", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = openPasswordForm();
    if (*c.old) type(passwordField(form, 1), c.old);
    if (*c.fresh) type(passwordField(form, 2), c.fresh);
    if (*c.twice) type(passwordField(form, 3), c.twice);
    EXPECT_EQ(rightItemEnabled(form), c.enabled);
    nav->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

// The old password is checked against the stored one and the two new entries against each other
// before anything is sent; either failure shows its toast, sends no request and keeps the form on
// top.
TEST_F(ProfileEditorsTest, PasswordChecksSendNothing) {
  storeUser("8", "lanvey", "兰维市民", "demo123");
  struct Case {
    const char* name;
    const char* old;
    const char* fresh;
    const char* twice;
    const char* toast;
  };
  const std::vector<Case> cases = {
      {"wrong old password", "demo124", "newpass1", "newpass1", "旧密码不正确,请重新输入"},
      {"new passwords differ", "demo123", "newpass1", "newpass2", "两次输入的新密码不一样,请重新输入"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = openPasswordForm();
    type(passwordField(form, 1), c.old);
    type(passwordField(form, 2), c.fresh);
    type(passwordField(form, 3), c.twice);
    ASSERT_TRUE(tapButton("完成"));
    driver.runUntilIdle();
    EXPECT_EQ(shownToasts(), std::vector<std::string>{c.toast});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(portal.requestCount(), 0u);
    EXPECT_EQ(nav->topViewController(), form);
    nav->popToRootViewControllerAnimated(false);
    clearToasts();
  }
}

// After acceptance the new password lives in the current user, but the archive at userSavedPath
// has no "pwd" key and no copy of it, and neither the old nor the new password appears in the
// captured log.
TEST_F(ProfileEditorsTest, AcceptedPasswordIsKeptInTheCredentialStoreOnly) {
  storeUser("8", "lanvey", "兰维市民", "demo123");
  Log::beginCapture();
  auto form = openPasswordForm();
  type(passwordField(form, 1), "demo123");
  type(passwordField(form, 2), "N3w-Secret");
  type(passwordField(form, 3), "N3w-Secret");
  ASSERT_TRUE(tapButton("完成"));
  ASSERT_TRUE(waitForToast("密码修改成功"));
  finishTransitions();
  EXPECT_EQ(lastUpdate(), (EditorFields{{"uid", "8"}, {"password", "N3w-Secret"}, {"version", "1.0.0"}}));
  EXPECT_EQ(nav->topViewController(), rootScreen);
  EXPECT_EQ(FCUser::currentUser()->pwd.value_or(""), "N3w-Secret");
  std::string archive;
  ASSERT_TRUE(FileUtil::readFile(FCUser::userSavedPath(), archive));
  EXPECT_FALSE(nlohmann::json::parse(archive).contains("pwd"));
  EXPECT_EQ(archive.find("N3w-Secret"), std::string::npos);
  EXPECT_TRUE(logLinesContaining("N3w-Secret").empty());
  EXPECT_TRUE(logLinesContaining("demo123").empty());
  Log::endCapture();
}

// A refusal keeps the form on top, and the stored password stays demo123.
TEST_F(ProfileEditorsTest, RefusedPasswordKeepsTheFormAndTheOldPassword) {
  storeUser("8", "lanvey", "兰维市民", "demo123");
  refuseUpdates();
  auto form = openPasswordForm();
  type(passwordField(form, 1), "demo123");
  type(passwordField(form, 2), "newpass1");
  type(passwordField(form, 3), "newpass1");
  ASSERT_TRUE(tapButton("完成"));
  ASSERT_TRUE(waitForToast("Response Param Error[修改失败]"));
  finishTransitions();
  EXPECT_EQ(nav->topViewController(), form);
  EXPECT_EQ(FCUser::currentUser()->pwd.value_or(""), "demo123");
}

// The profile screen opens each editor as it should and applies what they report.
TEST_F(ProfileEditorsTest, ProfileOpensTheEditorsAndAppliesTheirReports) {
  storeUser("8", "lanvey", "兰维市民", "demo123");
  // The member reply gives sex "2", which the chooser later shows as 女 at index 1.
  portal.replyJSON(
      apiPath("member.php"),
      R"({"status":1,"user":{"id":"8","name":"lanvey","truename":"兰维市民","email":"r@l.example","sex":"2"}})");
  auto profile = std::make_shared<VQUserInfoViewController>();
  profile->setUid(std::string("8"));
  push(profile);
  ASSERT_TRUE(waitFor([&] { return profile->userinfo() != nullptr; }));

  struct Case {
    long type;
    const char* value;  // what the editor starts with; nullptr: a pushed screen
  };
  // Codes 0, 1 and 4 present the field editor, with the profile as delegate and its starting value
  // taken from the profile: the truename for 0, the email for 1, empty for 4. Code 2 pushes the
  // sex chooser and code 3 pushes the password form.
  for (const Case& c : std::vector<Case>{{0, "兰维市民"}, {1, "r@l.example"}, {4, ""}, {2, nullptr}, {3, nullptr}}) {
    SCOPED_TRACE(c.type);
    profile->userInfoEdit(c.type);
    finishTransitions();
    if (c.value) {
      auto presented = std::dynamic_pointer_cast<UINavigationController>(profile->presentedViewController());
      ASSERT_TRUE(presented);
      auto editor = std::dynamic_pointer_cast<VQUserInfoEditViewController>(presented->topViewController());
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->type(), c.type);
      EXPECT_EQ(editor->uid().value_or(""), "8");
      // value_or("?") keeps a missing value from matching the empty value expected for code 4.
      EXPECT_EQ(editor->value().value_or("?"), c.value);
      EXPECT_EQ(editor->delegate(), profile);
      profile->dismissViewControllerAnimated_completion(false, nullptr);
    } else if (c.type == UserInfoEditFieldSex) {
      auto chooser = std::dynamic_pointer_cast<VQUserSexChangeViewController>(nav->topViewController());
      ASSERT_TRUE(chooser);
      EXPECT_EQ(chooser->value().value_or(""), "女");
      EXPECT_EQ(chooser->currentIndex(), 1);
      nav->popViewControllerAnimated(false);
    } else {
      EXPECT_TRUE(std::dynamic_pointer_cast<VQUserChangePwdViewController>(nav->topViewController()));
      nav->popViewControllerAnimated(false);
    }
    driver.runUntilIdle();
  }

  // Counts UserIconUpdate notifications: an email report posts none, while a nickname report
  // updates both the profile and the current user, leaves the password as it was, and posts
  // exactly one.
  int iconUpdates = 0;
  auto observer = NSNotificationCenter::defaultCenter().addObserverForName(
      UserIconUpdate, [&](const NSNotification&) { ++iconUpdates; });
  profile->updateUserInfo_value(UserInfoEditFieldEmail, "new@l.example");
  EXPECT_EQ(profile->userinfo()->email.value_or(""), "new@l.example");
  EXPECT_EQ(iconUpdates, 0);
  profile->updateUserInfo_value(UserInfoEditFieldNickname, "小兰");
  EXPECT_EQ(profile->userinfo()->nickname.value_or(""), "小兰");
  EXPECT_EQ(FCUser::currentUser()->nickname.value_or(""), "小兰");
  EXPECT_EQ(FCUser::currentUser()->pwd.value_or(""), "demo123");
  EXPECT_EQ(iconUpdates, 1);
}

}  // namespace
