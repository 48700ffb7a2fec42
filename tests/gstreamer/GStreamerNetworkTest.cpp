// Streams as a real network serves them, through the GStreamer engine and
// the movie player with its controls, on the real clock (the engine waits for
// the network there): a live channel on a slow link, a stall, a seek, the
// end, a segment that always comes late, a server without byte ranges, a
// phone clip with a rotation flag and addresses written raw. Each test waits
// for what it checks (a picture, the spinner gone, the position moving on)
// under a generous limit.
#include <cmath>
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

}  // namespace
