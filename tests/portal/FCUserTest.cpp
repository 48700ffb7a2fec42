/*
 * Checks how the logged-in user is kept: a JSON archive at the documents directory's "user" file
 * holds the profile fields, and a secure-store item holds the password. Saving writes both,
 * reading joins them into a new record each time, and an archived "pwd" field is moved into the
 * store on first read. The tests cover an unreadable archive, clearing, start-up removal of a
 * password whose user is gone, and a failed save that puts the old item back. Each test gets a new
 * sandbox root, and the settings are reset afterwards.
 */
#include "portal/FCUser.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "kits/SecureStore.h"
#include "portal/Settings.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class FCUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().resetForTesting();
    root_ = Sandbox::makeTemporaryRoot();
  }
  void TearDown() override {
    // Reset so the item names set by PasswordItemNamesAreSettings do not carry into later tests,
    // which read the item under the default names.
    Settings::resetForTesting();
    // The error_code overload keeps a failed removal from throwing inside TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Builds a user from a server-style dictionary whose "id" and "truename" keys become mid and
  // nickname, as the first test shows. A null pwd leaves the password unset, which differs from an
  // empty string.
  static std::shared_ptr<FCUser> user(const char* pwd) {
    auto u = std::make_shared<FCUser>();
    u->initWithDictionary(json::parse(R"({"id":"77","name":"lin","truename":"Lin","icon":"http://p/u.png"})"));
    if (pwd) u->pwd = pwd;
    return u;
  }
  // Reads the password item under whatever service and account names apply now, or nullopt when
  // there is no item.
  static std::optional<std::string> item() {
    return SecureStore::passwordForService(FCUser::passwordItemService(), FCUser::passwordItemAccount());
  }
  // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot sit in a function that returns a
  // value. On a missing file, json::parse then throws on the empty string.
  static json archive() {
    std::string contents;
    EXPECT_TRUE(FileUtil::readFile(FCUser::userSavedPath(), contents));
    return json::parse(contents);
  }
  // ASSERT_TRUE in a void helper ends only the helper, not the calling test.
  static void writeArchive(const json& content) {
    ASSERT_TRUE(FileUtil::writeFileAtomically(FCUser::userSavedPath(), content.dump()));
  }

  std::string root_;
};

TEST_F(FCUserTest, SavedUserReadsBackWithPasswordFromTheStoreOnly) {
  // The sandbox root is new, so no archive exists yet.
  EXPECT_EQ(FCUser::currentUser(), nullptr) << "logged out at first";
  ASSERT_TRUE(FCUser::saveCurrentUser(user("s3cret&pw")));

  EXPECT_EQ(FCUser::userSavedPath(), FileUtil::join(Sandbox::documentsDirectory(), "user"));
  const json stored = archive();
  // The archive renames keys (id to uid, truename to nickname), adds the "$class" tag and has no
  // pwd key at all.
  EXPECT_EQ(stored, json::parse(R"({"$class":"FCUser","uid":"77","name":"lin","nickname":"Lin",
      "icon":"http://p/u.png"})"));
  std::string bytes;
  FileUtil::readFile(FCUser::userSavedPath(), bytes);
  // Searches the raw bytes rather than the parsed JSON, so the password may appear in no field or
  // value.
  EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
  EXPECT_EQ(item(), "s3cret&pw");

  auto read = FCUser::currentUser();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mid, "77");
  EXPECT_EQ(read->name, "lin");
  EXPECT_EQ(read->nickname, "Lin");
  EXPECT_EQ(read->icon, "http://p/u.png");
  EXPECT_EQ(read->pwd, "s3cret&pw");
}

TEST_F(FCUserTest, EachReadIsAFreshRecordAndUnsavedChangesStoreNothing) {
  ASSERT_TRUE(FCUser::saveCurrentUser(user("pw")));
  auto first = FCUser::currentUser();
  // Changes only the in-memory copy. The next read comes from disk and must not see them.
  first->nickname = "Changed";
  first->pwd = "other";
  first->icon = std::nullopt;
  auto second = FCUser::currentUser();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(second->nickname, "Lin");
  EXPECT_EQ(second->pwd, "pw");
  EXPECT_EQ(second->icon, "http://p/u.png");

  // Saved again, the change sticks.
  ASSERT_TRUE(FCUser::saveCurrentUser(first));
  auto third = FCUser::currentUser();
  EXPECT_EQ(third->nickname, "Changed");
  EXPECT_EQ(third->pwd, "other");
  EXPECT_EQ(third->icon, std::nullopt);
  // A nullopt field is left out of the archive rather than written as null.
  EXPECT_FALSE(archive().contains("icon")) << "an absent field is stored as no value";
}

TEST_F(FCUserTest, SavingWithoutPasswordDeletesTheItem) {
  ASSERT_TRUE(FCUser::saveCurrentUser(user("pw")));
  // Both forms must delete the item: nullptr leaves pwd unset, and "" sets an empty password.
  for (const char* pwd : {static_cast<const char*>(nullptr), ""}) {
    // Re-saving with "pw" first makes sure an item exists before each deletion is checked.
    ASSERT_TRUE(FCUser::saveCurrentUser(user("pw")));
    ASSERT_TRUE(FCUser::saveCurrentUser(user(pwd)));
    EXPECT_EQ(item(), std::nullopt);
    auto read = FCUser::currentUser();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->pwd, std::nullopt);
  }
}

TEST_F(FCUserTest, ArchivedPasswordMovesToTheStore) {
  struct Case {
    const char* name;
    std::optional<std::string> existingItem;
    json archivedPwd;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"no item: the archived password is moved", std::nullopt, "old-pw", "old-pw"},
      {"an item holds the newer password", "new-pw", "old-pw", "new-pw"},
      {"an empty archived password", std::nullopt, "", std::nullopt},
      {"a null archived password", std::nullopt, nullptr, std::nullopt},
  };
  // Clearing first stops one case's item or archive from affecting the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FCUser::clearCurrentUser();
    if (c.existingItem) {
      ASSERT_TRUE(
          SecureStore::setPassword(*c.existingItem, FCUser::passwordItemService(), FCUser::passwordItemAccount()));
    }
    // Writes an archive in the old layout, with the password inside the file.
    writeArchive({{"$class", "FCUser"}, {"uid", "5"}, {"name", "old"}, {"pwd", c.archivedPwd}});

    auto read = FCUser::currentUser();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mid, "5");
    EXPECT_EQ(read->pwd, c.expected);
    // The read rewrites the archive without pwd but keeps the other fields.
    EXPECT_FALSE(archive().contains("pwd")) << "the file no longer holds the password";
    EXPECT_EQ(archive()["uid"], "5");
    EXPECT_EQ(item(), c.expected);
    // A second read shows that the move persisted and did not depend on the first read.
    auto again = FCUser::currentUser();
    EXPECT_EQ(again->pwd, c.expected);
  }
}

TEST_F(FCUserTest, UnreadableArchiveReadsAsLoggedOut) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"not JSON", "\x01\x02garbage"},
      {"empty file", ""},
      {"a JSON array", "[1,2]"},
      {"no class", R"({"uid":"5"})"},
      {"another class", R"({"$class":"VQNewsObj","uid":"5"})"},
  };
  // Each content overwrites the last. Anything that does not parse to an object tagged
  // "$class":"FCUser" reads as logged out.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(FileUtil::writeFileAtomically(FCUser::userSavedPath(), c.content));
    EXPECT_EQ(FCUser::currentUser(), nullptr);
  }
}

TEST_F(FCUserTest, ClearRemovesFileAndItem) {
  FCUser::clearCurrentUser();  // nothing to clear is no failure
  ASSERT_TRUE(FCUser::saveCurrentUser(user("pw")));
  FCUser::clearCurrentUser();
  EXPECT_FALSE(FileUtil::exists(FCUser::userSavedPath()));
  EXPECT_EQ(item(), std::nullopt);
  EXPECT_EQ(FCUser::currentUser(), nullptr);
}

// What a run ended between the archive and the password item leaves, as the
// next start finds it: a password without a readable archive is removed,
// and only that item; a logged-in user keeps the password, and one whose
// password is missing stays logged in without it.
TEST_F(FCUserTest, AtStartAPasswordWithoutItsUserIsRemoved) {
  struct Case {
    const char* name;
    std::optional<std::string> archive;  // the archive file's content
    bool password;                       // the item is stored
    bool loggedIn;
    std::optional<std::string> itemAfter;
  };
  const std::string userArchive = R"({"$class":"FCUser","uid":"77","name":"lin"})";
  const Case cases[] = {
      {"a password, no archive", std::nullopt, true, false, std::nullopt},
      {"a password, an unreadable archive", "\x01garbage", true, false, std::nullopt},
      {"a password, an archive of another class", R"({"$class":"VQNewsObj","uid":"77"})", true, false, std::nullopt},
      {"a password and its user", userArchive, true, true, "pw"},
      {"a user without the password", userArchive, false, true, std::nullopt},
      {"neither", std::nullopt, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FCUser::clearCurrentUser();
    // An item with the same account under another service is set before each case. It must
    // survive, so the removal is limited to the user's own service.
    ASSERT_TRUE(SecureStore::setPassword("other", "another.service", FCUser::passwordItemAccount()));
    if (c.password) {
      ASSERT_TRUE(SecureStore::setPassword("pw", FCUser::passwordItemService(), FCUser::passwordItemAccount()));
    }
    if (c.archive) {
      ASSERT_TRUE(FileUtil::writeFileAtomically(FCUser::userSavedPath(), *c.archive));
    }

    FCUser::removePasswordWithoutUser();
    EXPECT_EQ(item(), c.itemAfter);
    EXPECT_EQ(SecureStore::passwordForService("another.service", FCUser::passwordItemAccount()), "other");
    auto user = FCUser::currentUser();
    ASSERT_EQ(user != nullptr, c.loggedIn);
    if (user) {
      EXPECT_EQ(user->pwd, c.itemAfter);
    }
    EXPECT_EQ(FileUtil::exists(FCUser::userSavedPath()), c.archive.has_value()) << "the archive is left as it is";
  }
}

TEST_F(FCUserTest, PasswordItemNamesAreSettings) {
  // The item's service and account come from these two setting keys.
  Settings::setValue("keychainService", "svc.test");
  Settings::setValue("keychainAccount", "acct.test");
  ASSERT_TRUE(FCUser::saveCurrentUser(user("pw")));
  EXPECT_EQ(SecureStore::passwordForService("svc.test", "acct.test"), "pw");
  EXPECT_EQ(FCUser::currentUser()->pwd, "pw");
  // Back under the default names there is no item, so the user reads without a password.
  Settings::resetForTesting();
  EXPECT_EQ(FCUser::currentUser()->pwd, std::nullopt) << "no item under the default names";
}

TEST_F(FCUserTest, FailedSaveReportsAndLeavesTheStoredUser) {
  ASSERT_TRUE(FCUser::saveCurrentUser(user("first")));
  // The archive cannot be replaced while a folder stands at its path.
  const std::string moved = FCUser::userSavedPath() + ".kept";
  fs::rename(FCUser::userSavedPath(), moved);
  fs::create_directories(FileUtil::join(FCUser::userSavedPath(), "blocker"));

  auto other = user("second");
  other->mid = "88";
  // Saving cannot replace the path while a folder stands there, so it reports failure.
  EXPECT_FALSE(FCUser::saveCurrentUser(other));
  EXPECT_EQ(item(), "first") << "the password item is put back";

  fs::remove_all(FCUser::userSavedPath());
  // With the first archive restored, the stored user is unchanged: uid 77 and the first password.
  fs::rename(moved, FCUser::userSavedPath());
  auto read = FCUser::currentUser();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mid, "77");
  EXPECT_EQ(read->pwd, "first");
  // A null user is rejected as a failed save.
  EXPECT_FALSE(FCUser::saveCurrentUser(nullptr));
}

}  // namespace
