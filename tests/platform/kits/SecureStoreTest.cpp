/*
 * Tests SecureStore, a password store keyed by service and account, against a fresh temporary
 * sandbox in each test. The checks cover setting, replacing, reading and deleting. They also check
 * that items stay apart, and that neither the files under the sandbox nor the captured log hold
 * the password. Further checks cover the directory and file permissions and their place outside
 * Documents. Damaged item or key files must read as missing and accept a new write, and switching
 * the sandbox root must switch the store. allBytes and mode inspect the disk directly, so these
 * checks do not depend on SecureStore's own readers.
 */
#include "kits/SecureStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NSLog.h"
#include "foundation/Sandbox.h"

namespace fs = std::filesystem;

namespace {

class SecureStoreTest : public ::testing::Test {
 protected:
  // makeTemporaryRoot also makes the new root the current sandbox, which EachSandboxHasItsOwnStore
  // relies on.
  void SetUp() override { root_ = Sandbox::makeTemporaryRoot(); }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during TearDown.
    fs::remove_all(root_, ec);
  }

  // Every byte written anywhere under the sandbox, file by file.
  std::string allBytes() const {
    std::string all;
    // Covers every regular file at any depth, so stored bytes are searched wherever SecureStore
    // put them. Directories are skipped.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (!entry.is_regular_file()) continue;
      std::string contents;
      FileUtil::readFile(entry.path().string(), contents);
      all += contents;
    }
    return all;
  }

  static unsigned mode(const std::string& path) {
    // Returns only the permission bits, or 0 when stat fails, so a missing path fails the 0700 and
    // 0600 checks instead of passing them.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
  }

  std::string root_;
};

TEST_F(SecureStoreTest, SetReadReplaceDelete) {
  EXPECT_EQ(SecureStore::passwordForService("svc", "acct"), std::nullopt);
  EXPECT_TRUE(SecureStore::deletePassword("svc", "acct")) << "deleting a missing item is no failure";

  ASSERT_TRUE(SecureStore::setPassword("first", "svc", "acct"));
  EXPECT_EQ(SecureStore::passwordForService("svc", "acct"), "first");

  ASSERT_TRUE(SecureStore::setPassword("second", "svc", "acct"));
  EXPECT_EQ(SecureStore::passwordForService("svc", "acct"), "second");

  ASSERT_TRUE(SecureStore::setPassword("", "svc", "empty"));
  EXPECT_EQ(SecureStore::passwordForService("svc", "empty"), "") << "an empty password is an item, not a missing one";

  ASSERT_TRUE(SecureStore::deletePassword("svc", "acct"));
  EXPECT_EQ(SecureStore::passwordForService("svc", "acct"), std::nullopt);
  // Deleting one account leaves another account of the same service untouched.
  EXPECT_EQ(SecureStore::passwordForService("svc", "empty"), "");
}

TEST_F(SecureStoreTest, ItemsAreKeptApartByServiceAndAccount) {
  ASSERT_TRUE(SecureStore::setPassword("a1", "svcA", "one"));
  ASSERT_TRUE(SecureStore::setPassword("a2", "svcA", "two"));
  ASSERT_TRUE(SecureStore::setPassword("b1", "svcB", "one"));
  EXPECT_EQ(SecureStore::passwordForService("svcA", "one"), "a1");
  EXPECT_EQ(SecureStore::passwordForService("svcA", "two"), "a2");
  EXPECT_EQ(SecureStore::passwordForService("svcB", "one"), "b1");
  EXPECT_EQ(SecureStore::passwordForService("svcB", "two"), std::nullopt);
  ASSERT_TRUE(SecureStore::deletePassword("svcA", "one"));
  EXPECT_EQ(SecureStore::passwordForService("svcA", "two"), "a2");
  EXPECT_EQ(SecureStore::passwordForService("svcB", "one"), "b1");
}

TEST_F(SecureStoreTest, PasswordNeverOnDiskInTheClearNorLogged) {
  // Contains the word "secret" among punctuation and non-ASCII text. The checks below search for
  // both the bare word and the whole string.
  const std::string password = "Pa55-w0rd:secret&=#+中文";
  Log::beginCapture();
  ASSERT_TRUE(SecureStore::setPassword(password, "svc", "acct"));
  ASSERT_EQ(SecureStore::passwordForService("svc", "acct"), password);
  const auto lines = Log::endCapture();
  for (const auto& line : lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

  // Searches the raw bytes of every file, so neither the word nor the full password may appear
  // anywhere in storage.
  EXPECT_EQ(allBytes().find("secret"), std::string::npos);
  EXPECT_EQ(allBytes().find(password), std::string::npos);
}

TEST_F(SecureStoreTest, KeyAndItemsArePrivateAndOutsideDocuments) {
  ASSERT_TRUE(SecureStore::setPassword("pw", "svc", "acct"));
  const std::string dir = SecureStore::directory();
  EXPECT_EQ(dir.find(Sandbox::documentsDirectory()), std::string::npos);
  EXPECT_EQ(mode(dir), 0700u);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    ++files;
    EXPECT_EQ(mode(entry.path().string()), 0600u) << entry.path();
  }
  // After one set, the store directory holds exactly two files, each with mode 0600.
  EXPECT_EQ(files, 2) << "one key file and one item file";
  // Any entry at all under Documents fails the test.
  for (const auto& entry : fs::recursive_directory_iterator(Sandbox::documentsDirectory())) {
    ADD_FAILURE() << "unexpected file in Documents: " << entry.path();
  }
}

TEST_F(SecureStoreTest, UnreadableItemsReadAsMissing) {
  ASSERT_TRUE(SecureStore::setPassword("pw", "svc", "acct"));
  // These file names are the ones SecureStore uses inside its directory; the damage cases edit
  // them directly.
  const std::string items = FileUtil::join(SecureStore::directory(), "items.json");
  const std::string key = FileUtil::join(SecureStore::directory(), "install.key");
  std::string original;
  ASSERT_TRUE(FileUtil::readFile(items, original));

  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  auto editItem = [&](const char* field, const std::string& value) {
    auto json = nlohmann::json::parse(original);
    json["items"][0][field] = value;
    FileUtil::writeFileAtomically(items, json.dump(), 0600);
  };
  auto flipCipher = [&] {
    auto json = nlohmann::json::parse(original);
    std::string hex = json["items"][0]["ciphertext"];
    // Flips the first hex digit between "0" and "1". The ciphertext changes by one nibble but
    // stays valid hex.
    hex[0] = hex[0] == '0' ? '1' : '0';
    json["items"][0]["ciphertext"] = hex;
    FileUtil::writeFileAtomically(items, json.dump(), 0600);
  };
  const Case cases[] = {
      {"ciphertext changed", flipCipher},
      {"item renamed to another account", [&] { editItem("account", "other"); }},
      {"tag not hex", [&] { editItem("tag", "zz"); }},
      {"items file not JSON", [&] { FileUtil::writeFileAtomically(items, "{oops", 0600); }},
      {"key file replaced", [&] { FileUtil::writeFileAtomically(key, std::string(32, 'k'), 0600); }},
      {"key file truncated", [&] { FileUtil::writeFileAtomically(key, "short", 0600); }},
      {"key file removed", [&] { FileUtil::removeItem(key); }},
  };
  std::string originalKey;
  ASSERT_TRUE(FileUtil::readFile(key, originalKey));
  // Every case must make both the original account and "other" read as missing. So an item edited
  // to a different account cannot be read under either name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are restored before each case, so every damage starts from a readable store; the
    // first read confirms this.
    FileUtil::writeFileAtomically(items, original, 0600);
    FileUtil::writeFileAtomically(key, originalKey, 0600);
    ASSERT_EQ(SecureStore::passwordForService("svc", "acct"), "pw");
    c.damage();
    // Damage of any kind reads as nullopt rather than as a wrong password or a thrown error.
    EXPECT_EQ(SecureStore::passwordForService("svc", "acct"), std::nullopt);
    EXPECT_EQ(SecureStore::passwordForService("svc", "other"), std::nullopt);
    // A damaged store can be written again.
    ASSERT_TRUE(SecureStore::setPassword("again", "svc", "acct"));
    EXPECT_EQ(SecureStore::passwordForService("svc", "acct"), "again");
  }
}

TEST_F(SecureStoreTest, EachSandboxHasItsOwnStore) {
  ASSERT_TRUE(SecureStore::setPassword("pw", "svc", "acct"));
  const std::string other = Sandbox::makeTemporaryRoot();
  EXPECT_EQ(SecureStore::passwordForService("svc", "acct"), std::nullopt);
  ASSERT_TRUE(SecureStore::setPassword("pw2", "svc", "acct"));
  // Going back to the first root brings its item back, so each store lives under its own sandbox
  // root.
  Sandbox::setRoot(root_);
  EXPECT_EQ(SecureStore::passwordForService("svc", "acct"), "pw");
  std::error_code ec;
  fs::remove_all(other, ec);
}

}  // namespace
