// The JSON readings, the keyed archive and the sandbox.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSKeyedArchiver.h"
#include "foundation/Sandbox.h"

namespace {

using nlohmann::json;

// Each row sends one reply through objectOrNil and then through both readers, so a row checks two
// readings of the same value. Text is read as a number from its start: in "  +12abc" the blanks
// and the sign are passed, the digits 1 and 2 give 12, and the letters end it. The boolean does
// not follow the integer: "true", "YES" and "yes" read 0 yet are true, "00t" is true past its
// zeros while "000" is false, and 0.5 truncates to 0 yet is true.
TEST(JSONReadingsTest, IntegerAndBooleanValuesOfRepliesAsThePlatformReadsThem) {
  struct Case {
    const char* name;
    json reply;  // {"status": value} or {} for a missing key
    long long integer;
    bool boolean;
  };
  const Case cases[] = {
      {"number 1", {{"status", 1}}, 1, true},
      {"text 1", {{"status", "1"}}, 1, true},
      {"number 0", {{"status", 0}}, 0, false},
      {"text 0", {{"status", "0"}}, 0, false},
      {"missing", json::object(), 0, false},
      {"JSON null", {{"status", nullptr}}, 0, false},
      {"float truncated", {{"status", 1.9}}, 1, true},
      {"negative float", {{"status", -1.9}}, -1, true},
      {"small float", {{"status", 0.5}}, 0, true},
      {"text with spaces and sign", {{"status", "  +12abc"}}, 12, true},
      {"negative text", {{"status", "-3"}}, -3, true},
      {"text float", {{"status", "1.9"}}, 1, true},
      {"text true", {{"status", "true"}}, 0, true},
      {"text YES", {{"status", "YES"}}, 0, true},
      {"text yes", {{"status", "yes"}}, 0, true},
      {"text false", {{"status", "false"}}, 0, false},
      {"text no", {{"status", "NO"}}, 0, false},
      {"zeros before a digit", {{"status", " -007"}}, -7, true},
      {"zeros before t", {{"status", "00t"}}, 0, true},
      {"zeros only", {{"status", "000"}}, 0, false},
      {"empty text", {{"status", ""}}, 0, false},
      {"letters", {{"status", "abc"}}, 0, false},
      {"true", {{"status", true}}, 1, true},
      {"false", {{"status", false}}, 0, false},
      {"array", {{"status", json::array({1})}}, 0, false},
      {"object", {{"status", {{"a", 1}}}}, 0, false},
      {"huge text saturates", {{"status", "99999999999999999999999"}}, 999999999999999999LL, true},
  };
  // A missing key and a JSON null both reach the readers as nullptr, so integerValue and boolValue
  // must accept nullptr and give 0 and false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json* status = JSON::objectOrNil(c.reply, "status");
    EXPECT_EQ(JSON::integerValue(status), c.integer);
    EXPECT_EQ(JSON::boolValue(status), c.boolean);
  }
}

// objectOrNil treats a JSON null member as absent and gives nullptr for a non-object or null
// container, while lookup returns the null value itself. objectOrNilAtIndex gives nullptr for a
// null element and for an index past the end.
TEST(JSONReadingsTest, NilSafeLookups) {
  const json reply = {{"list", json::array({1, nullptr})}, {"msg", nullptr}, {"id", "5"}};
  EXPECT_EQ(JSON::objectOrNil(reply, "msg"), nullptr);
  EXPECT_EQ(JSON::objectOrNil(reply, "missing"), nullptr);
  ASSERT_NE(JSON::objectOrNil(reply, "id"), nullptr);
  EXPECT_EQ(*JSON::objectOrNil(reply, "id"), "5");
  EXPECT_EQ(JSON::objectOrNil(json::array({1}), "id"), nullptr);
  EXPECT_EQ(JSON::objectOrNil(static_cast<const json*>(nullptr), "id"), nullptr);
  ASSERT_NE(JSON::lookup(reply, "msg"), nullptr);  // plain lookup keeps the null
  EXPECT_TRUE(JSON::lookup(reply, "msg")->is_null());
  const json& list = reply["list"];
  EXPECT_NE(JSON::objectOrNilAtIndex(list, 0), nullptr);
  EXPECT_EQ(JSON::objectOrNilAtIndex(list, 1), nullptr);
  EXPECT_EQ(JSON::objectOrNilAtIndex(list, 2), nullptr);
}

// description uses a property-list style. A nullptr gives "(null)" and a JSON null gives "<null>".
// Top-level text has no quotes, objects get 'key = value;' lines indented four spaces in braces,
// and arrays get comma-separated lines in parentheses, with the element "a b" quoted.
TEST(JSONReadingsTest, DescriptionsForRejectionTexts) {
  struct Case {
    const char* name;
    std::optional<json> value;
    const char* text;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "(null)"},
      {"JSON null", json(nullptr), "<null>"},
      {"text", json("wrong password"), "wrong password"},
      {"number", json(5), "5"},
      {"object", json{{"status", 0}, {"msg", "no data"}}, "{\n    msg = \"no data\";\n    status = 0;\n}"},
      {"array", json::array({1, "a b"}), "(\n    1,\n    \"a b\"\n)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The optional lets a row pass nullptr for the missing case, kept apart from a pointer to a
    // JSON null.
    EXPECT_EQ(JSON::description(c.value ? &*c.value : nullptr), c.text);
  }
  EXPECT_EQ(JSON::parse("{bad"), std::nullopt);
  EXPECT_EQ(JSON::parse("[1]"), json::array({1}));
}

// SetUp gives each test a fresh sandbox root, which Sandbox::root() then reports, and TearDown
// removes the whole tree so no file outlives a test.
class ArchiveAndSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override { root = Sandbox::makeTemporaryRoot(); }
  void TearDown() override { FileUtil::removeItem(root); }
  std::string root;
};

TEST_F(ArchiveAndSandboxTest, SandboxFoldersLiveUnderOneRoot) {
  EXPECT_EQ(Sandbox::root(), root);
  for (const std::string& folder : {Sandbox::documentsDirectory(), Sandbox::cachesDirectory(),
                                    Sandbox::preferencesDirectory(), Sandbox::temporaryDirectory()}) {
    // rfind at position 0 is a prefix test, and the trailing slash keeps a sibling such as root
    // followed by more letters from passing.
    EXPECT_EQ(folder.rfind(root + "/", 0), 0u) << folder;
    EXPECT_TRUE(FileUtil::isDirectory(folder)) << folder;
  }
  EXPECT_EQ(Sandbox::cachesDirectory(), root + "/Library/Caches");
  EXPECT_EQ(Sandbox::preferencesDirectory(), root + "/Library/Preferences");
  // A second root is a separate folder; it is removed here because TearDown removes only root.
  const std::string other = Sandbox::makeTemporaryRoot();
  EXPECT_NE(other, root);
  FileUtil::removeItem(other);
}

TEST_F(ArchiveAndSandboxTest, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
  const std::string path = FileUtil::join(Sandbox::documentsDirectory(), "file");
  ASSERT_TRUE(FileUtil::writeFileAtomically(path, "one"));
  ASSERT_TRUE(FileUtil::writeFileAtomically(path, "two"));
  std::string contents;
  ASSERT_TRUE(FileUtil::readFile(path, contents));
  EXPECT_EQ(contents, "two");
  // An atomic write into a folder that does not exist fails and does not create the folders.
  EXPECT_FALSE(FileUtil::writeFileAtomically(FileUtil::join(root, "no/such/folder/file"), "x"));
  // Only one entry may remain in documents, so the two replacing writes left no temporary files
  // beside it.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Sandbox::documentsDirectory())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  // join leaves a single slash when both parts bring one, and an empty first part gives the second
  // part alone.
  EXPECT_EQ(FileUtil::join("a/", "/b"), "a/b");
  EXPECT_EQ(FileUtil::join("a", "b"), "a/b");
  EXPECT_EQ(FileUtil::join("", "b"), "b");
}

// A start sweeps what killed writes left: the writers' temporary files (and
// an earlier build's, for the names the folder's owner accepts), never a
// file of the user's, nor one another process is writing at that moment.
TEST_F(ArchiveAndSandboxTest, LeftoverTemporaryFilesAreSweptAndOthersStay) {
  const std::string folder = FileUtil::join(Sandbox::documentsDirectory(), "sweep");
  ASSERT_TRUE(FileUtil::createDirectories(folder));
  struct Case {
    const char* name;
    bool removed;
  };
  // A name is swept when it is a dot, a name, '.orbenta-' and six letters or digits. For a name
  // the predicate accepts, a dot, that name and a six-character suffix is swept too. Five
  // characters, a '!', no leading dot or no name before the marker all keep the file.
  const Case cases[] = {
      {".IMG_0006.png.orbenta-Ab12Cd", true},  // a write cut off
      {".items.json.orbenta-Q1w2E3", true},
      {".IMG_0006.png.Ab12Cd", true},  // an earlier build's, of a name accepted
      {".notes.backup", false},        // the same shape, a name not accepted
      {".IMG_0006.png.orbenta-Ab12C", false},
      {".IMG_0006.png.orbenta-Ab12C!", false},
      {"IMG_0006.png.orbenta-Ab12Cd", false},
      {"IMG_0006.png", false},
      {".orbenta-Ab12Cd", false},
  };
  for (const auto& c : cases) ASSERT_TRUE(FileUtil::writeFileAtomically(FileUtil::join(folder, c.name), "bytes"));
  // Another process writing now holds its temporary file locked.
  const std::string beingWritten = FileUtil::join(folder, ".IMG_0007.png.orbenta-Lk34Mn");
  ASSERT_TRUE(FileUtil::writeFileAtomically(beingWritten, "half"));
  // A second descriptor takes an exclusive flock on the temporary file, standing in for a writer
  // still at work, and the sweep must leave a locked file in place.
  const int held = ::open(beingWritten.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The predicate accepts only names starting 'IMG_', so it is given the name after the leading
  // dot. It decides only the earlier build's shape.
  FileUtil::removeLeftoverTemporaryFiles(folder, [](const std::string& name) { return name.rfind("IMG_", 0) == 0; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileUtil::exists(FileUtil::join(folder, c.name)), !c.removed);
  }
  EXPECT_TRUE(FileUtil::exists(beingWritten));
  ::close(held);
  // With the lock released, a predicate that refuses every name still sweeps the file, so the
  // '.orbenta-' shape is removed whatever the predicate says.
  FileUtil::removeLeftoverTemporaryFiles(folder, [](const std::string&) { return false; });
  EXPECT_FALSE(FileUtil::exists(beingWritten)) << "its writer ended";
  // The writers' own temporary files are all of that pattern.
  EXPECT_TRUE(FileUtil::writeTemporaryFileBeside(FileUtil::join(folder, "x.png"), "bytes", 0644,
                                                 [](const std::string& temporary) {
                                                   const auto name = std::filesystem::path(temporary).filename();
                                                   return FileUtil::isTemporaryFileName(name.string());
                                                 }));
  EXPECT_FALSE(FileUtil::exists(FileUtil::join(folder, "x.png")));
}

TEST_F(ArchiveAndSandboxTest, KeyedArchiveRoundTripsAndUnreadableFilesReadAsNothing) {
  const std::string path = FileUtil::join(Sandbox::documentsDirectory(), "user");
  // The root object is stored with its class name, which reads back under '$class' beside the
  // fields; a root that is not an object is refused.
  ASSERT_TRUE(NSKeyedArchiver::archiveRootObject("FCUser", {{"mid", "7"}, {"name", "li"}}, path));
  auto archive = NSKeyedUnarchiver::unarchiveObjectWithFile(path);
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ((*archive)["$class"], "FCUser");
  EXPECT_EQ((*archive)["mid"], "7");
  EXPECT_FALSE(NSKeyedArchiver::archiveRootObject("FCUser", json::array(), path));

  const std::string valuePath = FileUtil::join(Sandbox::documentsDirectory(), "xcz");
  // archiveValue stores any JSON value with no class, and unarchiveValueWithFile gives back an
  // equal value.
  ASSERT_TRUE(NSKeyedArchiver::archiveValue(json::array({{{"id", 1}}}), valuePath));
  EXPECT_EQ(NSKeyedUnarchiver::unarchiveValueWithFile(valuePath), json::array({{{"id", 1}}}));

  struct Case {
    const char* name;
    const char* contents;
  };
  // Both readers give nullopt for each of these texts, the value reader even for a bare array, so
  // a file written by archiveValue is not the bare JSON of its value.
  const Case unreadable[] = {
      {"not JSON", "\x01\x02garbage"}, {"empty", ""},
      {"no class", "{\"mid\":\"7\"}"}, {"class not a text", "{\"$class\":5}"},
      {"not an object", "[1,2]"},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(FileUtil::writeFileAtomically(path, c.contents));
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile(path), std::nullopt);
    EXPECT_EQ(NSKeyedUnarchiver::unarchiveValueWithFile(path), std::nullopt);
  }
  // A file that is not there also reads as nullopt rather than failing.
  EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithFile(FileUtil::join(root, "missing")), std::nullopt);
}

}  // namespace
