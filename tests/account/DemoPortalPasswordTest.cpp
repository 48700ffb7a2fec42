#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>

#include "DemoPortal.h"
#include "PasswordHash.h"
#include "foundation/Sandbox.h"
#include "support/OrbentaTest.h"

namespace {

using nlohmann::json;

// The demo portal with a state folder, asked over the wire.
class DemoPortalPasswordTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    state = FileUtil::join(sandboxRoot, "Library/DemoPortal");
  }
  void TearDown() override {
    PasswordHash::setRandomSourceForTesting(nullptr);
    OrbentaTest::TearDown();
  }

  // The reply to a script of the JSON interface, as JSON (null when none came).
  static json ask(const DemoPortal& demo, const std::string& script, const httplib::Params& form) {
    httplib::Client client("127.0.0.1", demo.port());
    client.set_read_timeout(60);
    auto result = client.Post("/do/myapi/" + script, form);
    EXPECT_TRUE(result) << script;
    if (!result) return nullptr;
    return json::parse(result->body, nullptr, false);
  }
  static bool logsIn(const DemoPortal& demo, const std::string& name, const std::string& password) {
    return ask(demo, "login.php", {{"username", name}, {"password", password}}).value("status", -1) == 1;
  }

  std::string stateFile() const { return FileUtil::join(state, "portal-state.json"); }
  std::string stateText() const {
    std::string text;
    EXPECT_TRUE(FileUtil::readFile(stateFile(), text));
    return text;
  }
  // The kept user of a log-in name (null when none).
  json keptUser(const std::string& name) const {
    const json kept = json::parse(stateText(), nullptr, false);
    if (!kept.is_object() || !kept.contains("users")) return nullptr;
    for (const auto& user : kept["users"]) {
      if (user.value("username", "") == name) return user;
    }
    return nullptr;
  }

  std::string state;
};

struct LogIn {
  const char* name;
  const char* username;
  const char* password;
  bool accepted;
};

// Registered, changed and sample accounts as the state file keeps them: no
// password in it, each account's salted hash of its own; the right
// password logs in and any other does not, before and after a restart.
TEST_F(DemoPortalPasswordTest, TheStateKeepsNoPasswordAndTheRightOneLogsIn) {
  {
    DemoPortal demo("", state);
    ASSERT_TRUE(demo.start());
    ASSERT_EQ(ask(demo, "reg.php", {{"username", "ming01"}, {"password", "secret1"}}).value("status", -1), 1);
    ASSERT_EQ(ask(demo, "reg.php", {{"username", "hong02"}, {"password", "secret1"}}).value("status", -1), 1);
    ASSERT_EQ(ask(demo, "reg.php", {{"username", "li03"}, {"password", "first1"}}).value("status", -1), 1);
    const json li = ask(demo, "login.php", {{"username", "li03"}, {"password", "first1"}});
    ASSERT_EQ(li.value("status", -1), 1) << li.dump();
    const json changed =
        ask(demo, "memberinfo.php", {{"uid", li["user"]["id"].get<std::string>()}, {"password", "second2"}});
    ASSERT_EQ(changed.value("status", -1), 1) << changed.dump();
    demo.stop();
  }

  const std::string text = stateText();
  for (const char* password : {"secret1", "first1", "second2", "demo123"}) {
    EXPECT_EQ(text.find(password), std::string::npos) << password << " kept in the clear:\n" << text;
  }
  for (const char* name : {"ming01", "hong02", "li03", "lanvey"}) {
    SCOPED_TRACE(name);
    const json user = keptUser(name);
    ASSERT_TRUE(user.is_object());
    EXPECT_FALSE(user.contains("password")) << user.dump();
  }
  // The same password makes another hash with another salt.
  const json ming = keptUser("ming01"), hong = keptUser("hong02");
  ASSERT_TRUE(ming.is_object() && hong.is_object());
  EXPECT_NE(ming.dump(), hong.dump());
  const json mingRecord = ming.value("passwordHash", json()), hongRecord = hong.value("passwordHash", json());
  ASSERT_TRUE(mingRecord.is_object()) << ming.dump();
  EXPECT_NE(mingRecord.value("salt", ""), hongRecord.value("salt", ""));
  EXPECT_NE(mingRecord.value("hash", ""), hongRecord.value("hash", ""));

  const LogIn cases[] = {
      {"registered, right", "ming01", "secret1", true},
      {"registered, wrong", "ming01", "secret2", false},
      {"registered, empty", "ming01", "", false},
      {"same password, other account", "hong02", "secret1", true},
      {"changed, new password", "li03", "second2", true},
      {"changed, old password", "li03", "first1", false},
      {"sample user, right", "lanvey", "demo123", true},
      {"sample user, wrong", "lanvey", "demo12", false},
      {"no such user", "nobody", "secret1", false},
  };
  DemoPortal again("", state);
  ASSERT_TRUE(again.start());
  for (const LogIn& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(logsIn(again, c.username, c.password), c.accepted);
  }
  again.stop();
}

// A state file of an older run, which kept passwords in the clear, is
// rewritten hashed as soon as it is read; its accounts log in with their
// passwords as before.
TEST_F(DemoPortalPasswordTest, AnOlderStateWithPasswordsInTheClearIsRewrittenHashed) {
  ASSERT_TRUE(FileUtil::createDirectories(state));
  ASSERT_TRUE(FileUtil::writeFileAtomically(
      stateFile(), R"({"users": [{"id": "100", "username": "old01", "password": "oldpass1", "nickname": "老用户"},
                                 {"id": "8", "username": "lanvey", "password": "changed8", "nickname": "兰维市民"}],
                       "comments": {"12": [{"id": "100", "content": "still here", "username": "old01",
                                            "posttime": "1700000000"}]}})"));
  const LogIn cases[] = {
      {"kept account, its password", "old01", "oldpass1", true},
      {"kept account, another", "old01", "oldpass2", false},
      {"changed sample user, its new password", "lanvey", "changed8", true},
      {"changed sample user, the sample one", "lanvey", "demo123", false},
  };
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    DemoPortal demo("", state);
    // Rewritten on reading, before any request.
    const std::string text = stateText();
    EXPECT_EQ(text.find("oldpass1"), std::string::npos) << text;
    EXPECT_EQ(text.find("changed8"), std::string::npos) << text;
    EXPECT_NE(text.find("still here"), std::string::npos) << "the rest is kept\n" << text;
    const json old = keptUser("old01");
    ASSERT_TRUE(old.is_object()) << text;
    EXPECT_FALSE(old.contains("password")) << old.dump();
    EXPECT_EQ(old.value("nickname", ""), "老用户");
    ASSERT_TRUE(demo.start());
    for (const LogIn& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(logsIn(demo, c.username, c.password), c.accepted);
    }
    demo.stop();
  }
}

// An older state's password in the clear that cannot be hashed on reading
// stays as it was: its account still logs in with it.
TEST_F(DemoPortalPasswordTest, AnOlderPasswordThatCannotBeHashedStillLogsIn) {
  ASSERT_TRUE(FileUtil::createDirectories(state));
  ASSERT_TRUE(FileUtil::writeFileAtomically(
      stateFile(), R"({"users": [{"id": "100", "username": "old01", "password": "oldpass1"}]})"));
  PasswordHash::setRandomSourceForTesting([](unsigned char*, int) { return 0; });
  DemoPortal demo("", state);
  ASSERT_TRUE(demo.start());
  EXPECT_TRUE(logsIn(demo, "old01", "oldpass1"));
  EXPECT_FALSE(logsIn(demo, "old01", "oldpass2"));
  demo.stop();
}

// Without random bytes for a salt no hash can be made: a registration and a
// password change answer failure and keep the accounts as they were, in the
// running portal and in its state after a restart.
TEST_F(DemoPortalPasswordTest, NoHashMadeFailsTheRegistrationOrChangeAndKeepsTheAccounts) {
  std::string uid;
  json keptBefore;
  {
    DemoPortal demo("", state);
    ASSERT_TRUE(demo.start());
    const json li = ask(demo, "reg.php", {{"username", "li03"}, {"password", "first1"}, {"truename", "小李"}});
    ASSERT_EQ(li.value("status", -1), 1) << li.dump();
    uid = li["user"]["id"].get<std::string>();
    keptBefore = keptUser("li03");
    ASSERT_TRUE(keptBefore.is_object());

    PasswordHash::setRandomSourceForTesting([](unsigned char*, int) { return 0; });
    const json registered = ask(demo, "reg.php", {{"username", "ming01"}, {"password", "secret1"}});
    EXPECT_EQ(registered, json({{"status", 0}, {"msg", "注册失败，请稍后再试"}}));
    const json changed = ask(demo, "memberinfo.php", {{"uid", uid}, {"password", "second2"}, {"truename", "新名"}});
    EXPECT_EQ(changed, json({{"status", 0}, {"msg", "修改失败，请稍后再试"}}));
    // What needs no new hash still works meanwhile.
    EXPECT_TRUE(logsIn(demo, "li03", "first1"));
    const json other = ask(demo, "reg.php", {{"username", "li03"}, {"password", "x"}});
    EXPECT_EQ(other.value("msg", ""), "用户名已存在") << other.dump();
    PasswordHash::setRandomSourceForTesting(nullptr);

    EXPECT_FALSE(logsIn(demo, "ming01", "secret1"));
    EXPECT_FALSE(logsIn(demo, "li03", "second2"));
    const json profile = ask(demo, "member.php", {{"uid", uid}});
    EXPECT_EQ(profile["user"].value("truename", ""), "小李") << profile.dump();
    demo.stop();
  }
  EXPECT_TRUE(keptUser("ming01").is_null()) << stateText();
  EXPECT_EQ(keptUser("li03"), keptBefore);

  DemoPortal again("", state);
  ASSERT_TRUE(again.start());
  EXPECT_TRUE(logsIn(again, "li03", "first1"));
  EXPECT_FALSE(logsIn(again, "li03", "second2"));
  // The name is free: once hashes can be made it registers.
  EXPECT_EQ(ask(again, "reg.php", {{"username", "ming01"}, {"password", "secret1"}}).value("status", -1), 1);
  EXPECT_TRUE(logsIn(again, "ming01", "secret1"));
  again.stop();
}

}  // namespace
