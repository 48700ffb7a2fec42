// Streams as a real network serves them, through the GStreamer engine and
// the movie player with its controls, on the real clock (the engine waits for
// the network there): a live channel on a slow link, a stall, a seek, the
// end, a segment that always comes late, a server without byte ranges, a
// phone clip with a rotation flag and addresses written raw, and playlists
// naming local files at every depth. Each test waits for what it checks (a
// picture, the spinner gone, the position moving on, the end) under a
// generous limit.
#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "broadcast/MoviePlayerTest.h"
#include "foundation/NSURL.h"
#include "gstreamer/GStreamerTestMedia.h"
#include "media/GStreamerMediaBackend.h"
#include "support/TestPortal.h"
#include "uikit/CALayer.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UILabel.h"
#include "uikit/UISlider.h"

namespace {

// Every file opened in a folder, by any process, from now on (inotify).
class GstTestOpenWatch {
 public:
  explicit GstTestOpenWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  }
  ~GstTestOpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  // The names opened so far (an open is queued as it happens).
  std::vector<std::string> opened() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0) names_.emplace_back(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names_;
  }

 private:
  int fd_;
  std::vector<std::string> names_;
};

class GStreamerNetworkTest : public MoviePlayerTest {
 protected:
  void SetUp() override {
    MoviePlayerTest::SetUp();
    loop().useRealClock();
    backend = std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true});
    MediaBackend::setShared(backend);
    std::string error;
    ASSERT_TRUE(backend->load(&error)) << error;
  }
  void TearDown() override {
    if (player) player->stop();
    MediaBackend::setShared(nullptr);
    MoviePlayerTest::TearDown();
  }

  // The test media's transport-stream segments at /PREFIX/segN.ts, served so.
  std::vector<std::string> serveSegments(const std::string& prefix, TestPortal::MediaServing serving = {}) {
    const auto& media = gstreamerTestMedia();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < media.segments.size(); ++i) {
      names.push_back("seg" + std::to_string(i) + ".ts");
      portal.replyMedia(prefix + "/" + names.back(), media.segments[i], "video/mp2t", serving);
    }
    return names;
  }
  // A playlist of a programme (it ends) over the segments.
  static std::string vodPlaylist(const std::vector<std::string>& names) {
    std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    for (const auto& name : names) text += "#EXTINF:2.000,\n" + name + "\n";
    return text + "#EXT-X-ENDLIST\n";
  }

  // A live player (as the TV page's) or not, playing the address.
  void play(const std::string& address, bool live = false) {
    makePlayer(DRQMoviePlayerControlsStyleDefault, live);
    player->setContentURL(NSURL::URLWithString(address));
    driver.runUntilIdle();
  }
  bool spinning() const { return controls->activityIndicator() && controls->activityIndicator()->isAnimating(); }
  bool pictureShows() const { return player->view()->layer()->contents() != nullptr; }
  bool failed() const { return controls->failureLabel() && !controls->failureLabel()->isHidden(); }
  // Waits until the player shows a picture, its spinner gone.
  bool waitForPlaying() {
    return waitFor([&] { return failed() || (pictureShows() && !spinning()); }, kGstTestLimit) && !failed();
  }
  // Waits until the position is past `seconds`.
  bool waitForPosition(double seconds) {
    return waitFor([&] { return failed() || player->currentPlaybackTime() > seconds; }, kGstTestLimit) && !failed();
  }

  TestPortal portal;
  std::shared_ptr<GStreamerMediaBackend> backend;
};

// A live channel whose segments come only a little faster than they play (a
// modest link) starts, and the spinner goes.
TEST_F(GStreamerNetworkTest, ALiveChannelOnASlowLinkStarts) {
  const auto& media = gstreamerTestMedia();
  TestPortal::MediaServing slow;
  slow.bytesPerSecond = 1.3 * static_cast<double>(media.segments[0].size()) / 2.0;
  const auto names = serveSegments("/live", slow);
  portal.replyLivePlaylist("/live/channel.m3u8", names, 2.0);
  play(portal.url("/live/channel.m3u8"), true);
  ASSERT_TRUE(waitForPlaying()) << "picture " << pictureShows() << ", spinner " << spinning();
  const double at = player->currentPlaybackTime();
  EXPECT_TRUE(waitForPosition(at + 1.0)) << "time moves on from " << at;
  EXPECT_FALSE(spinning());
}

// A live channel through an outage (no segment and no playlist comes for a
// while) plays on afterwards, without the spinner.
TEST_F(GStreamerNetworkTest, ALiveChannelPlaysOnAfterAnOutage) {
  const auto names = serveSegments("/live");
  portal.replyLivePlaylist("/live/channel.m3u8", names, 2.0);
  play(portal.url("/live/channel.m3u8"), true);
  ASSERT_TRUE(waitForPlaying());

  const std::vector<std::string> paths = {"/live/channel.m3u8", "/live/" + names[0], "/live/" + names[1],
                                          "/live/" + names[2], "/live/" + names[3]};
  for (const auto& path : paths) portal.hold(path);
  EXPECT_TRUE(waitFor([&] { return spinning(); }, kGstTestLimit)) << "the outage shows";
  for (const auto& path : paths) portal.release(path);
  ASSERT_TRUE(waitForPlaying()) << "picture " << pictureShows() << ", spinner " << spinning();
  const double at = player->currentPlaybackTime();
  EXPECT_TRUE(waitForPosition(at + 1.0)) << "time moves on from " << at;
}

// A clip whose server stalls part way: the spinner shows while it waits and
// goes once the clip plays on; at the clip's end nothing spins.
TEST_F(GStreamerNetworkTest, AClipPlaysOnAfterAStallToItsEnd) {
  const std::string& clip = gstreamerTestMedia().longMp4;
  TestPortal::MediaServing stalling;
  stalling.stallAt = clip.size() * 6 / 10;
  portal.replyMedia("/clips/long.mp4", clip, "video/mp4", stalling);
  play(portal.url("/clips/long.mp4"));
  ASSERT_TRUE(waitForPlaying());
  ASSERT_TRUE(waitFor([&] { return portal.stalledCount("/clips/long.mp4") > 0; }, kGstTestLimit));
  EXPECT_TRUE(waitFor([&] { return spinning(); }, kGstTestLimit)) << "the stall shows";
  const double stalledAt = player->currentPlaybackTime();
  portal.releaseStall("/clips/long.mp4");
  ASSERT_TRUE(waitForPlaying());
  EXPECT_TRUE(waitForPosition(stalledAt + 0.5));
  ASSERT_TRUE(waitFor([&] { return player->playbackState() == MPMoviePlaybackStateStopped; }, kGstTestLimit));
  driver.runUntilIdle();
  EXPECT_FALSE(spinning()) << "nothing spins after the end";
  EXPECT_FALSE(failed());
}

// A person drags the slider of a clip: it plays on from there, and the
// spinner goes.
TEST_F(GStreamerNetworkTest, ASeekWithTheSliderPlaysOnFromThere) {
  portal.replyMedia("/clips/long.mp4", gstreamerTestMedia().longMp4, "video/mp4");
  play(portal.url("/clips/long.mp4"));
  ASSERT_TRUE(waitForPlaying());
  ASSERT_TRUE(waitFor([&] { return controls->durationSlider()->maximumValue() > 7; }, kGstTestLimit));
  controls->durationSlider()->userSlideToValue(5.0);
  driver.runUntilIdle();
  EXPECT_TRUE(waitForPosition(5.5));
  EXPECT_TRUE(waitForPlaying());
  bool ranged = false;
  for (const auto& request : portal.requestsTo("/clips/long.mp4")) ranged = ranged || request.header("Range");
  EXPECT_TRUE(ranged) << "the seek asked for a part of the file";
}

// A programme opened at a later time on a server that ignores byte ranges:
// it plays from where it can, and a drag on the slider fails nothing.
TEST_F(GStreamerNetworkTest, AStreamThatCannotSeekPlaysFromWhereItCan) {
  TestPortal::MediaServing whole;
  whole.ranges = false;
  portal.replyMedia("/clips/long.mp4", gstreamerTestMedia().longMp4, "video/mp4", whole);
  makePlayer(DRQMoviePlayerControlsStyleDefault, false);
  player->setInitialPlaybackTime(3.0);
  player->setContentURL(NSURL::URLWithString(portal.url("/clips/long.mp4")));
  ASSERT_TRUE(waitForPlaying());
  ASSERT_TRUE(waitForPosition(1.0));
  EXPECT_FALSE(player->stream()->isSeekable());
  controls->durationSlider()->userSlideToValue(6.0);
  driver.runUntilIdle();
  const double at = player->currentPlaybackTime();
  EXPECT_TRUE(waitForPosition(at + 0.5)) << "it plays on";
  EXPECT_FALSE(failed());
}

// A programme's playlist whose one segment always comes late plays to its end.
TEST_F(GStreamerNetworkTest, AProgrammeWithALateSegmentPlaysToItsEnd) {
  const auto names = serveSegments("/vod");
  TestPortal::MediaServing late;
  late.delaySeconds = 10;
  portal.replyMedia("/vod/" + names[2], gstreamerTestMedia().segments[2], "video/mp2t", late);
  portal.replyJSON("/vod/programme.m3u8", vodPlaylist(names), "application/vnd.apple.mpegurl");
  play(portal.url("/vod/programme.m3u8"));
  ASSERT_TRUE(waitForPlaying());
  ASSERT_TRUE(
      waitFor([&] { return failed() || player->playbackState() == MPMoviePlaybackStateStopped; }, kGstTestLimit));
  EXPECT_FALSE(failed());
  EXPECT_EQ(portal.requestCount("/vod/" + names[3]), 1u) << "the last segment came too";
}

// A channel or a clip whose address the network named reaches only http and
// https at every depth: a playlist naming a file of this machine as a
// segment, a variant, a key or an init section, or redirecting a playlist or
// a segment to one, never has the file opened (the canary files of the
// test's own folder are watched across every process). The stream then ends
// as one whose segment the network fails: as a stream that cannot play.
class GStreamerReachTest : public GStreamerNetworkTest {
 protected:
  struct Case {
    const char* name;
    // Serves the case's playlists below /reach, naming files of `folder`;
    // answers the address to play.
    std::function<std::string(GStreamerReachTest&, const std::string& folder)> serve;
  };

  void SetUp() override {
    GStreamerNetworkTest::SetUp();
    folder = sandboxRoot + "/private";
    std::filesystem::create_directories(folder);
    const auto& media = gstreamerTestMedia();
    const std::vector<std::pair<std::string, std::string>> canaries = {
        {"secret.ts", media.segments[1]},
        {"secret.mp4", media.mp4},
        {"secret.txt", "0123456789abcdef"},
        {"secret.sdp", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=secret\nc=IN IP4 127.0.0.1\nt=0 0\n"
                       "m=video 5004 RTP/AVP 33\n"},
        {"secret.m3u8", vodPlaylist({portal.url("/reach/seg0.ts"), portal.url("/reach/seg1.ts")})},
    };
    for (const auto& [name, bytes] : canaries) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    names = serveSegments("/reach");
  }

  static std::string playlistHead() {
    return "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  }
  std::string servePlaylist(const std::string& path, const std::string& text) {
    portal.replyJSON(path, text, "application/vnd.apple.mpegurl");
    return portal.url(path);
  }

  // A segment at an address of another scheme, `{}` standing for the folder.
  static Case segmentAt(const char* name, std::string address) {
    return {name, [address](GStreamerReachTest& t, const std::string& folder) {
              std::string named = address;
              if (const auto at = named.find("{}"); at != std::string::npos) named.replace(at, 2, folder);
              const std::string path = "/reach/" + named.substr(0, named.find(':')) + ".m3u8";
              return t.servePlaylist(path, vodPlaylist({t.names[0], named, t.names[2], t.names[3]}));
            }};
  }

  static std::vector<Case> cases() {
    return {
        {"a segment",
         [](GStreamerReachTest& t, const std::string& folder) {
           return t.servePlaylist("/reach/segment.m3u8", vodPlaylist({t.names[0], "file://" + folder + "/secret.ts",
                                                                      t.names[2], t.names[3]}));
         }},
        // A segment the network fails ends a programme so, as do the ones that follow.
        {"a segment the server lacks",
         [](GStreamerReachTest& t, const std::string&) {
           return t.servePlaylist("/reach/lacks.m3u8", vodPlaylist({t.names[0], "missing.ts", t.names[2], t.names[3]}));
         }},
        {"a variant",
         [](GStreamerReachTest& t, const std::string& folder) {
           return t.servePlaylist("/reach/variant.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=200000\nfile://" +
                                                             folder + "/secret.m3u8\n");
         }},
        {"a key",
         [](GStreamerReachTest& t, const std::string& folder) {
           std::string text = playlistHead() + "#EXT-X-KEY:METHOD=AES-128,URI=\"file://" + folder + "/secret.txt\"\n";
           for (const auto& name : t.names) text += "#EXTINF:2.000,\n" + name + "\n";
           return t.servePlaylist("/reach/key.m3u8", text + "#EXT-X-ENDLIST\n");
         }},
        {"an init section",
         [](GStreamerReachTest& t, const std::string& folder) {
           std::string text = playlistHead() + "#EXT-X-MAP:URI=\"file://" + folder + "/secret.mp4\"\n";
           for (const auto& name : t.names) text += "#EXTINF:2.000,\n" + name + "\n";
           return t.servePlaylist("/reach/map.m3u8", text + "#EXT-X-ENDLIST\n");
         }},
        {"a playlist redirected",
         [](GStreamerReachTest& t, const std::string& folder) {
           t.portal.redirect("/reach/moved.m3u8", "file://" + folder + "/secret.m3u8");
           return t.portal.url("/reach/moved.m3u8");
         }},
        {"a segment redirected",
         [](GStreamerReachTest& t, const std::string& folder) {
           t.portal.redirect("/reach/moved.ts", "file://" + folder + "/secret.ts");
           return t.servePlaylist("/reach/moves.m3u8", vodPlaylist({t.names[0], "moved.ts", t.names[2], t.names[3]}));
         }},
        // Sources of every kind that take an address, whether or not this
        // machine has the plugin for its scheme.
        segmentAt("a file pushed", "pushfile://{}/secret.ts"),
        segmentAt("a disc", "dvd://{}"),
        segmentAt("split files", "splitmux://{}/secret*.ts"),
        segmentAt("a test source", "testbin://video+audio"),
        segmentAt("an RTP stream", "rtp://127.0.0.1:5004"),
        segmentAt("an SRT stream", "srt://127.0.0.1:7001"),
        segmentAt("a RIST stream", "rist://127.0.0.1:5006"),
        segmentAt("a session description", "sdp://{}/secret.sdp"),
        segmentAt("a UDP stream", "udp://127.0.0.1:5008"),
        segmentAt("inline data", "data:video/mp2t;base64,R0dHR0dHR0dHR0dH"),
        segmentAt("a resource", "resource:///org/orbenta/secret.ts"),
    };
  }

  void checkEveryDepth(bool live) {
    for (const auto& c : cases()) {
      SCOPED_TRACE(std::string(c.name) + (live ? " (a channel)" : " (a clip)"));
      GstTestOpenWatch watch(folder);
      ASSERT_TRUE(watch.watching());
      play(c.serve(*this, folder), live);
      ASSERT_TRUE(waitFor([&] { return failed() || player->playbackState() == MPMoviePlaybackStateStopped; },
                          kGstTestLimit))
          << "the stream ends";
      EXPECT_EQ(watch.opened(), std::vector<std::string>{}) << "no file of the machine is opened";
      EXPECT_TRUE(failed()) << "it fails as a stream that cannot play";
      if (failed()) {
        EXPECT_EQ(controls->failureLabel()->text(), "播放失败");
      }
      player->stop();
      portal.clearRequests();
    }
    // The helper those streams played in plays a file of the program's own
    // (a picked video) next, and after it fetches over the network only again.
    // Each stream starts once the helper has closed the last one and waits
    // (else a busy machine may see a fresh helper start beside the closing one).
    auto helperWaits = [&] {
      const auto helpers = backend->helpers();
      return helpers.size() == 1 && helpers[0].waiting;
    };
    ASSERT_TRUE(waitFor(helperWaits, kGstTestLimit));
    const int helper = backend->helpers()[0].process;
    const std::string picked = sandboxRoot + "/picked.mp4";
    std::ofstream(picked, std::ios::binary) << gstreamerTestMedia().mp4;
    play("file://" + picked, live);
    ASSERT_TRUE(waitForPlaying()) << "a file the program chose plays";
    ASSERT_EQ(backend->openStreams().size(), 1u);
    EXPECT_EQ(backend->openStreams()[0].helperProcess, helper);
    player->stop();
    ASSERT_TRUE(waitFor(helperWaits, kGstTestLimit));
    GstTestOpenWatch watch(folder);
    play(cases().front().serve(*this, folder), live);
    ASSERT_TRUE(waitFor([&] { return failed(); }, kGstTestLimit));
    EXPECT_EQ(watch.opened(), std::vector<std::string>{});
    EXPECT_EQ(backend->helpers().size(), 1u);
    EXPECT_EQ(backend->helpers()[0].process, helper);
  }

  std::string folder;
  std::vector<std::string> names;
};

TEST_F(GStreamerReachTest, AChannelReachesOnlyTheNetworkAtEveryDepth) { checkEveryDepth(true); }

TEST_F(GStreamerReachTest, AClipReachesOnlyTheNetworkAtEveryDepth) { checkEveryDepth(false); }

}  // namespace
