// Web pages through the program's terminal, as a person types: `page click`
// is one tap whose answer shows what it did, and pages that never rest
// (very large, endless, reloading themselves) leave the article's bar, its
// slider and the back button answering.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "journeys/Journey.h"
#include "support/TestPortal.h"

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
