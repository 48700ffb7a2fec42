/*
 * Tests for the start-image helper, which keeps a list of start pictures at saveurl and stores
 * each picture under a path derived from its URL. downLoadStartImage fetches the list from
 * "startimg.php", downloads pictures not yet on disk and archives the list. showStartImage then
 * covers the key window with a VQStartView that cycles through the archived pictures. The fixture
 * supplies a visible window, the bundled icon.png bytes as a valid picture, and a default reply of
 * an empty list. archiveWithFiles prepares an archive whose pictures are already on disk.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NSKeyedArchiver.h"
#include "foundation/Sandbox.h"
#include "foundation/NSBundle.h"
#include "net/HTTPOperationQueue.h"
#include "portal/FCHTTPClient.h"
#include "portal/NSString+XB.h"
#include "portal/XBPathUtil.h"
#include "shell/VQStartImgObj.h"
#include "shell/VQStartView.h"
#include "shell/VQStartingHelper.h"
#include "support/PortalTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"
#include "graphics/UIImage.h"

namespace {

class VQStartingHelperTest : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    UITestDriver::resetAll();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    ASSERT_TRUE(FileUtil::readFile(FileUtil::join(NSBundle::mainBundle().resourcePath(), "icon.png"), png));
    // This default reply means any list request made during a test gets a well-formed empty list,
    // unless a test replaces it.
    portal.replyJSON(apiPath("startimg.php"), R"({"status":1,"list":[]})");
  }
  void TearDown() override {
    window.reset();
    UITestDriver::resetAll();
    PortalTest::TearDown();
  }
  // Only the "id" and "picurl" keys are supplied; RecordReadsAndArchivesItsTwoKeys shows these are
  // the only keys a record keeps.
  static std::shared_ptr<VQStartImgObj> record(const std::string& id, const std::string& url) {
    auto r = std::make_shared<VQStartImgObj>();
    r->initWithDictionary({{"id", id}, {"picurl", url}});
    return r;
  }
  // n records whose pictures are already on disk, archived as "xcz".
  void archiveWithFiles(int n) {
    RUVKModelList<VQStartImgObj> list;
    for (int i = 0; i < n; ++i) {
      // Each picture gets its own URL on the loopback portal, and the same PNG bytes are written
      // to the helper's path for that URL, so no download is needed.
      const std::string url = portal.url("/img/p" + std::to_string(i) + ".png");
      ASSERT_TRUE(FileUtil::writeFileAtomically(VQStartingHelper::imagePathWithUrl(url), png));
      list.push_back(record(std::to_string(i), url));
    }
    VQStartingHelper::saveImages(list);
  }
  // The result is null when the window has no start view, which is how tests check that nothing
  // was shown or that the view has gone.
  std::shared_ptr<VQStartView> startView() const {
    for (auto& v : window->subviews()) {
      if (auto s = std::dynamic_pointer_cast<VQStartView>(v)) return s;
    }
    return nullptr;
  }
  // A failed read is ignored and returns an empty string; the archive test first asserts the
  // content it compares is non-empty.
  static std::string fileContents(const std::string& path) {
    std::string s;
    FileUtil::readFile(path, s);
    return s;
  }

  UITestDriver driver;
  std::shared_ptr<UIWindow> window;
  std::string png;
};

TEST_F(VQStartingHelperTest, ShowLastsOneAndAHalfSecondsThenThreePerPicture) {
  struct Case {
    int pictures;
    double goneAt;
  };
  for (const auto& c : std::vector<Case>{{1, 1.5}, {2, 4.5}, {3, 7.5}}) {
    SCOPED_TRACE(c.pictures);
    // The run loop is reset for each case, so timers left from the previous case cannot end this
    // case's view.
    RunLoop::main().resetForTesting();
    archiveWithFiles(c.pictures);
    const double start = RunLoop::main().now();
    VQStartingHelper::showStartImage(false);
    auto view = startView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), UIScreen::mainScreen()->bounds());
    // Each record gets one body, even when the test later expects it to be loaded from its URL.
    ASSERT_EQ(view->bodys().size(), static_cast<std::size_t>(c.pictures));
    // The first record lies on top, each next one under it; all read from their files.
    EXPECT_EQ(view->subviews().back(), std::static_pointer_cast<UIView>(view->bodys()[0]));
    for (auto& body : view->bodys()) EXPECT_TRUE(body->image());
    // It takes every touch.
    auto touch = driver.tapAtPoint(CGPointMake(100, 100));
    EXPECT_EQ(touch.hitView, std::static_pointer_cast<UIView>(view));

    driver.advance(1.49);
    EXPECT_TRUE(view->window());
    EXPECT_EQ(view->bodys()[0]->alpha(), 1.0);
    if (c.pictures > 1) {
      // For more than one picture the first fades out at 1.5 s; currentPhotoNum only moves on, and
      // the body is only removed, once the fade ends 0.5 s later.
      driver.advance(0.01);  // 1.5 s: the first fades out
      EXPECT_EQ(view->bodys()[0]->alpha(), 0.0);
      EXPECT_EQ(view->currentPhotoNum(), 0);
      driver.advance(0.5);  // 2.0 s: the fade is over
      EXPECT_EQ(view->currentPhotoNum(), 1);
      EXPECT_FALSE(view->bodys()[0]->superview());
    }
    // Worked timing: the view is expected to go at 1.5 + 3 × (pictures − 1), i.e. 1.5, 4.5 or 7.5
    // s. This step advances to 0.01 s before that, counting time already spent; for 3 pictures at
    // 2.0 s it advances 5.49 s.
    driver.advance(c.goneAt - 0.01 - (RunLoop::main().now() - start));
    EXPECT_TRUE(view->window()) << "gone too early";
    driver.advance(0.01);
    EXPECT_FALSE(view->window()) << "still there at " << c.goneAt;
    EXPECT_FALSE(startView());
  }
}

// A 16:9 picture fills the portrait screen without being stretched: it is
// scaled until it covers the screen, its sides cut off. The picture is red,
// green and blue in thirds: the screen shows only its green middle.
TEST_F(VQStartingHelperTest, ALandscapePictureFillsTheScreenWithoutBeingStretched) {
  // Worked scale: to cover 320×568, the 480×270 picture is scaled by 568/270 ≈ 2.104 to about 1010
  // wide, and about 345 points is cut from each side. The visible band is source columns ≈164 to
  // 316, inside the middle third, 160 to 320.
  const int w = 480, h = 270;
  std::vector<std::uint32_t> thirds(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      thirds[static_cast<std::size_t>(y * w + x)] = x < w / 3 ? 0xFFFF0000 : x < 2 * w / 3 ? 0xFF00FF00 : 0xFF0000FF;
  }
  const std::string url = portal.url("/img/wide.png");
  ASSERT_TRUE(FileUtil::writeFileAtomically(VQStartingHelper::imagePathWithUrl(url),
                                            UIImagePNGRepresentation(std::make_shared<UIImage>(w, h, thirds))));
  VQStartingHelper::saveImages(RUVKModelList<VQStartImgObj>{record("1", url)});
  VQStartingHelper::showStartImage(false);
  ASSERT_TRUE(startView());
  const CGRect screen = UIScreen::mainScreen()->bounds();
  auto shot = ViewRenderer::renderScreen({window}, screen, ViewRenderer::Options{});
  ASSERT_TRUE(shot);
  auto at = [&](double x, double y) {
    // The mask drops the alpha byte, so only the colour is compared.
    return shot->pixels()[static_cast<std::size_t>(int(y) * shot->pixelWidth() + int(x))] & 0xFFFFFF;
  };
  for (const CGPoint& point : {CGPointMake(1, 1), CGPointMake(screen.size.width - 2, screen.size.height / 2),
                               CGPointMake(screen.size.width / 2, screen.size.height - 2)}) {
    SCOPED_TRACE(std::to_string(point.x) + ", " + std::to_string(point.y));
    EXPECT_EQ(at(point.x, point.y), 0x00FF00u);
  }
}

TEST_F(VQStartingHelperTest, NothingShowsWithoutUsableArchive) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // Each case first deletes the archive, so its arrange step alone decides what showStartImage
  // finds.
  const std::vector<Case> cases = {
      {"no archive", [] {}},
      {"empty list", [] { VQStartingHelper::saveImages(RUVKModelList<VQStartImgObj>{}); }},
      {"no list", [] { VQStartingHelper::saveImages(std::nullopt); }},
      {"damaged", [] { FileUtil::writeFileAtomically(VQStartingHelper::saveurl(), "\x01garbage{"); }},
      {"wrong shape",
       [] {
         NSKeyedArchiver::archiveValue({{"a", 1}}, VQStartingHelper::saveurl());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileUtil::removeItem(VQStartingHelper::saveurl());
    c.arrange();
    VQStartingHelper::showStartImage(false);
    EXPECT_FALSE(startView());
    // Ten seconds pass between cases so anything a case might have scheduled runs out first.
    driver.advance(10);
  }
  // Skipping shows nothing even with an archive, but still fetches the list.
  archiveWithFiles(1);
  portal.clearRequests();
  VQStartingHelper::showStartImage(true);
  EXPECT_FALSE(startView());
  EXPECT_TRUE(portal.waitForRequests(apiPath("startimg.php")));
}

TEST_F(VQStartingHelperTest, RefreshDownloadsOnlyMissingWebPicturesAndArchivesTheList) {
  // The list mixes cases: a picture already on disk (a), one URL listed twice (b), a reply that is
  // HTML (bad), a file URL and a null URL.
  const std::string a = portal.url("/img/a.png"), b = portal.url("/img/b.png"), bad = portal.url("/img/bad.png");
  portal.replyBinary("/img/a.png", png, "image/png");
  portal.replyBinary("/img/b.png", png, "image/png");
  portal.replyBinary("/img/bad.png", "<html>not a picture</html>", "text/html");
  ASSERT_TRUE(FileUtil::writeFileAtomically(VQStartingHelper::imagePathWithUrl(a), png));
  nlohmann::json reply = {{"status", 1},
                          {"list",
                           {{{"id", 1}, {"picurl", a}},
                            {{"id", "2"}, {"picurl", b}},
                            {{"id", "3"}, {"picurl", b}},
                            {{"id", "4"}, {"picurl", bad}},
                            {{"id", "5"}, {"picurl", "file:///etc/hostname"}},
                            {{"id", "6"}, {"picurl", nullptr}}}}};
  portal.replyJSON(apiPath("startimg.php"), reply.dump());

  VQStartingHelper::downLoadStartImage();
  // The wait ends once the bad picture was requested and b was written; waitUntilIdle then lets
  // the remaining work finish before counting.
  ASSERT_TRUE(waitFor([&] {
    return portal.requestCount("/img/bad.png") > 0 && FileUtil::exists(VQStartingHelper::imagePathWithUrl(b));
  }));
  ASSERT_TRUE(waitUntilIdle());

  EXPECT_EQ(portal.requestCount("/img/a.png"), 0u);  // already on disk
  EXPECT_EQ(portal.requestCount("/img/b.png"), 1u);  // listed twice, fetched once
  EXPECT_EQ(fileContents(VQStartingHelper::imagePathWithUrl(b)), png);
  EXPECT_FALSE(FileUtil::exists(VQStartingHelper::imagePathWithUrl(bad)));  // not a picture: dropped
  EXPECT_FALSE(FileUtil::exists(VQStartingHelper::imagePathWithUrl("file:///etc/hostname")));
  // The local path of a picture is the MD5 hash of its URL inside the documents directory.
  EXPECT_EQ(VQStartingHelper::imagePathWithUrl(a),
            FileUtil::join(Sandbox::documentsDirectory(), NSString_XB::md5Hash(a)));

  // The archive holds the list as received, in order.
  auto archived = VQStartingHelper::archivedImages();
  std::vector<std::string> ids, urls;
  for (auto& r : archived) {
    // The numeric id 1 in the reply is expected back as the string "1"; a missing URL reads as
    // "-".
    ids.push_back(r->mid.value_or("-"));
    urls.push_back(r->imgurl.value_or("-"));
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(urls, (std::vector<std::string>{a, b, b, bad, "file:///etc/hostname", "-"}));

  // Next start: a picture without a file is loaded from its URL; no record stops the show.
  VQStartingHelper::showStartImage(false);
  auto view = startView();
  ASSERT_TRUE(view);
  ASSERT_EQ(view->bodys().size(), 6u);
  EXPECT_TRUE(view->bodys()[0]->image());
  EXPECT_TRUE(view->bodys()[1]->image());
  // All six records keep their slot even when their picture could not be read: 1.5 + 3 × 5 = 16.5
  // s before the view goes.
  driver.advance(1.5 + 3.0 * 5 - 0.01);
  EXPECT_TRUE(view->window());
  driver.advance(0.01);
  EXPECT_FALSE(view->window());
}

TEST_F(VQStartingHelperTest, FailedRequestLeavesTheArchiveAsItWas) {
  archiveWithFiles(2);
  // The raw archive bytes are kept, so each failed refresh can be checked to leave the file byte
  // for byte as it was.
  const std::string before = fileContents(VQStartingHelper::saveurl());
  ASSERT_FALSE(before.empty());
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"HTTP 500", [&] { portal.replyStatus(apiPath("startimg.php"), 500); }},
      {"not JSON", [&] { portal.replyJSON(apiPath("startimg.php"), "<html></html>"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    portal.clearRequests();
    VQStartingHelper::downLoadStartImage();
    ASSERT_TRUE(portal.waitForRequests(apiPath("startimg.php")));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(fileContents(VQStartingHelper::saveurl()), before);
  }
  EXPECT_EQ(VQStartingHelper::archivedImages().size(), 2u);
}

TEST_F(VQStartingHelperTest, RecordReadsAndArchivesItsTwoKeys) {
  auto r = std::make_shared<VQStartImgObj>();
  // The numeric id is expected to be read as the string "7", and the extra "name" key is dropped.
  r->initWithDictionary({{"id", 7}, {"picurl", "http://x/p.png"}, {"name", "ignored"}});
  EXPECT_EQ(r->mid, "7");
  EXPECT_EQ(r->imgurl, "http://x/p.png");
  EXPECT_FALSE(r->name);
  nlohmann::json coder = nlohmann::json::object();
  r->encodeWithCoder(coder);
  // The coder keys differ from the reply keys: the id is written as "mid", the URL as "picurl".
  EXPECT_EQ(coder, (nlohmann::json{{"mid", "7"}, {"picurl", "http://x/p.png"}}));
  auto back = std::make_shared<VQStartImgObj>();
  back->initWithCoder(coder);
  EXPECT_EQ(back->mid, "7");
  EXPECT_EQ(back->imgurl, "http://x/p.png");
}

}  // namespace

TEST_F(VQStartingHelperTest, AHugeListKeepsAFewPicturesAndLeavesNoTemporaryFile) {
  // Ten thousand records, every picture a different URL of one route whose
  // bytes are no picture.
  portal.replyBinary("/img/huge.png", "<html>not a picture</html>", "text/html");
  nlohmann::json list = nlohmann::json::array();
  // Each URL differs by its query string, so every record counts as a different picture, yet all
  // hit the same route.
  for (int i = 0; i < 10000; ++i) {
    list.push_back({{"id", std::to_string(i)}, {"picurl", portal.url("/img/huge.png?n=" + std::to_string(i))}});
  }
  portal.replyJSON(apiPath("startimg.php"), nlohmann::json({{"status", 1}, {"list", list}}).dump());

  VQStartingHelper::downLoadStartImage();
  // The archive is expected to hold only 16 of the 10 000 records, and only 16 pictures are
  // expected to be requested.
  ASSERT_TRUE(waitFor([&] { return VQStartingHelper::archivedImages().size() == 16u; }));
  ASSERT_TRUE(waitFor([&] {
    // The wait also needs the shared client's operation queue to be empty, so no download is still
    // writing when the cache directory is counted.
    return portal.requestCount("/img/huge.png") == 16u &&
           FCHTTPClient::sharedClient()->operationQueue()->operationCount() == 0;
  }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount("/img/huge.png"), 16u);
  std::size_t files = 0;
  // Every regular file in the cache directory is counted; the HTML replies must leave none behind.
  for (const auto& entry : std::filesystem::directory_iterator(XBPathUtil::cacheDirectory()))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 0u) << "no temporary download file is left";

  // The next start shows those few.
  VQStartingHelper::showStartImage(false);
  auto view = startView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->bodys().size(), 16u);
}
