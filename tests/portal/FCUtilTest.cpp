// Page URLs, the mobile-number check and its mask, screen levels, error
// messages, image scaling and video stills.
#include "portal/FCUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "support/TestVideoClip.h"
#include "portal/Settings.h"
#include "support/OrbentaTest.h"
#include "uikit/UIScreen.h"

namespace {

class FCUtilTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    // The root ends in a slash, and every page URL below appends "wap/..." directly to it.
    Settings::setServerRoot("http://portal.example/");
  }
  void TearDown() override {
    Settings::resetForTesting();
    // The screen size is restored because ScreenLevelsByHeight changes it.
    UIScreen::mainScreen()->resetToSetting();
    OrbentaTest::TearDown();
  }
};

TEST_F(FCUtilTest, PageURLsEncodeEveryValue) {
  struct Case {
    const char* name;
    std::string url;
    const char* expected;
  };
  // Each value is percent-encoded as UTF-8. "张三" becomes %E5%BC%A0%E4%B8%89, and &, =, #, + and
  // space are encoded so they cannot start a new field, a fragment or a space. An absent id leaves
  // aid empty.
  const Case cases[] = {
      {"article", FCUtil::webUrlStringWithID("123"), "http://portal.example/wap/showplay.php?aid=123"},
      {"vote topic", FCUtil::activeVoteWebUrlStringWithID("9"), "http://portal.example/wap/showplayatc.php?id=9"},
      {"vote topic with a plain user", FCUtil::activeVoteWebUrlStringWithID_username_pwd("9", "li", "abc123"),
       "http://portal.example/wap/showplayatc.php?id=9&username=li&password=abc123"},
      {"vote topic with a Chinese name and a password of query characters",
       FCUtil::activeVoteWebUrlStringWithID_username_pwd("9", "张三", "a&b=c#d+e f"),
       "http://portal.example/wap/showplayatc.php?id=9&username=%E5%BC%A0%E4%B8%89&password=a%26b%3Dc%23d%2Be%20f"},
      {"an id cannot add fields", FCUtil::webUrlStringWithID("1&flag=1"),
       "http://portal.example/wap/showplay.php?aid=1%26flag%3D1"},
      {"radio", FCUtil::radiaowebUrlStringWithID("4"), "http://portal.example/wap/showradio.php?aid=4"},
      {"pictures", FCUtil::picwebUrlStringWithID("5"), "http://portal.example/wap/showpic.php?aid=5"},
      {"absent id", FCUtil::webUrlStringWithID(std::nullopt), "http://portal.example/wap/showplay.php?aid="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.url, c.expected);
    EXPECT_NE(NSURL::URLWithString(c.url), nullptr);  // a well-formed URL
  }
  // The password comes back intact from the query, and "#" starts no fragment.
  auto vote = NSURL::URLWithString(FCUtil::activeVoteWebUrlStringWithID_username_pwd("9", "张三", "a&b=c#d+e f"));
  EXPECT_FALSE(vote->fragment().has_value());
  const std::string query = *vote->query();
  // 9 is the length of "password=", so the substring starts at the value. Password is the last
  // field, so the rest of the query is all of it.
  EXPECT_EQ(NSURL::percentDecode(query.substr(query.find("password=") + 9)), "a&b=c#d+e f");
}

TEST_F(FCUtilTest, MobileNumbersAndTheirMask) {
  struct Case {
    std::optional<std::string> text;
    bool mobile;
  };
  // From these cases, eleven ASCII digits with prefixes 130, 139, 150, 153, 155, 159, 176, 178,
  // 180 or 189 pass, while 154, 170, 179, 145 and 199 fail. Ten or twelve digits, a country code,
  // spaces, an empty or absent value and a full-width digit all fail.
  const Case cases[] = {
      {"13012345678", true},   {"13912345678", true},    {"15012345678", true},
      {"15312345678", true},   {"15512345678", true},    {"15912345678", true},
      {"17612345678", true},   {"17812345678", true},    {"18012345678", true},
      {"18912345678", true},   {"15412345678", false},   {"17012345678", false},
      {"17912345678", false},  {"14512345678", false},   {"19912345678", false},
      {"1501234567", false},   {"150123456789", false},  {"+8615012345678", false},
      {" 15012345678", false}, {"150 1234 5678", false}, {"", false},
      {std::nullopt, false},   {"15０12345678", false},  // a full-width digit is not an ASCII digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    EXPECT_EQ(FCUtil::isValidateMobile(c.text), c.mobile);
  }
  // A number that passes the check keeps its first three and last four digits, with the middle
  // four replaced by asterisks. Anything that fails the check, names and empty text come back
  // unchanged.
  EXPECT_EQ(FCUtil::maskedUserName("15012345678"), "150****5678");
  EXPECT_EQ(FCUtil::maskedUserName("15412345678"), "15412345678");
  EXPECT_EQ(FCUtil::maskedUserName("李四"), "李四");
  EXPECT_EQ(FCUtil::maskedUserName(""), "");
}

TEST_F(FCUtilTest, ScreenLevelsByHeight) {
  struct Case {
    double height;
    long level;
  };
  // Width stays at 320. The cases show that below 500 is level 1, 500 starts level 2, 799.9 is
  // still level 4, and 800 or more falls back to level 1.
  for (auto c : {Case{480, 1}, Case{568, 2}, Case{667, 3}, Case{736, 4}, Case{1024, 1}, Case{499.5, 1}, Case{500, 2},
                 Case{799.9, 4}, Case{800, 1}}) {
    SCOPED_TRACE(c.height);
    UIScreen::mainScreen()->setSize({320, c.height});
    EXPECT_EQ(FCUtil::getScreenLevel(), c.level);
  }
}

TEST_F(FCUtilTest, ErrorMessageChoice) {
  struct Case {
    const char* name;
    std::shared_ptr<NSError> error;
    const char* message;
  };
  // A non-empty description wins. Otherwise the first non-empty detail is used in the order given
  // ("reason" before "other", though "other" sorts first). With none, the fixed fallback text is
  // returned.
  const Case cases[] = {
      {"no error", nullptr, "未知错误"},
      {"the description", NSError::withDescription("XBWebRequestErrorDomain", 5, "Response Param Error[密码错误]"),
       "Response Param Error[密码错误]"},
      {"empty description, first detail",
       NSError::errorWithDomain("D", 1, {{NSLocalizedDescriptionKey, ""}, {"reason", "网络不可用"}, {"other", "x"}}),
       "网络不可用"},
      {"first non-empty detail in order", NSError::errorWithDomain("D", 1, {{"a", ""}, {"b", "second"}}), "second"},
      {"no details", NSError::errorWithDomain("D", 1), "未知错误"},
      {"only empty details", NSError::errorWithDomain("D", 1, {{"a", ""}}), "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FCUtil::errorInfoMessage(c.error), c.message);
  }
}

TEST_F(FCUtilTest, ScaleToSizeStretchesAtScaleOne) {
  // The pixel buffer holds 1600 = 40 × 40 entries for a 40-point-square image at scale 2.
  auto square = std::make_shared<UIImage>(40, 40, std::vector<uint32_t>(1600, 0xFF00FF00u), 2.0);
  // The 20 × 10 target does not keep the square's aspect, so the image is stretched. At scale 1
  // the pixel size equals the point size.
  auto scaled = FCUtil::scaleToSize_size(square, {20, 10});
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->size().width, 20);
  EXPECT_EQ(scaled->size().height, 10);
  EXPECT_EQ(scaled->scale(), 1.0);
  EXPECT_EQ(scaled->pixelWidth(), 20);
  EXPECT_EQ(scaled->pixelHeight(), 10);
  EXPECT_EQ(FCUtil::scaleToSize_size(nullptr, {20, 10}), nullptr);
}

TEST_F(FCUtilTest, VideoStillsOfSandboxFilesAndWebAddressesOnly) {
  const std::string inside = FileUtil::join(Sandbox::temporaryDirectory(), "post.mp4");
  ASSERT_TRUE(TestVideoClip::write(inside, 90));
  auto still = FCUtil::thumbnailImageForVideo_atTime(NSURL::fileURLWithPath(inside), 1);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->size().width, 32);  // turned upright
  EXPECT_EQ(still->size().height, 64);
  EXPECT_GT((still->pixelAt(10, 10) >> 16) & 0xFF, 180u);  // the red half is on top

  // A file the system did not write (outside the sandbox), also through a link.
  const auto outsideDir = std::filesystem::temp_directory_path() / ("orbenta-outside-" + std::to_string(::getpid()));
  std::filesystem::create_directories(outsideDir);
  const std::string outside = (outsideDir / "clip.mp4").string();
  ASSERT_TRUE(TestVideoClip::write(outside, 0));
  const std::string link = FileUtil::join(Sandbox::temporaryDirectory(), "link.mp4");
  // The link sits inside the sandbox but points outside it. It must be refused like the outside
  // path itself.
  std::filesystem::create_symlink(outside, link);
  EXPECT_EQ(FCUtil::thumbnailImageForVideo_atTime(NSURL::fileURLWithPath(outside), 1), nullptr);
  EXPECT_EQ(FCUtil::thumbnailImageForVideo_atTime(NSURL::fileURLWithPath(link), 1), nullptr);
  EXPECT_EQ(FCUtil::thumbnailImageForVideo_atTime(
                NSURL::fileURLWithPath(Sandbox::temporaryDirectory() + "/../../" + outside), 1),
            nullptr);
  std::filesystem::remove_all(outsideDir);

  // A missing file, an ftp address and a null URL each give no still.
  EXPECT_EQ(FCUtil::thumbnailImageForVideo_atTime(NSURL::fileURLWithPath(inside + ".missing"), 1), nullptr);
  EXPECT_EQ(FCUtil::thumbnailImageForVideo_atTime(NSURL::URLWithString("ftp://127.0.0.1/post.mp4"), 1), nullptr);
  EXPECT_EQ(FCUtil::thumbnailImageForVideo_atTime(nullptr, 1), nullptr);
  // 60 units of 1/60 s is one second: the end of the one-second clip; 120 is past it.
  EXPECT_NE(FCUtil::thumbnailImageForVideo_atTime(NSURL::fileURLWithPath(inside), 60.9), nullptr);
  EXPECT_EQ(FCUtil::thumbnailImageForVideo_atTime(NSURL::fileURLWithPath(inside), 120), nullptr);
}

}  // namespace
