// Web pages through the program's terminal, as a person types: `page click`
// is one tap whose answer shows what it did, and pages that never rest
// (very large, endless, reloading themselves) leave the article's bar, its
// slider and the back button answering.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/CGGeometry.h"
#include "graphics/UIImage.h"
#include "journeys/Journey.h"
#include "support/RunningProgram.h"
#include "support/TestPortal.h"
#include "support/Watchdog.h"

namespace {

class WebPageJourney : public JourneyTest {};

// The article of the demo portal opened from a push, once it shows loaded and
// drawn (its scrollable size comes with its first picture).
constexpr const char* kOpenDemoArticle = "push 12 台风预警\nalert 1\nuntil 新能源公交车全面上线\nuntil not (loading)\n";
constexpr const char* kDemoArticleLoaded = "/wap/showplay.php?aid=12 \"新能源公交车全面上线\"\n";

// `page click` is one tap, wherever it falls on the picture and however soon
// the one before came: each opens the photo browser on that picture at its
// own size, and the answer to the command already shows it.
TEST_F(WebPageJourney, EveryPageClickOnAPictureOpensItsBrowser) {
  const int ys[] = {200, 220, 240, 260, 280, 300, 320, 340};
  std::string commands = std::string(kCloseGuide) + kOpenDemoArticle + "scroll down 300\n";
  for (int y : ys) commands += "page click 160 " + std::to_string(y) + "\ntap 完成\n";
  const JourneyRun run = journey(commands, "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  ASSERT_NE(run.after("scroll down").screen.find(kDemoArticleLoaded), std::string::npos) << run.transcript();
  for (int y : ys) {
    SCOPED_TRACE(y);
    const JourneyStep& click = run.after("page click 160 " + std::to_string(y));
    EXPECT_EQ(click.said, "");
    EXPECT_NE(click.screen.find("| modal: PhotoBrowser \"2 / 3\""), std::string::npos) << click.screen;
    // At its own size (or still loading its picture, on a busy machine).
    EXPECT_NE(click.screen.find("photo browser 2 / 3 "), std::string::npos) << click.screen;
    EXPECT_EQ(click.screen.find("zoom"), click.screen.find("zoom 1.00x")) << click.screen;
  }
  EXPECT_EQ(run.after("tap 完成", 8).screen.find("PhotoBrowser"), std::string::npos) << run.transcript();
}

// A page covered by what shows over it takes no `page click`.
TEST_F(WebPageJourney, APageClickOnACoveredPageIsRefused) {
  const JourneyRun run = journey(std::string(kOpenDemoArticle) + "page click 160 270\n", "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.after("page click").said.rfind("refused: covered: the web page is covered by", 0), 0u)
      << "the first run's guide is over it\n"
      << run.after("page click").said;
  EXPECT_EQ(run.after("page click").screen.find("photo browser"), std::string::npos);
}

// `page link` follows the link, and its answer shows the page it opened with
// that page's address (the address of a load is the load's own from its start).
TEST_F(WebPageJourney, PageLinkShowsThePageItOpened) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "tab 3\n"
                                     "tap 论坛\n"
                                     "until \"兰维论坛\"\n"
                                     "until not (loading)\n"
                                     "page link 兰维港开通新的国际航线\n"
                                     "page link 返回论坛\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
  ASSERT_NE(run.after("until not").screen.find("\"兰维论坛\"\n"), std::string::npos) << run.transcript();
  const JourneyStep& thread = run.after("page link 兰维港");
  EXPECT_EQ(thread.said, "clicked\n");
  EXPECT_NE(thread.screen.find("/bbs/thread.php?tid=3 \"兰维港开通新的国际航线\"\n"), std::string::npos)
      << thread.screen;
  const JourneyStep& forum = run.after("page link 返回论坛");
  EXPECT_NE(forum.screen.find("/bbs/discuz_login_api.php \"兰维论坛\"\n"), std::string::npos) << forum.screen;
}

// A page that grows after its load (a vote's thanks put under its button,
// then its text made larger) scrolls on to all it holds: 感谢参与投票 is not
// left under the article's bar.
TEST_F(WebPageJourney, AVotePageThatGrowsAfterItsLoadScrollsToItsEnd) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOrbentaDemoLogIn +
                                     "tab 3\n"
                                     "tap 活动\n"
                                     "tap 评选最美社区工作者\n"
                                     "until \"评选最美社区工作者\"\n"
                                     "page click 100 103\n"
                                     "page click 160 314\n"
                                     "tapimage tabbar_font\n"
                                     "slide 1.75\n"
                                     "tapimage tabbar_font\n"
                                     "scroll down\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  ASSERT_NE(run.after("until \"评选").screen.find("/wap/showplayatc.php?id=3002"), std::string::npos)
      << run.transcript();
  EXPECT_EQ(run.after("page click", 1).said, "") << run.transcript();
  EXPECT_EQ(run.after("slide 1.75").said, "") << run.transcript();
  EXPECT_EQ(run.after("scroll down").said, "") << "the page scrolls down to its end\n" << run.transcript();
}

// Where two pictures of the screen differ, within an area (points): how
// many pixels, and the box they fill (points).
struct PictureChange {
  long pixels = 0;
  double left = 1e9, top = 1e9, right = -1, bottom = -1;
  CGRect box() const { return pixels ? CGRectMake(left, top, right - left, bottom - top) : CGRectZero; }
};

PictureChange pictureChange(const UIImage& a, const UIImage& b, const CGRect& area) {
  PictureChange change;
  const double scale = a.pixelWidth() / 320.0;  // pixels a point (the screen is 320 points wide)
  const int x0 = int(area.origin.x * scale), x1 = std::min(int(CGRectGetMaxX(area) * scale), a.pixelWidth());
  const int y0 = int(area.origin.y * scale), y1 = std::min(int(CGRectGetMaxY(area) * scale), a.pixelHeight());
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      int most = 0;
      for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
      if (most <= 8) continue;
      ++change.pixels;
      change.left = std::min(change.left, x / scale), change.right = std::max(change.right, (x + 1) / scale);
      change.top = std::min(change.top, y / scale), change.bottom = std::max(change.bottom, (y + 1) / scale);
    }
  }
  return change;
}

// The share of the area's pixels that are not (nearly) black.
double litShare(const UIImage& image, const CGRect& area) {
  const double scale = image.pixelWidth() / 320.0;
  long lit = 0, all = 0;
  for (int y = int(area.origin.y * scale); y < int(CGRectGetMaxY(area) * scale); ++y) {
    for (int x = int(area.origin.x * scale); x < int(CGRectGetMaxX(area) * scale); ++x) {
      const std::uint32_t p = image.pixelAt(x, y);
      lit += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 60;
      ++all;
    }
  }
  return all ? double(lit) / all : 0;
}

// The article of a video item (the home page's video row) begins with the
// clip, its picture on it; a click on it plays the clip in the page: the
// video's pictures move on while the rest of the screen stays.
TEST_F(WebPageJourney, AClickOnAVideoArticlesClipPlaysItInThePage) {
  RunningProgramOptions options;
  options.arguments.push_back("--mute");
  const std::string errors = sandboxRoot + "/err.txt";
  RunningProgram program(programPath(), sandboxRoot + "/app", errors, options);
  const std::string article = "/wap/showplay.php?aid=2101 \"航拍：秋日里的兰维湿地\"\n";
  program.send(std::string(kCloseGuide) +
               "until 兰维要闻\n"
               "scroll down 600\n"
               "tap 航拍：秋日里的兰维湿地\n"
               "until aid=2101 \"航拍：秋日里的兰维湿地\"\n"
               "until not (loading)\n");
  ASSERT_TRUE(program.waitUntil(
      [&](const std::string& out) {
        const auto waited = out.find("> until not");
        return waited != std::string::npos && out.find("=== end ===", waited) != std::string::npos;
      },
      kWatchdogSeconds))
      << program.output() << readAll(errors);
  ASSERT_NE(program.output().find(article, program.output().find("> until not")), std::string::npos)
      << program.output();
  int taken = 0;
  auto picture = [&]() -> std::shared_ptr<UIImage> {
    const std::string path = sandboxRoot + "/screen" + std::to_string(++taken) + ".png";
    program.send("png " + path + "\n");
    if (!program.waitForOutput("written " + path + "\n", kWatchdogSeconds)) return nullptr;
    return UIImage::imageWithContentsOfFile(path);
  };
  const auto poster = picture();
  ASSERT_TRUE(poster) << program.output();
  program.clearOutput();
  // The middle of the clip, under the article's headline (points in the page).
  program.send("page click 160 175\n");
  ASSERT_TRUE(program.waitForOutput("=== end ===", kWatchdogSeconds));
  EXPECT_EQ(program.output().find("refused"), std::string::npos) << program.output();

  // Below the status bar (its activity indicator turns while the clip comes).
  const CGRect screen = CGRectMake(0, 20, 320, 548);
  // (The limit only stops a run where the clip never plays.)
  const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
  // The first picture with the clip's own pictures in place of the poster
  // (where the player shows black before its first picture, it is not yet).
  std::shared_ptr<UIImage> playing;
  CGRect video = CGRectZero, middle = CGRectZero;
  while (!playing && std::chrono::steady_clock::now() < deadline) {
    auto shown = picture();
    ASSERT_TRUE(shown) << program.output();
    const CGRect box = pictureChange(*poster, *shown, screen).box();
    // The controls show along the video's top and bottom, not across its middle.
    const CGRect band = CGRectMake(box.origin.x + 8, box.origin.y + box.size.height * 0.3, box.size.width - 16,
                                   box.size.height * 0.4);
    if (box.size.width > 200 && litShare(*shown, band) > 0.5) playing = shown, video = box, middle = band;
  }
  ASSERT_TRUE(playing) << "the poster stayed in " << taken << " pictures\n" << program.output() << readAll(errors);
  // The video fills the text's width (16 points a side) at the clip's proportions.
  EXPECT_NEAR(video.origin.x, 16, 1.5);
  EXPECT_NEAR(video.size.width, 288, 1.5);
  EXPECT_NEAR(video.size.height, 162, 2);
  EXPECT_GT(video.origin.y, 64 + 60) << "under the headline";

  // Then a picture where the clip has moved on, and only the clip.
  bool movedOn = false;
  while (!movedOn && std::chrono::steady_clock::now() < deadline) {
    auto shown = picture();
    ASSERT_TRUE(shown) << program.output();
    const PictureChange inMiddle = pictureChange(*playing, *shown, middle);
    if (inMiddle.pixels < 500) continue;
    movedOn = true;
    const CGRect changed = pictureChange(*playing, *shown, screen).box();
    const CGRect around = CGRectInset(video, -1, -1);
    EXPECT_TRUE(changed.origin.x >= around.origin.x && changed.origin.y >= around.origin.y &&
                CGRectGetMaxX(changed) <= CGRectGetMaxX(around) && CGRectGetMaxY(changed) <= CGRectGetMaxY(around))
        << "changed " << changed.origin.x << " " << changed.origin.y << " " << changed.size.width << " "
        << changed.size.height;
  }
  EXPECT_TRUE(movedOn) << "the clip's pictures stood still in " << taken << " pictures\n" << readAll(errors);
  program.send("quit\n");
  EXPECT_EQ(program.waitForExit(kWatchdogSeconds), 0) << readAll(errors);
}

constexpr std::size_t kJourneyMegabyte = 1024 * 1024;
// Far more than a journey lasts: the page ends only when the program goes.
constexpr std::size_t kJourneyNeverEnds = std::size_t{64} * 1024 * kJourneyMegabyte;
constexpr const char* kBusyHead =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>巨型页面</title></head>"
    "<body><div id='contentShow'>";
constexpr const char* kBusyParagraph = "<p>兰维新闻　记者从市有关部门获悉，各项进展顺利，市民反响良好。</p>\n";

// A page that never rests: how the test portal serves it, and whether it
// streams (shows while the rest still comes).
struct BusyPageCase {
  const char* name;
  std::function<void(TestPortal&)> serve;
  bool streams;
};

const std::vector<BusyPageCase>& busyPageCases() {
  static const std::vector<BusyPageCase> cases = {
      {"a page of 1.2 GB",
       [](TestPortal& portal) {
         portal.replyEndlessPage("/wap/showplay.php", kBusyHead, kBusyParagraph, 64 * 1024, kJourneyNeverEnds,
                                 std::size_t{1200} * kJourneyMegabyte);
       },
       true},
      {"a page that never ends",
       [](TestPortal& portal) {
         portal.replyEndlessPage("/wap/showplay.php", kBusyHead, kBusyParagraph, 64 * 1024, kJourneyNeverEnds);
       },
       true},
      // Nothing of it is drawn while it comes (as on a busy machine, where the
      // web process may not get to draw a page that floods it): its style sheet
      // never comes.
      {"a page that never ends and is never drawn",
       [](TestPortal& portal) {
         portal.hold("/wap/held.css");
         portal.replyEndlessPage("/wap/showplay.php",
                                 "<!DOCTYPE html><html><head><meta charset='utf-8'><title>巨型页面</title>"
                                 "<link rel='stylesheet' href='/wap/held.css'></head><body><div id='contentShow'>",
                                 kBusyParagraph, 64 * 1024, kJourneyNeverEnds);
       },
       true},
      {"a page that reloads itself",
       [](TestPortal& portal) {
         portal.replyJSON("/wap/showplay.php",
                          "<html><head><title>巨型页面</title></head><body><div id='contentShow'><p>again</p></div>"
                          "<script>location.reload();</script></body></html>",
                          "text/html; charset=utf-8");
       },
       false},
  };
  return cases;
}

// Each case a journey of its own (a fresh sandbox and program, side by side
// with the others).
class BusyPageJourney : public JourneyTest, public ::testing::WithParamInterface<std::size_t> {};

// On an article page that never rests, the bar's font button shows and hides
// its panel, the slider moves and the back button leaves, each answering at
// once while the page still comes (no command's screen waits out the
// console's limit), and the page is given its text size without being waited for.
TEST_P(BusyPageJourney, TheArticlesBarAnswersOnAPageThatNeverRests) {
  const BusyPageCase& c = busyPageCases()[GetParam()];
  SCOPED_TRACE(c.name);
  TestPortal portal;
  c.serve(portal);
  // The bar is tapped once the page shows: a streamed page once it shows
  // while the rest arrives (drawn, or still coming a while after its commit:
  // on a busy machine the web process may not draw it first); a reloading one
  // after the screen is shown twice (the engine's start for the first page
  // may outlast one command's wait).
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "push 1 巨型页面\n"
                                     "alert 1\n" +
                                     (c.streams ? "until (shown as it arrives)\n" : "show\nshow\n") +
                                     "tapimage tabbar_font\n"
                                     "slide 1.5\n"
                                     "tapimage tabbar_font\n"
                                     "back\n",
                                 "--server " + portal.rootURL() + " --mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& page = run.after("alert 1").screen;
  EXPECT_NE(page.find("> GWebViewController\n"), std::string::npos) << page;
  EXPECT_NE(page.find("web page: " + portal.url("/wap/showplay.php") + "?aid=1"), std::string::npos) << page;
  const JourneyStep& panel = run.after("tapimage tabbar_font");
  EXPECT_EQ(panel.said, "");
  EXPECT_TRUE(showsText(panel.screen, "字体大小")) << panel.screen;
  if (c.streams) {
    EXPECT_NE(panel.screen.find("(loading)"), std::string::npos) << "the page still comes\n" << panel.screen;
  }
  EXPECT_EQ(run.after("slide 1.5").said, "") << "the slider moved";
  EXPECT_FALSE(showsText(run.after("tapimage tabbar_font", 2).screen, "字体大小")) << "the panel went";
  EXPECT_EQ(run.after("back").said, "");
  EXPECT_EQ(run.after("back").screen.find("GWebViewController"), std::string::npos) << run.after("back").screen;
  for (const char* command : {"tapimage", "slide", "back"}) {
    EXPECT_EQ(run.err.find("did not settle within 8 s after the command " + std::string(command)), std::string::npos)
        << run.transcript();
  }
  EXPECT_EQ(run.err.find("web page script failed"), std::string::npos) << run.err;
  if (c.streams) {
    EXPECT_LT(portal.streamedBytes("/wap/showplay.php"), kJourneyNeverEnds);
  }
}

INSTANTIATE_TEST_SUITE_P(EachCase, BusyPageJourney, ::testing::Range<std::size_t>(0, busyPageCases().size()));

}  // namespace
