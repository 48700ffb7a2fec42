// A new user with the videos: live TV after leaving its tab and after
// switching channels, the community's clip popup and how it closes, a
// stream that cannot play, and a channel whose playlist names local files.

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NumberText.h"
#include "journeys/Journey.h"
#include "support/TestPortal.h"

namespace {

class MediaJourney : public JourneyTest {};

// The position `media` gives for the stream of the address ("-1" when it
// lists none such).
double streamPosition(const std::string& said, const std::string& address) {
  const auto line = said.find(address + " (playing, at ");
  if (line == std::string::npos) return -1;
  return NumberText::leading(
      std::string_view(said).substr(line + address.size() + std::string(" (playing, at ").size()));
}

// The stack line of a screen.
std::string stackLine(const std::string& screen) {
  const auto start = screen.find("stack: ");
  if (start == std::string::npos) return "";
  return screen.substr(start, screen.find('\n', start) - start);
}

// Live TV plays again, time moving on, after the tab was left and after the
// channel changed: each time the stream shown is one position, then, two
// seconds on, a later one. A stream still starting (its media helper on a
// loaded machine) may stand at 0 the first time, never the second.
TEST_F(MediaJourney, LiveTvPlaysAgainAfterLeavingItsTabAndAfterSwitchingChannels) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "tab 2\n"
                                     "tab 1\n"  // left before the stream started
                                     "tab 2\n"
                                     "tab 3\n"
                                     "tab 2\n"
                                     "until media (playing\nmedia\nuntil media advances\nmedia\n"
                                     "tap 兰维都市生活\n"
                                     "tap 兰维公共\n"  // switched again before it started
                                     "until media public.m3u8 (playing\nmedia\nuntil media advances\nmedia\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  struct Case {
    const char* after;  // what the person did
    const char* channel;
    int media;  // the first of the two `media` commands
  };
  const Case cases[] = {
      {"the tab left and chosen again", "/demo/live/news.m3u8", 1},
      {"two channel switches", "/demo/live/public.m3u8", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    const std::string& first = run.after("media", c.media).said;
    const std::string& second = run.after("media", c.media + 1).said;
    EXPECT_EQ(first.find("2. "), std::string::npos) << "one stream at a time\n" << first;
    const double before = streamPosition(first, c.channel);
    const double later = streamPosition(second, c.channel);
    EXPECT_GE(before, 0) << first;
    EXPECT_GT(later, before) << "time moves on\n" << first << second;
    EXPECT_GE(later, 0.5) << second;
  }
  EXPECT_TRUE(showsText(run.after("media", 4).screen, "播放中")) << run.after("media", 4).screen;
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
}

// The community's clip (互动, 江边的晚霞太美了) plays in a popup over the
// whole screen. It closes by its close button while it plays, by a tap on
// its shade once the clip has ended, by `back`, and after full screen.
constexpr const char* kOpenClip = "tab 3\ntap 江边的晚霞太美了\n";

TEST_F(MediaJourney, TheClipPopupClosesByItsButtonItsShadeAndBack) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOpenClip +
                                     "tapat 285 209\n"  // its close button, top right of the popup
                                     "media\n" +
                                     kOpenClip +
                                     "until media no media stream is open\n"  // the four-second clip ends
                                     "media\n"
                                     "tapat 297 42\n"  // the shade, where the navigation bar's right button is under it
                                     "tab 2\n"
                                     "tab 3\n"
                                     "tap 江边的晚霞太美了\n"
                                     "back\n"
                                     "back\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string popup = " | popup: SinglePlayerView";
  const std::string& opened = run.after("tap 江边的晚霞太美了").screen;
  EXPECT_NE(stackLine(opened).find(popup), std::string::npos) << opened;
  EXPECT_TRUE(showsText(opened, "江边的晚霞太美了")) << opened;

  const std::string& closed = run.after("tapat 285 209").screen;
  EXPECT_EQ(stackLine(closed), "stack: NQMainPagedViewController") << closed;
  EXPECT_EQ(run.after("media").said, "no media stream is open\n") << "the clip stopped";

  const std::string& ended = run.after("until media no media").screen;
  EXPECT_NE(stackLine(ended).find(popup), std::string::npos) << "the popup waits to be closed\n" << ended;
  EXPECT_EQ(run.after("media", 2).said, "no media stream is open\n") << "the clip ended";
  EXPECT_EQ(ended.find("UIActivityIndicatorView"), std::string::npos) << "no spinner after the end\n" << ended;
  // The shade covers the navigation bar too: the tap closes the popup and
  // opens no log-in.
  const std::string& shaded = run.after("tapat 297 42").screen;
  EXPECT_EQ(stackLine(shaded), "stack: NQMainPagedViewController") << shaded;
  EXPECT_FALSE(showsText(run.after("tab 2").screen, "江边的晚霞太美了")) << "nothing left over the other tabs";

  const std::string& backed = run.after("back").screen;
  EXPECT_EQ(run.after("back").said, "") << run.transcript();
  EXPECT_EQ(stackLine(backed), "stack: NQMainPagedViewController") << backed;
  EXPECT_NE(run.after("back", 2).said.find("refused: not found: no back button shows"), std::string::npos)
      << run.after("back", 2).said;
}

// Full screen during the clip: when the clip has ended a tap brings the
// controls back, 完成 leaves full screen, and the popup's shade closes it.
// `back` from full screen does the same, also as the controls fade out by
// themselves (it brings them back once they have gone and taps 完成).
TEST_F(MediaJourney, TheClipPopupClosesAfterFullScreen) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOpenClip +
                                     // its controls, once its stream has started (they hide again by themselves)
                                     "until movieFullscreen.png then tapimage movieFullscreen.png\n"
                                     "until media no media stream is open\n"  // the clip ends
                                     "tapat 160 310\n"
                                     "tap 完成\n"
                                     "tapat 160 100\n" +
                                     kOpenClip +
                                     "until movieFullscreen.png then tapimage movieFullscreen.png\n"
                                     "until not 完成 then back\n"  // as the controls start to fade out
                                     "back\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
  const std::string fullscreen = " | popup: SinglePlayerView | full-screen video";
  EXPECT_NE(stackLine(run.after("until movieFullscreen.png").screen).find(fullscreen), std::string::npos)
      << run.after("until movieFullscreen.png").screen;
  const std::string& ended = run.after("until media no media").screen;
  EXPECT_NE(stackLine(ended).find(fullscreen), std::string::npos) << ended;
  EXPECT_NE(run.after("tapat 160 310").screen.find("DRQButton \"完成\""), std::string::npos)
      << "a tap brings the controls back\n"
      << run.after("tapat 160 310").screen;
  const std::string& left = run.after("tap 完成").screen;
  EXPECT_EQ(stackLine(left), "stack: NQMainPagedViewController | popup: SinglePlayerView") << left;
  EXPECT_EQ(stackLine(run.after("tapat 160 100").screen), "stack: NQMainPagedViewController")
      << run.after("tapat 160 100").screen;

  const std::string& leftAgain = run.after("until not 完成 then back").screen;
  EXPECT_EQ(stackLine(leftAgain), "stack: NQMainPagedViewController | popup: SinglePlayerView") << leftAgain;
  EXPECT_EQ(stackLine(run.after("back").screen), "stack: NQMainPagedViewController") << run.after("back").screen;
}

// A channel whose stream is gone (the portal answers 404 for it): the TV
// page's player stops its spinner and says "播放失败". The program runs on a
// portal of this test, named in its sandbox's settings.
TEST_F(MediaJourney, AStreamThatFailsSaysSoWithoutASpinner) {
  TestPortal portal;
  const nlohmann::json channels = {
      {"status", 1}, {"list", {{{"id", "1"}, {"title", "停播频道"}, {"liveurl", portal.url("/live/gone.m3u8")}}}}};
  portal.replyJSON("/do/myapi/livelist.php", channels.dump());
  std::filesystem::create_directories(sandboxRoot + "/app");
  std::ofstream(sandboxRoot + "/app/settings.json") << nlohmann::json{{"serverRoot", portal.rootURL()}}.dump();

  const JourneyRun run = journey(std::string(kCloseGuide) + "tab 2\nuntil 播放失败\nmedia\n", "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& failed = run.after("until 播放失败").screen;
  EXPECT_TRUE(showsText(failed, "播放失败")) << failed;
  EXPECT_EQ(failed.find("UIActivityIndicatorView"), std::string::npos) << "no spinner\n" << failed;
  EXPECT_EQ(run.after("media").said, "no media stream is open\n");
}

// A channel whose playlist names files of this machine as its key and its
// segment: the player says "播放失败" and neither file is opened (by any
// process: the folder is watched while the program runs).
TEST_F(MediaJourney, AChannelNamingLocalFilesFailsWithoutOpeningThem) {
  const std::string folder = sandboxRoot + "/private";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/secret.txt") << "0123456789abcdef";
  std::ofstream(folder + "/secret.ts") << std::string(188 * 8, 'G');
  TestPortal portal;
  portal.replyJSON("/live/hostile.m3u8",
                   "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                   "#EXT-X-KEY:METHOD=AES-128,URI=\"file://" +
                       folder + "/secret.txt\"\n#EXTINF:2.0,\nfile://" + folder + "/secret.ts\n#EXT-X-ENDLIST\n",
                   "application/vnd.apple.mpegurl");
  const nlohmann::json channels = {
      {"status", 1}, {"list", {{{"id", "1"}, {"title", "本地频道"}, {"liveurl", portal.url("/live/hostile.m3u8")}}}}};
  portal.replyJSON("/do/myapi/livelist.php", channels.dump());
  std::filesystem::create_directories(sandboxRoot + "/app");
  std::ofstream(sandboxRoot + "/app/settings.json") << nlohmann::json{{"serverRoot", portal.rootURL()}}.dump();

  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
  const JourneyRun run = journey(std::string(kCloseGuide) + "tab 2\nuntil 播放失败\n", "--mute");
  alignas(inotify_event) char events[4096];
  const ssize_t opened = read(watch, events, sizeof events);
  ::close(watch);
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_TRUE(showsText(run.after("until 播放失败").screen, "播放失败")) << run.transcript();
  EXPECT_LE(opened, 0) << "a file the playlist named was opened";
  EXPECT_GE(portal.requestCount("/live/hostile.m3u8"), 1u) << "the channel was asked for";
}

}  // namespace
