/*
 * Tests the persistent key-value store: missing keys read as zero, false or nothing; values
 * survive a switch of sandbox root and back; conversions between stored kinds; removal; and
 * recovery from a damaged file. Each test gets a new temporary root in SetUp, and the store is
 * expected to follow whichever root is active. Re-reading a file written earlier is done by moving
 * to a second temporary root and then calling Sandbox::setRoot with the first one again.
 */
#include "foundation/NSUserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "foundation/Sandbox.h"

namespace {

class NSUserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { root = Sandbox::makeTemporaryRoot(); }
  void TearDown() override { FileUtil::removeItem(root); }
  std::string root;
  // One shared store serves every test. Tests start empty only because each SetUp makes a fresh
  // root, which MissingKeysReadAsNothing relies on.
  NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
};

TEST_F(NSUserDefaultsTest, MissingKeysReadAsNothing) {
  EXPECT_EQ(defaults.floatForKey("lastversion"), 0.0f);
  EXPECT_EQ(defaults.integerForKey("x"), 0);
  EXPECT_FALSE(defaults.boolForKey("x"));
  EXPECT_EQ(defaults.stringForKey("x"), std::nullopt);
  EXPECT_EQ(defaults.objectForKey("x"), std::nullopt);
}

TEST_F(NSUserDefaultsTest, ValuesPersistAcrossSandboxSwitches) {
  defaults.setFloat_forKey(2.1f, "lastversion");
  defaults.setFloat_forKey(1.2f, "showfontsize");
  defaults.setInteger_forKey(42, "count");
  defaults.setBool_forKey(true, "flag");
  defaults.setString_forKey("hello", "greeting");
  EXPECT_TRUE(defaults.synchronize());

  // A fresh root gives fresh defaults...
  const std::string other = Sandbox::makeTemporaryRoot();
  // Reading 0 right after the new root was made shows the store does not carry values over from
  // the previous root.
  EXPECT_EQ(defaults.floatForKey("lastversion"), 0.0f);
  FileUtil::removeItem(other);

  // ...and going back reads the file written before.
  Sandbox::setRoot(root);
  // The exact float comparison requires 2.1f to come back from the file with no drift.
  EXPECT_EQ(defaults.floatForKey("lastversion"), 2.1f);
  EXPECT_EQ(defaults.floatForKey("showfontsize"), 1.2f);
  EXPECT_EQ(defaults.integerForKey("count"), 42);
  EXPECT_TRUE(defaults.boolForKey("flag"));
  EXPECT_EQ(defaults.stringForKey("greeting"), "hello");
  EXPECT_TRUE(FileUtil::exists(NSUserDefaults::filePath()));
}

// Each write replaces the file (a new inode); a synchronize with nothing
// changed leaves it, and one after the file went writes it again.
TEST_F(NSUserDefaultsTest, SynchronizeWritesOnlyWhatTheFileLacks) {
  auto inode = [] {
    struct stat info {};
    // A failed stat gives inode 0, which the test treats as "no file".
    return ::stat(NSUserDefaults::filePath().c_str(), &info) == 0 ? info.st_ino : ino_t(0);
  };
  defaults.setFloat_forKey(1.0f, "lastversion");
  // The file already exists before any synchronize, so a set writes at once.
  const ino_t afterSet = inode();
  ASSERT_NE(afterSet, ino_t(0));
  EXPECT_TRUE(defaults.synchronize());
  // An unchanged inode means this synchronize did not rewrite the file.
  EXPECT_EQ(inode(), afterSet);

  FileUtil::removeItem(NSUserDefaults::filePath());
  // With the file gone, synchronize must write it again even though no value changed.
  EXPECT_TRUE(defaults.synchronize());
  ASSERT_NE(inode(), ino_t(0));
  const std::string other = Sandbox::makeTemporaryRoot();
  EXPECT_EQ(defaults.floatForKey("lastversion"), 0.0f);
  FileUtil::removeItem(other);
  Sandbox::setRoot(root);
  EXPECT_EQ(defaults.floatForKey("lastversion"), 1.0f);
}

TEST_F(NSUserDefaultsTest, ReadingsConvertBetweenKinds) {
  struct Case {
    const char* name;
    nlohmann::json value;
    double asDouble;
    long long asInteger;
    bool asBool;
    std::optional<std::string> asString;
  };
  // A text reads as a number only if it parses as one: "1.5" gives 1.5 and truncates to integer 1,
  // while "YES" reads as true but as 0. A bool has no string form, and an array reads as zero,
  // false and nothing, yet objectForKey still returns it unchanged.
  const Case cases[] = {
      {"text number", "1.5", 1.5, 1, true, "1.5"},
      {"text YES", "YES", 0, 0, true, "YES"},
      {"text no", "no", 0, 0, false, "no"},
      {"float", 2.75, 2.75, 2, true, "2.75"},
      {"integer", 7, 7, 7, true, "7"},
      {"bool", true, 1, 1, true, std::nullopt},
      {"array", nlohmann::json::array({1}), 0, 0, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    defaults.setObject_forKey(c.value, "k");
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("k"), c.asDouble);
    EXPECT_EQ(defaults.integerForKey("k"), c.asInteger);
    EXPECT_EQ(defaults.boolForKey("k"), c.asBool);
    EXPECT_EQ(defaults.stringForKey("k"), c.asString);
    EXPECT_EQ(defaults.objectForKey("k"), c.value);
  }
}

TEST_F(NSUserDefaultsTest, RemoveAndNullSetForgetTheKey) {
  defaults.setInteger_forKey(1, "a");
  defaults.setInteger_forKey(2, "b");
  defaults.removeObjectForKey("a");
  defaults.setObject_forKey(nullptr, "b");
  EXPECT_EQ(defaults.objectForKey("a"), std::nullopt);
  EXPECT_EQ(defaults.objectForKey("b"), std::nullopt);
  std::string contents;
  ASSERT_TRUE(FileUtil::readFile(NSUserDefaults::filePath(), contents));
  // Removing a key and setting it to null both leave an empty object in the file, not a null
  // entry.
  EXPECT_EQ(nlohmann::json::parse(contents), nlohmann::json::object());
}

TEST_F(NSUserDefaultsTest, UnreadableFileReadsAsEmptyAndIsReplacedOnWrite) {
  // Switch away and back so the store reads the damaged file.
  ASSERT_TRUE(FileUtil::writeFileAtomically(NSUserDefaults::filePath(), "{not json"));
  const std::string other = Sandbox::makeTemporaryRoot();
  defaults.integerForKey("x");
  FileUtil::removeItem(other);
  Sandbox::setRoot(root);
  EXPECT_EQ(defaults.integerForKey("x"), 0);
  defaults.setInteger_forKey(5, "x");
  std::string contents;
  ASSERT_TRUE(FileUtil::readFile(NSUserDefaults::filePath(), contents));
  // Nothing of the damaged text is kept; the rewritten file holds only the new key.
  EXPECT_EQ(nlohmann::json::parse(contents), (nlohmann::json{{"x", 5}}));
}

}  // namespace
