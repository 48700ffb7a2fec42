/*
 * Drives VQHuDongCell through a fixture that builds one row at a fixed clock and a 320 by 200
 * frame. Each test feeds the row posts built from JSON fields through setObj, then checks the
 * labels, avatar, picture, play mark and report button the row shows. Pictures and clips come from
 * the test portal, which can hold a path to stall its reply. That lets a test reuse a row while a
 * load is still in flight and check that the late result is dropped. Video stills are made off the
 * main thread, so SetUp and TearDown wait for the pending count to reach zero and SetUp clears the
 * still cache; this keeps one test's still from counting or showing in the next.
 */
#include "account/VQHuDongCell.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NSDate.h"
#include "foundation/NSURL.h"
#include "foundation/NSLog.h"
#include "foundation/Sandbox.h"
#include "graphics/ImageCodec.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "kits/ProgressHUD.h"
#include "news/NewsScreenTest.h"
#include "portal/HDModel.h"
#include "support/TestVideoClip.h"
#include "uikit/CALayer.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"

namespace {

using nlohmann::json;

// Fixed clock value in seconds since 1970. Every relative-time expectation below is worked from
// it: a posttime 300 seconds earlier reads as five minutes ago.
constexpr double kHuDongCellNow = 1700000000;

// Builds a post model from JSON fields. Fields left out stay absent, which the cases use to test
// missing names, pictures and times.
std::shared_ptr<HDModel> huDongCellPost(const json& fields) {
  auto post = std::make_shared<HDModel>();
  post->initWithDictionary(fields);
  return post;
}

class VQHuDongCellTest : public NewsScreenTest {
 protected:
  void SetUp() override {
    NewsScreenTest::SetUp();
    // The wait comes before the cache is cleared, because a still finishing after the clear could
    // refill the cache for this test.
    ASSERT_TRUE(waitFor([] { return VQHuDongCell::stillsPendingForTesting() == 0; }));
    VQHuDongCell::clearStillCacheForTesting();
    // Fixes the clock so time labels are predictable; TearDown puts back an empty clock setting.
    NSDate::setNow(kHuDongCellNow);
    cell = std::make_shared<VQHuDongCell>(UITableViewCellStyleDefault, std::string(VQHuDongCell::kCellIdentifier));
    cell->setFrame(CGRectMake(0, 0, 320, 200));
  }
  void TearDown() override {
    // A still still being made would count in the next test.
    EXPECT_TRUE(waitFor([] { return VQHuDongCell::stillsPendingForTesting() == 0; }));
    NSDate::setClock({});
    cell.reset();
    host.reset();
    NewsScreenTest::TearDown();
  }

  // Puts the row on a plain screen pushed over the home page, so it can be tapped.
  void showRow() {
    host = std::make_shared<UIViewController>();
    // Each step runs to idle, so the push and then the insertion have finished before a test taps
    // the row.
    navigation()->pushViewController_animated(host, false);
    driver.runUntilIdle();
    host->view()->addSubview(cell);
    driver.runUntilIdle();
  }
  // Serves a short clip at a portal path; answers its URL.
  std::string serveClip(const std::string& path) {
    // Writes the clip to a temporary file and serves its bytes. Every call reuses the same file
    // name, so what stays tied to the path is the served bytes, not the file.
    const std::string file = Sandbox::temporaryDirectory() + "/hudong_clip.mp4";
    EXPECT_TRUE(TestVideoClip::write(file, 0));
    std::string bytes;
    EXPECT_TRUE(FileUtil::readFile(file, bytes));
    portal.replyBinary(path, bytes, "video/mp4");
    return portal.url(path);
  }
  // Serves a small green picture at a portal path; answers its URL.
  std::string servePicture(const std::string& path) {
    // An 8 by 6 picture of one fill colour. Tests recognise it by that size once it has loaded.
    std::vector<uint32_t> pixels(8 * 6, 0xff00ff00u);
    portal.replyBinary(path, ImageCodec::encodePNG(pixels.data(), 8, 6), "image/png");
    return portal.url(path);
  }
  // The play mark counts as shown only while the mask layer sits directly in the picture view's
  // layer. Removing the mark leaves the mask layer with no superlayer.
  bool markShown() const { return cell->maskLayer()->superlayer() == cell->imgView()->layer().get(); }
  // Placeholders carry a name and loaded pictures or stills do not, so a name tells the two apart;
  // no image at all gives nullopt.
  std::optional<std::string> pictureName() const {
    auto image = cell->imgView()->image();
    return image ? image->name() : std::nullopt;
  }
  // Only HUDs with a non-empty label are collected, so unlabeled HUDs never match an expected
  // toast.
  static std::vector<std::string> toastTexts() {
    std::vector<std::string> texts;
    for (const auto& hud : ProgressHUD::visibleHUDs()) {
      if (!hud->labelText().empty()) texts.push_back(hud->labelText());
    }
    return texts;
  }

  std::shared_ptr<VQHuDongCell> cell;
  std::shared_ptr<UIViewController> host;
};

TEST(VQHuDongCellDateTest, RelativeTimeAtItsBoundaries) {
  struct Case {
    const char* name;
    double seconds;
    const char* text;
  };
  // Each pair sits on either side of a unit change. 59 seconds still reads as just now and 60
  // reads as one minute; 3599 reads as 59 minutes, so counts are whole units rounded down. 53
  // weeks still reads in weeks while 54 reads as one year. Times in the future read as just now
  // rather than as a negative count.
  const Case cases[] = {
      {"now", 0, "刚刚"},
      {"59 s", 59, "刚刚"},
      {"60 s", 60, "1分钟前"},
      {"an hour less a second", 3599, "59分钟前"},
      {"an hour", 3600, "1小时前"},
      {"a day less a second", 86399, "23小时前"},
      {"a day", 86400, "1天前"},
      {"a week less a second", 604799, "6天前"},
      {"a week", 604800, "1周前"},
      {"53 weeks", 53 * 604800.0, "53周前"},
      {"54 weeks", 54 * 604800.0, "1年前"},
      {"three years", 3 * 31556926.0 + 5, "3年前"},
      {"half a minute ahead", -30, "刚刚"},
      {"an hour ahead", -3600, "刚刚"},
  };
  for (const auto& c : cases) EXPECT_EQ(VQHuDongCell::getDateString(c.seconds), c.text) << c.name;
}

TEST(VQHuDongCellDateTest, PostTimeTextReadsSecondsSince1970) {
  struct Case {
    const char* name;
    std::optional<std::string> postTime;
    const char* text;
  };
  // posttime is a string of seconds since 1970, read against the given now. Now minus 120.5 reads
  // as two minutes, so a fraction parses. A missing, empty or non-numeric value gives an empty
  // text rather than a time.
  const Case cases[] = {
      {"two hours ago", std::to_string(static_cast<long>(kHuDongCellNow) - 7200), "2小时前"},
      {"with a fraction", std::to_string(kHuDongCellNow - 120.5), "2分钟前"},
      {"in the future", std::to_string(static_cast<long>(kHuDongCellNow) + 86400), "刚刚"},
      {"missing", std::nullopt, ""},
      {"empty", std::string(), ""},
      {"not a number", std::string("abc"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(VQHuDongCell::postTimeText(c.postTime, kHuDongCellNow), c.text) << c.name;
}

TEST_F(VQHuDongCellTest, NameAvatarTimeAndText) {
  struct Case {
    const char* name;
    json post;
    const char* shownName;
    bool placeholderAvatar;
  };
  // Only an eleven-digit number the code takes as mobile is masked to its first three and last
  // four digits; 15412345678 has eleven digits yet stays as it is. An empty or missing name shows
  // the unknown-user text, and only a non-empty icon URL starts an avatar load.
  const Case cases[] = {
      {"mobile number", {{"title", "13812345678"}, {"icon", "http://127.0.0.1:1/a.png"}}, "138****5678", false},
      {"eleven digits, not mobile", {{"title", "15412345678"}, {"icon", ""}}, "15412345678", true},
      {"plain name", {{"title", "江边人"}}, "江边人", true},
      {"empty name", {{"title", ""}}, "未知用户", true},
      {"no name", json::object(), "未知用户", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json fields = c.post;
    fields["posttime"] = std::to_string(static_cast<long>(kHuDongCellNow) - 300);
    fields["description"] = "路灯坏了";
    // A fresh row each time: the image loader remembers a row's last load.
    cell = std::make_shared<VQHuDongCell>(UITableViewCellStyleDefault, std::string(VQHuDongCell::kCellIdentifier));
    cell->setObj(huDongCellPost(fields));
    EXPECT_EQ(cell->nameLabel()->text(), c.shownName);
    EXPECT_EQ(cell->timeLabel()->text(), "5分钟前");
    ASSERT_TRUE(cell->contentLabel()->attributedText());
    EXPECT_EQ(cell->contentLabel()->attributedText()->string(), "路灯坏了");
    auto style = cell->contentLabel()->attributedText()->firstParagraphStyle();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->lineSpacing(), 4);
    auto avatar = cell->userImage()->image();
    ASSERT_TRUE(avatar);  // the placeholder shows while a picture loads, too
    EXPECT_EQ(avatar->name(), "defaultuser.png");
    // The loader holds a URL only while an avatar is being fetched. With no icon or an empty one,
    // the row shows the placeholder and starts no load.
    EXPECT_EQ(static_cast<bool>(ImageLoader::imageURL(cell->userImage())), !c.placeholderAvatar);
  }
}

TEST_F(VQHuDongCellTest, PictureAndPlayMarkByVideoIdTypeAndURL) {
  struct Case {
    const char* name;
    const char* vodid;
    const char* type;
    bool url;
    std::optional<std::string> picture;  // the image name shown first, or none
    bool loads;                          // the picture loads through the image loader
    bool mark;
  };
  // The play mark shows when a post has a video id or has type vod, with or without a picture URL.
  // Only img posts with a URL load through the image loader. A vod post shows the placeholder and
  // waits for a still of its clip instead, and a post with no URL shows no image at all.
  const Case cases[] = {
      {"picture post", "", "img", true, "defaultimg", true, false},
      {"picture post with a video id", "v1", "img", true, "defaultimg", true, true},
      {"video post", "", "vod", true, "defaultimg", false, true},
      {"video post without a URL", "", "vod", false, std::nullopt, false, true},
      {"post without a picture", "", "img", false, std::nullopt, false, false},
      {"video id without a picture", "v2", "", false, std::nullopt, false, true},
  };
  const std::string clip = serveClip("/clips/mark.mp4");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json fields = {{"id", "1"}, {"vodid", c.vodid}, {"type", c.type}};
    // vod posts point at the served clip so a still can be made. Other posts point at an address
    // outside the portal, so their load stays in flight and the loader keeps its URL for the check
    // below.
    if (c.url) fields["picurl"] = json::array({std::string(c.type) == "vod" ? clip : "http://127.0.0.1:1/p.png"});
    cell->setObj(huDongCellPost(fields));
    EXPECT_EQ(pictureName(), c.picture);
    if (!c.picture) {
      EXPECT_FALSE(cell->imgView()->image());
    }
    if (c.loads) {
      auto loading = ImageLoader::imageURL(cell->imgView());
      ASSERT_TRUE(loading);
      EXPECT_EQ(loading->absoluteString(), "http://127.0.0.1:1/p.png");
    }
    EXPECT_EQ(markShown(), c.mark);
    cell->layoutIfNeeded();
    // In every case, layout gives the picture view the same fixed size.
    EXPECT_EQ(cell->imgView()->frame().size, VQHuDongCell::kPictureSize);
  }
  // A row reused from a video post for a picture post loses the mark.
  cell->setObj(huDongCellPost({{"type", "vod"}, {"picurl", json::array({clip})}}));
  EXPECT_TRUE(markShown());
  cell->setObj(huDongCellPost({{"type", "img"}, {"picurl", json::array({"http://127.0.0.1:1/p.png"})}}));
  EXPECT_FALSE(markShown());
  // Hiding the mark detaches its layer rather than only hiding it.
  EXPECT_EQ(cell->maskLayer()->superlayer(), nullptr);
}

// A reused row given no post (a row past the end of the list) shows an
// empty post, nothing of the post it showed before.
TEST_F(VQHuDongCellTest, NoPostShowsAnEmptyRow) {
  const std::string clip = serveClip("/clips/empty.mp4");
  const std::string avatar = servePicture("/pics/avatar.png");
  // Holding the avatar reply keeps its load in flight when the row is emptied.
  portal.hold("/pics/avatar.png");
  cell->setObj(huDongCellPost({{"id", "7"},
                               {"title", "江边人"},
                               {"icon", avatar},
                               {"posttime", std::to_string(static_cast<long>(kHuDongCellNow) - 300)},
                               {"description", "路灯坏了"},
                               {"type", "vod"},
                               {"picurl", json::array({clip})}}));
  ASSERT_TRUE(markShown());
  // Waits until the avatar request has reached the portal, so the empty post below races a real
  // pending load.
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/pics/avatar.png") > 0; }));
  cell->setObj(nullptr);
  EXPECT_FALSE(cell->obj());
  EXPECT_EQ(cell->nameLabel()->text(), "未知用户");
  EXPECT_EQ(cell->timeLabel()->text(), "");
  ASSERT_TRUE(cell->contentLabel()->attributedText());
  EXPECT_EQ(cell->contentLabel()->attributedText()->string(), "");
  EXPECT_EQ(cell->userImage()->image()->name(), "defaultuser.png");
  EXPECT_FALSE(cell->imgView()->image());
  EXPECT_FALSE(markShown());
  // Released only after the row was emptied. Neither the held avatar nor the still of the clip may
  // then land on the emptied row.
  portal.release("/pics/avatar.png");
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_FALSE(cell->imgView()->image()) << "the still of the earlier clip does not arrive";
  EXPECT_EQ(cell->userImage()->image()->name(), "defaultuser.png") << "the earlier avatar does not arrive";
}

TEST_F(VQHuDongCellTest, AVideoStillArrivesFromTheWorkerAndIsKeptPerClip) {
  const std::string clip = serveClip("/clips/river.mp4");
  auto video = huDongCellPost({{"id", "7"}, {"type", "vod"}, {"picurl", json::array({clip})}});
  cell->setObj(video);
  // Filling the row never waits for the clip: the placeholder shows first.
  EXPECT_EQ(pictureName(), "defaultimg");
  // The still is made on a worker, so the count is polled first; running to idle afterwards lets
  // the result reach the row on the main loop.
  ASSERT_TRUE(waitFor([&] { return VQHuDongCell::stillsMadeForTesting() == 1; }));
  driver.runUntilIdle();
  auto still = cell->imgView()->image();
  ASSERT_TRUE(still);
  EXPECT_FALSE(still->name());
  // A loaded still has no name and takes the size of the served clip's frames.
  EXPECT_EQ(still->size(), (CGSize{64, 32}));

  // Another row of the same clip gets the kept still at once, without a request.
  const std::size_t requests = portal.requestCount("/clips/river.mp4");
  auto other = std::make_shared<VQHuDongCell>(UITableViewCellStyleDefault, std::string(VQHuDongCell::kCellIdentifier));
  other->setObj(huDongCellPost({{"id", "8"}, {"type", "vod"}, {"picurl", json::array({clip})}}));
  EXPECT_EQ(other->imgView()->image(), still);
  driver.runUntilIdle();
  EXPECT_EQ(VQHuDongCell::stillsMadeForTesting(), 1);
  EXPECT_EQ(portal.requestCount("/clips/river.mp4"), requests);
}

TEST_F(VQHuDongCellTest, AStillThatArrivesAfterTheRowMovedOnIsDropped) {
  const std::string clip = serveClip("/clips/late.mp4");
  const std::string picture = servePicture("/pics/green.png");
  // Holding the clip stalls still-making until the row has been reused.
  portal.hold("/clips/late.mp4");
  cell->setObj(huDongCellPost({{"id", "7"}, {"type", "vod"}, {"picurl", json::array({clip})}}));
  ASSERT_TRUE(portal.waitForRequests("/clips/late.mp4"));

  // Reused for a picture post before the still came.
  cell->setObj(huDongCellPost({{"id", "9"}, {"type", "img"}, {"picurl", json::array({picture})}}));
  // Waits for the loaded picture, told from the placeholder by its missing name.
  ASSERT_TRUE(waitFor([&] { return cell->imgView()->image() && !cell->imgView()->image()->name(); }));
  auto shown = cell->imgView()->image();
  EXPECT_EQ(shown->size(), (CGSize{8, 6}));

  portal.release("/clips/late.mp4");
  ASSERT_TRUE(waitFor([&] { return VQHuDongCell::stillsMadeForTesting() == 1; }));
  driver.runUntilIdle();
  // The late still must neither replace the picture post's image nor bring back the mark.
  EXPECT_EQ(cell->imgView()->image(), shown);
  EXPECT_FALSE(markShown());
}

TEST_F(VQHuDongCellTest, AClipWithoutAStillKeepsThePlaceholder) {
  // Bytes that are not a movie. Still-making still finishes and counts as made, but it yields no
  // picture.
  portal.replyBinary("/clips/broken.mp4", "not a movie", "video/mp4");
  cell->setObj(huDongCellPost({{"type", "vod"}, {"picurl", json::array({portal.url("/clips/broken.mp4")})}}));
  ASSERT_TRUE(waitFor([&] { return VQHuDongCell::stillsMadeForTesting() == 1; }));
  driver.runUntilIdle();
  EXPECT_EQ(pictureName(), "defaultimg");
  EXPECT_TRUE(markShown());
}

TEST_F(VQHuDongCellTest, ReportSendsOneRequestPerTapAndAnswersWithAToast) {
  struct Case {
    const char* name;
    const char* reply;
    const char* toast;
  };
  // Only status 1 together with a jubao value counts as accepted. A missing value or status 0 both
  // give the failure toast.
  const Case cases[] = {
      {"accepted", R"({"status":1,"jubao":"1"})", "举报成功"},
      {"no jubao value", R"({"status":1})", "举报失败"},
      {"refused", R"({"status":0,"jubao":"1"})", "举报失败"},
  };
  cell->setObj(huDongCellPost({{"id", "5012"}, {"title", "江边人"}}));
  showRow();
  std::size_t taps = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON(apiPath("jubao.php"), c.reply);
    ASSERT_TRUE(driver.tap(cell->jbbtn()));
    ++taps;
    ASSERT_TRUE(portal.waitForRequests(apiPath("jubao.php"), taps));
    ASSERT_TRUE(waitFor([&] {
      for (const auto& t : toastTexts()) {
        if (t == c.toast) return true;
      }
      return false;
    }));
    EXPECT_EQ(portal.lastRequest(apiPath("jubao.php"))->query.at("id"), "5012");
    // Lets the toast time out before the next case. The last two cases share a toast text, so a
    // leftover toast would match at once.
    driver.advance(3);
    driver.runUntilIdle();
  }
  // Exactly one request per tap across all cases, none sent twice.
  EXPECT_EQ(portal.requestCount(apiPath("jubao.php")), taps);
  EXPECT_EQ(cell->jbbtn()->titleForState(UIControlStateNormal), "举报");
  EXPECT_EQ(cell->jbbtn()->frame().size, (CGSize{45, 24}));
}

}  // namespace
