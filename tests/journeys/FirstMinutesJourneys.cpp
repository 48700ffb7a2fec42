// A new user's first minutes on the demo portal: the guide, the lists, a
// video's controls, the gallery, the personal centre and typing.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "journeys/Journey.h"

namespace {

class FirstMinutesJourney : public JourneyTest {};

TEST_F(FirstMinutesJourney, TheGuideClosesWithATapOnItsLastPage) {
  const JourneyRun run = journey(std::string("tapat 160 300\n") + kCloseGuide);
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& start = run.steps.front().screen;
  EXPECT_NE(start.find("[image: 2guide1.jpg]"), std::string::npos) << start;
  EXPECT_EQ(start.find("兰维要闻"), std::string::npos) << "the guide covers the home page\n" << start;
  const std::string& firstPage = run.after("tapat").screen;
  EXPECT_NE(firstPage.find("[image: 2guide1.jpg]"), std::string::npos) << "a tap on the first page does nothing\n"
                                                                       << firstPage;
  const std::string& lastPage = run.after("scroll right", 2).screen;
  EXPECT_NE(lastPage.find("[image: 2guide3.jpg]"), std::string::npos) << lastPage;
  EXPECT_EQ(lastPage.find("[image: 2guide1.jpg]"), std::string::npos) << lastPage;
  const std::string& home = run.after("tapat", 2).screen;
  EXPECT_EQ(home.find("VQWelcomeView"), std::string::npos) << home;
  EXPECT_TRUE(showsText(home, "兰维要闻")) << home;
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
}

}  // namespace

namespace {

// Lists with a banner at their top scroll where the finger is; a row that was
// below the fold opens its article, whose page shows the row's title (the
// journey waits for the page's title, then for its load to end: the web
// engine may take long to start on a loaded machine).
TEST_F(FirstMinutesJourney, ListsWithABannerScrollToRowsBelowTheFoldThatOpen) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                 "scroll down 600\n"
                                 "tap 晚间新闻 | 今日兰维\n"
                                 "until \"晚间新闻 | 今日兰维\"\n"
                                 "until not (loading)\n"
                                 "back\n"
                                 "tab 1\n"
                                 "scroll down 600\n"
                                 "tap 兰维博物馆推出青铜器特展\n"
                                 "until \"兰维博物馆推出青铜器特展\"\n"
                                 "until not (loading)\n"
                                 "back\n"
                                 "tab 0\n"
                                 "scroll up 600\n"
                                 "tap 违章\n"
                                 "until \"违章查询\"\n");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
  struct Case {
    const char* list;   // the command showing the list's top
    const char* title;  // a row below its fold
    int scroll;         // which "scroll down" brings it up
    const char* page;   // the article's address
  };
  const Case cases[] = {
      {"tapat", "晚间新闻 | 今日兰维", 1, "/wap/showplay.php?aid="},
      {"tab 1", "兰维博物馆推出青铜器特展", 2, "/wap/showplay.php?aid="},
  };
  int opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_FALSE(showsText(run.after(c.list, c.list == std::string("tapat") ? 2 : 1).screen, c.title))
        << "below the fold at first";
    EXPECT_TRUE(showsText(run.after("scroll down", c.scroll).screen, c.title))
        << run.after("scroll down", c.scroll).screen;
    const std::string& article = run.after("until not (loading)", opened + 1).screen;
    EXPECT_NE(article.find("> GWebViewController"), std::string::npos) << article;
    EXPECT_NE(article.find(c.page), std::string::npos) << article;
    EXPECT_NE(article.find("\"" + std::string(c.title) + "\"\n=== end"), std::string::npos)
        << "the page's title is the row's\n"
        << article;
    ++opened;
  }
  EXPECT_EQ(opened, 2);
  // The grid's traffic item opens the demo's own page.
  const std::string& traffic = run.after("until \"违章查询\"").screen;
  EXPECT_NE(traffic.find("/demo/traffic.html \"违章查询\""), std::string::npos) << traffic;
}

bool showsControlsBar(const std::string& screen) {
  return screen.find("DRQMoviePlayerControlsBar") != std::string::npos;
}

// The TV page's controls hide by themselves while the channel plays; a tap
// on the video brings them back. They hide again a few seconds later, on the
// real clock, and the tap's screen shows as soon as they are back, not once
// the whole application settles, which on a busy machine may be after they
// have faded again. A tap while they fade out hides them (they still count as
// shown), and on a busy machine the channel may stall and show them again
// by itself at any time, so that a tap meant for hidden controls meets their
// next fade: a second tap once they have gone then brings them back. One of
// the two taps does, whenever the channel stalls.
TEST_F(FirstMinutesJourney, AVideosControlsComeBackWithATapOnTheVideo) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                 "tab 2\n"
                                 "until media (playing\n"
                                 // The controls show once the stream is ready: wait until it
                                 // plays on, then until they have hidden by themselves.
                                 "until media advances\n"
                                 "until not DRQMoviePlayerControlsBar\n"
                                 "until not DRQMoviePlayerControlsBar then tapat 160 150\n"
                                 "until not DRQMoviePlayerControlsBar then tapat 160 150\n"
                                 "media\n");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << "they hid by themselves\n" << run.transcript();
  const JourneyStep& tapped = run.after("until not DRQ", 2);
  const JourneyStep& tappedAgain = run.after("until not DRQ", 3);
  EXPECT_EQ(tapped.said, "") << "the tap was delivered";
  EXPECT_EQ(tappedAgain.said, "") << "the tap was delivered";
  EXPECT_TRUE(showsControlsBar(tapped.screen) || showsControlsBar(tappedAgain.screen)) << run.transcript();
  EXPECT_NE(run.after("media").said.find("/demo/live/news.m3u8 (playing"), std::string::npos) << run.transcript();
}

// The gallery's photo browser turns its pages with sideways scrolls.
TEST_F(FirstMinutesJourney, TheGalleryBrowserTurnsToItsFifthPhoto) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                 "open VQPagePicViewController\n"
                                 "tap 兰维市启动老城区历史街巷保护更新工程 首批十二条街巷年内完工\n"
                                 "scroll right\nscroll right\nscroll right\nscroll right\nscroll right\n"
                                 "scroll left\n");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_NE(run.after("tap 兰维市启动").screen.find("photo browser 1 / 5"), std::string::npos) << run.transcript();
  // The guide took the first two sideways scrolls.
  for (int turn = 1; turn <= 4; ++turn) {
    SCOPED_TRACE(turn);
    const std::string page = "photo browser " + std::to_string(turn + 1) + " / 5";
    const std::string& screen = run.after("scroll right", 2 + turn).screen;
    EXPECT_NE(screen.find(page), std::string::npos) << screen;
  }
  EXPECT_NE(run.after("scroll right", 7).screen.find("photo browser 5 / 5"), std::string::npos)
      << "the last page stays";
  EXPECT_NE(run.after("scroll left").screen.find("photo browser 4 / 5"), std::string::npos);
}

// The personal centre's rows are tapped by their text, blanks aside.
TEST_F(FirstMinutesJourney, AboutIsReachedByItsText) {
  const JourneyRun run = journey(std::string(kCloseGuide) + "tab 4\ntap 关于\nback\ntap 推荐给朋友\n");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_TRUE(showsText(run.after("tab 4").screen, "  关于")) << run.after("tab 4").screen;
  const std::string& about = run.after("tap 关于").screen;
  EXPECT_NE(about.find("stack: NQMainPagedViewController > VQAboutViewController \"关于\"\n"), std::string::npos)
      << about;
  EXPECT_TRUE(showsText(about, "Lanvey第一新闻门户")) << about;
  EXPECT_NE(run.after("tap 推荐给朋友").screen.find("<ShareSheet"), std::string::npos) << run.transcript();
}

// Typed text is corrected with backspace and clear; the log-in then goes
// through with what the fields show.
TEST_F(FirstMinutesJourney, TypedTextIsCorrectedBeforeLoggingIn) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                 "tapimage menu-button-right.png\n"
                                 "tap 用户名\n"
                                 "type lanvx\n"
                                 "backspace\n"
                                 "type ey\n"
                                 "tap 密码\n"
                                 "type wrong\n"
                                 "clear\n"
                                 "type demo124\n"
                                 "backspace 2\n"
                                 "type 23\n"
                                 "backspace 0\n"
                                 "tap 登录\n"
                                 "tab 4\n");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_TRUE(showsText(run.after("backspace").screen, "lanv")) << run.after("backspace").screen;
  EXPECT_TRUE(showsText(run.after("type ey").screen, "lanvey")) << run.after("type ey").screen;
  EXPECT_NE(run.after("clear").screen.find("UITextField placeholder \"密码\""), std::string::npos)
      << run.after("clear").screen;
  EXPECT_EQ(run.after("backspace 0").said, "backspace [N]\n");
  EXPECT_TRUE(showsText(run.after("tab 4").screen, "兰维市民")) << "logged in\n" << run.after("tab 4").screen;
}

// `help` lists every command once, and the README lists the same.
TEST_F(FirstMinutesJourney, TheReadmeListsTheCommandsHelpLists) {
  const JourneyRun run = journey("", "--help");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string listed = "Commands (one a line):\n";
  const auto start = run.out.find(listed);
  ASSERT_NE(start, std::string::npos) << run.out;
  std::ifstream file(std::string(ORBENTA_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << file.rdbuf();
  std::istringstream lines(run.out.substr(start + listed.size()));
  int commands = 0;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    SCOPED_TRACE(line);
    const std::string inReadme = "\n  " + line + "\n";
    const auto at = readme.str().find(inReadme);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(readme.str().find(inReadme, at + 1), std::string::npos) << "listed once";
    ++commands;
  }
  EXPECT_GE(commands, 40);
}

}  // namespace

namespace {

// A share sheet goes with the screen that opened it: the personal centre's
// recommend sheet is open when a pushed article takes the screen; the article
// shows no sheet and opens its own, which `back` closes.
TEST_F(FirstMinutesJourney, AShareSheetGoesWithItsScreenAndBackClosesIt) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "tab 4\n"
                                     "tap 推荐给朋友\n"
                                     "push 12 台风预警\n"
                                     "alert 1\n"
                                     "tapimage tabbar_share\n"
                                     "back\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_NE(run.after("tap 推荐给朋友").screen.find("<ShareSheet text=\"向你推荐一款非常棒的软件.\""),
            std::string::npos)
      << run.after("tap 推荐给朋友").screen;
  const std::string& article = run.after("alert 1").screen;
  EXPECT_NE(article.find("stack: NQMainPagedViewController > GWebViewController"), std::string::npos) << article;
  EXPECT_EQ(article.find("ShareSheet"), std::string::npos) << "no sheet over the article\n" << article;
  EXPECT_NE(run.after("tapimage tabbar_share").screen.find("<ShareSheet text=\"台风预警\""), std::string::npos)
      << run.transcript();
  const std::string& closed = run.after("back").screen;
  EXPECT_EQ(run.after("back").said, "");
  EXPECT_EQ(closed.find("ShareSheet"), std::string::npos) << closed;
  EXPECT_NE(closed.find("stack: NQMainPagedViewController > GWebViewController"), std::string::npos)
      << "the article stays\n"
      << closed;
}

// On a mobile network the TV page plays nothing by itself: its channels show
// and a tap on one plays it. (The notice saying so is a toast of two
// seconds: the screen after the tab may come after it on a busy machine, so
// that it shows in front of the page is checked on the virtual clock, in
// NQLivePlayViewControllerTest.)
TEST_F(FirstMinutesJourney, OnAMobileNetworkTheTvPagePlaysOnlyAChannelTapped) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "net cellular\n"
                                     "tab 2\n"
                                     "until 兰维公共\n"
                                     "media\n"
                                     "tap 兰维公共\n"
                                     "until media public.m3u8 (playing\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
  EXPECT_EQ(run.after("media").said, "no media stream is open\n") << run.transcript();
}

// A new avatar from the album: the picker shows the pictures a person can
// pick, the first is picked by its place, and the picture the portal keeps
// is the user's avatar from then on.
TEST_F(FirstMinutesJourney, AnAvatarPickedFromTheAlbumIsUploadedAndKept) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOrbentaDemoLogIn +
                                     "tab 4\n"
                                     "tapid avatar\n"
                                     "tap 头像\n"
                                     "alert 1\n"  // 从相册中选取
                                     "pick 1\n"
                                     "back\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
  const std::string& picker = run.after("alert 1").screen;
  EXPECT_NE(picker.find("| modal: UIViewController \"照片\""), std::string::npos) << picker;
  EXPECT_NE(picker.find("UIButton #night_market.png"), std::string::npos) << "the pictures to pick\n" << picker;
  const std::string& picked = run.after("pick 1").screen;
  EXPECT_NE(picked.find("stack: NQMainPagedViewController > VQUserInfoViewController \"用户信息\"\n"),
            std::string::npos)
      << picked;
  const std::string user = readAll(sandboxRoot + "/app/Documents/user");
  EXPECT_NE(user.find("/demo/avatar/"), std::string::npos) << "the portal's address of the new avatar\n" << user;
}

}  // namespace
