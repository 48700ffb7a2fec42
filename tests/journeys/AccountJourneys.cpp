// An account as a person keeps it: registered once on the demo portal, it is
// still there, with its profile, when the program starts again on the same
// sandbox; a stored user the portal no longer knows is told so.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "journeys/Journey.h"

namespace {

class AccountJourney : public JourneyTest {};

constexpr const char* kRegister =
    "tab 4\n"
    "tapid avatar\n"
    "tap 注册\n"
    "tap 昵称\n"
    "type 小明\n"
    "tap 用户名\n"
    "type ming01\n"
    "tap 邮箱\n"
    "type ming@lanvey.cn\n"
    "tap 密码\n"
    "type secret1\n"
    "tap 确认密码\n"
    "type secret1\n"
    "return\n"
    "tap 注册\n"
    // The form shows the nickname typed: the account is there once it has closed.
    "until not VQSignInViewController\n"
    "until 小明\n";

// Whether the registration form closed: until then the nickname shows in its
// own field, and a program ended meanwhile leaves no account.
bool registered(const JourneyRun& run) {
  return run.after("until not VQSignInViewController").said.find("refused") == std::string::npos;
}

constexpr const char* kOpenProfile =
    "until not VQStartView\n"
    "tab 4\n"
    "tapid avatar\n";

TEST_F(AccountJourney, ARegisteredAccountLastsFromOneRunToTheNext) {
  const JourneyRun first = journey(std::string(kCloseGuide) + kRegister, "--mute");
  ASSERT_EQ(first.status, 0) << first.transcript();
  ASSERT_TRUE(registered(first)) << first.transcript();
  ASSERT_TRUE(showsText(first.after("until 小明").screen, "小明")) << first.transcript();

  const JourneyRun again = journey(std::string(kOpenProfile) + "until ming@lanvey.cn\n", "--mute");
  ASSERT_EQ(again.status, 0) << again.transcript();
  const std::string& profile = again.after("until ming@lanvey.cn").screen;
  EXPECT_TRUE(showsText(profile, "ming01")) << profile;
  EXPECT_TRUE(showsText(profile, "小明")) << profile;
  EXPECT_TRUE(showsText(profile, "ming@lanvey.cn")) << profile;
  EXPECT_FALSE(showsText(profile, "未能读取用户信息：Response Param Error[用户不存在]")) << profile;
}

// The portal forgot the account (its data removed): the profile says so and
// keeps its log-out row, never an empty page without a word.
TEST_F(AccountJourney, AStoredUserThePortalDoesNotKnowIsToldSo) {
  const JourneyRun first = journey(std::string(kCloseGuide) + kRegister, "--mute");
  ASSERT_EQ(first.status, 0) << first.transcript();
  ASSERT_TRUE(registered(first)) << first.transcript();
  std::filesystem::remove_all(sandboxRoot + "/app/Library/DemoPortal");

  const JourneyRun again = journey(std::string(kOpenProfile) + "until 退出登录\nuntil 未能读取\n", "--mute");
  ASSERT_EQ(again.status, 0) << again.transcript();
  const std::string& profile = again.after("until 未能读取").screen;
  EXPECT_TRUE(showsText(profile, "未能读取用户信息：Response Param Error[用户不存在]")) << profile;
  EXPECT_TRUE(showsText(profile, "退出登录")) << profile;
}

}  // namespace
