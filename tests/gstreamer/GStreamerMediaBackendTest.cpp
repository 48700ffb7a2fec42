// The GStreamer engine against the loopback portal, on the run loop's
// virtual clock, with media the tests write with FFmpeg.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Sandbox.h"
#include "media/GStreamerMediaBackend.h"
#include "net/HTTPEngine.h"
#include "support/OrbentaTest.h"
#include "gstreamer/GStreamerTestMedia.h"
#include "support/TestPortal.h"

extern char** environ;

namespace {

// What a stream reported, in order.
struct GstTestEvents {
  std::vector<MediaEvent> events;
  std::vector<MediaFrame> frames;

  int count(MediaEventKind kind) const {
    int n = 0;
    for (const auto& e : events) n += e.kind == kind;
    return n;
  }
  bool has(MediaEventKind kind) const { return count(kind) > 0; }
  const MediaEvent* last(MediaEventKind kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }
};

std::size_t gstTestThreadCount() {
  std::size_t n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) n += entry->d_name[0] != '.';
    closedir(dir);
  }
  return n;
}

class GStreamerBackendTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    const auto& media = gstreamerTestMedia();
    ASSERT_FALSE(media.aac.empty());
    ASSERT_FALSE(media.mp3.empty());
    ASSERT_FALSE(media.mp4.empty());
    portal.replyMedia("/media/tone.aac", media.aac, "audio/aac");
    portal.replyMedia("/media/tone.mp3", media.mp3, "audio/mpeg");
    portal.replyMedia("/media/clip.mp4", media.mp4, "video/mp4");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < media.segments.size(); ++i) {
      names.push_back("seg" + std::to_string(i) + ".ts");
      portal.replyMedia("/live/" + names.back(), media.segments[i], "video/mp2t");
    }
    portal.replyLivePlaylist("/live/channel.m3u8", names, 2.0);
    portal.replyJSON("/notmedia.mp4", "<html><body>This is not media</body></html>");
    backend = std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true});
    std::string error;
    ASSERT_TRUE(backend->load(&error)) << error;
  }
  void TearDown() override {
    if (stream) stream->close();
    stream.reset();
    OrbentaTest::TearDown();
  }

  std::shared_ptr<MediaStream> open(const std::string& url) {
    auto recorder = record;
    stream = backend->open(url, [recorder](const MediaEvent& e) { recorder->events.push_back(e); });
    stream->setFrameSink([recorder](const MediaFrame& f) { recorder->frames.push_back(f); });
    return stream;
  }
  // Opens and plays; waits (real time) until the stream plays.
  void play(const std::string& url) {
    open(url)->playAtRate(1);
    ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Playthrough) || record->has(MediaEventKind::Failed); },
                        kGstTestLimit));
    ASSERT_FALSE(record->has(MediaEventKind::Failed)) << record->last(MediaEventKind::Failed)->error;
  }
  // Runs the virtual clock on, in steps as a screen's timers would.
  void advance(double seconds, double step = 0.5) {
    for (double done = 0; done + 1e-9 < seconds; done += step) loop().advance(std::min(step, seconds - done));
  }

  TestPortal portal;
  std::shared_ptr<GStreamerMediaBackend> backend;
  std::shared_ptr<MediaStream> stream;
  std::shared_ptr<GstTestEvents> record = std::make_shared<GstTestEvents>();
};

// ---------------------------------------------------------------- playing

TEST_F(GStreamerBackendTest, AnAudioFilePlaysOnTheVirtualClockToItsEnd) {
  for (const char* path : {"/media/tone.aac", "/media/tone.mp3"}) {
    SCOPED_TRACE(path);
    record = std::make_shared<GstTestEvents>();
    play(portal.url(path));
    ASSERT_FALSE(record->events.empty());
    EXPECT_EQ(record->events.front().kind, MediaEventKind::Loading);
    EXPECT_TRUE(record->has(MediaEventKind::Playable));
    EXPECT_TRUE(stream->isSeekable());

    advance(2.5);
    EXPECT_NEAR(stream->position(), 2.5, 0.001);
    // A raw AAC stream has its length estimated once some of it played.
    ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Duration); }, kGstTestLimit));
    EXPECT_NEAR(record->last(MediaEventKind::Duration)->duration, 3.0, 0.1);
    EXPECT_FALSE(record->has(MediaEventKind::Ended));
    advance(1.0);
    ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Ended); }, kGstTestLimit));
    EXPECT_EQ(record->count(MediaEventKind::Ended), 1);
    EXPECT_FALSE(record->has(MediaEventKind::Failed));
    EXPECT_TRUE(record->frames.empty()) << "no pictures in a sound";
    stream->close();
  }
}

// The clock passes the end of a sound while its server stalls (each step
// gives up waiting for the sink): what comes afterwards is due at once and
// plays to the end without another step.
TEST_F(GStreamerBackendTest, ASoundThatComesAfterTheClockPassedItPlaysToItsEndWithoutAnotherStep) {
  const std::string& tone = gstreamerTestMedia().aac;
  TestPortal::MediaServing stalling;
  stalling.stallAt = tone.size() / 2;
  portal.replyMedia("/media/stalling.aac", tone, "audio/aac", stalling);
  play(portal.url("/media/stalling.aac"));
  ASSERT_TRUE(waitFor([&] { return portal.stalledCount("/media/stalling.aac") > 0; }, kGstTestLimit));
  advance(3.5);
  EXPECT_FALSE(record->has(MediaEventKind::Ended)) << "half of the sound is still to come";
  portal.releaseStall("/media/stalling.aac");
  ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Ended); }, kGstTestLimit));
  EXPECT_EQ(record->count(MediaEventKind::Ended), 1);
  EXPECT_FALSE(record->has(MediaEventKind::Failed));
}

TEST_F(GStreamerBackendTest, AVideoClipShowsItsPicturesAndSeeks) {
  play(portal.url("/media/clip.mp4"));
  ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Duration); }, kGstTestLimit));
  EXPECT_NEAR(record->last(MediaEventKind::Duration)->duration, 4.0, 0.15);
  advance(1.0);
  ASSERT_TRUE(waitFor([&] { return !record->frames.empty(); }, kGstTestLimit));
  const MediaFrame& frame = record->frames.back();
  EXPECT_EQ(frame.width, 96);
  EXPECT_EQ(frame.height, 64);
  ASSERT_EQ(frame.pixels.size(), 96u * 64u);
  const std::uint32_t centre = frame.pixels[32 * 96 + 48] & 0xFFFFFF;
  EXPECT_NE(centre, 0u) << "the centre pixel is black";
  EXPECT_EQ(frame.pixels[0] >> 24, 0xFFu) << "opaque";

  // A seek into the clip goes on playing from there (a range request).
  stream->seek(2.5);
  EXPECT_NEAR(stream->position(), 2.5, 0.001);
  ASSERT_TRUE(
      waitFor([&] { return std::fabs(stream->position() - 2.5) < 0.05 && portal.requestCount("/media/clip.mp4") >= 1; },
              kGstTestLimit));
  advance(0.5);
  EXPECT_NEAR(stream->position(), 3.0, 0.001);
  EXPECT_FALSE(record->has(MediaEventKind::Failed));
  bool ranged = false;
  for (const auto& request : portal.requestsTo("/media/clip.mp4")) ranged = ranged || request.header("Range");
  EXPECT_TRUE(ranged);
}

// A phone's portrait clip carries its picture stored sideways and a flag to
// turn it: its pictures come turned, taller than wide.
TEST_F(GStreamerBackendTest, APhoneClipWithARotationFlagShowsUpright) {
  portal.replyMedia("/media/portrait.mp4", gstreamerTestMedia().rotatedMp4, "video/mp4");
  play(portal.url("/media/portrait.mp4"));
  advance(1.0);
  ASSERT_TRUE(waitFor([&] { return !record->frames.empty(); }, kGstTestLimit));
  const MediaFrame& frame = record->frames.back();
  EXPECT_EQ(frame.width, 64);
  EXPECT_EQ(frame.height, 96);
  // The stored picture's left half is orange: turned a quarter clockwise, the top half is.
  const std::uint32_t top = frame.pixels[10 * 64 + 32], bottom = frame.pixels[85 * 64 + 32];
  EXPECT_GT((top >> 16) & 0xFF, (top & 0xFF) + 60) << std::hex << top << ": orange at the top";
  EXPECT_GT(bottom & 0xFF, (bottom >> 16) & 0xFF) << std::hex << bottom << ": teal at the bottom";
}

TEST_F(GStreamerBackendTest, ALiveStreamPlaysWithoutDurationOrSeeking) {
  play(portal.url("/live/channel.m3u8"));
  ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Duration); }, kGstTestLimit));
  EXPECT_TRUE(std::isnan(record->last(MediaEventKind::Duration)->duration));
  EXPECT_FALSE(stream->isSeekable());
  advance(20.0);
  gstTestRoundTrip(*stream);
  EXPECT_FALSE(record->has(MediaEventKind::Failed));
  EXPECT_FALSE(record->has(MediaEventKind::Ended));
  EXPECT_GT(stream->position(), 1.0);
  EXPECT_FALSE(record->frames.empty());
  EXPECT_GE(portal.requestCount("/live/channel.m3u8"), 2u) << "the playlist is read again";
}

TEST_F(GStreamerBackendTest, PauseHoldsThePositionAndPlayGoesOn) {
  play(portal.url("/media/tone.aac"));
  advance(1.0);
  EXPECT_NEAR(stream->position(), 1.0, 0.001);
  stream->pause();
  advance(1.0);
  EXPECT_NEAR(stream->position(), 1.0, 0.001);
  stream->playAtRate(1);
  ASSERT_TRUE(waitFor([&] { return record->count(MediaEventKind::Playthrough) >= 1 && stream->position() >= 1.0; },
                      kGstTestLimit));
  gstTestRoundTrip(*stream);
  advance(0.5);
  EXPECT_NEAR(stream->position(), 1.5, 0.001);
}

// ---------------------------------------------------------------- failures

TEST_F(GStreamerBackendTest, UnplayableAddressesFailOnce) {
  struct Case {
    const char* name;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"404", portal.url("/missing.mp3")},
      {"a web page", portal.url("/notmedia.mp4")},
      {"a refused port", TestPortal::closedPortURL() + "radio.mp3"},
      {"another scheme", "rtmp://127.0.0.1/live"},
      {"a file outside the sandbox", "file:///etc/passwd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    record = std::make_shared<GstTestEvents>();
    open(c.url)->playAtRate(1);
    ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Failed); }, kGstTestLimit));
    ASSERT_TRUE(waitFor([&] { return gstTestHelpersAnswered(*backend); }, kGstTestLimit));
    EXPECT_EQ(record->count(MediaEventKind::Failed), 1);
    EXPECT_FALSE(record->last(MediaEventKind::Failed)->error.empty());
    EXPECT_FALSE(record->has(MediaEventKind::Ended));
    stream->close();
  }
}

TEST_F(GStreamerBackendTest, AStreamClosedWhileLoadingLeavesNoThreadBehind) {
  // A first stream warms GStreamer's shared threads up (and the test portal's
  // wait for requests its HTTP client, a thread of its own for good).
  play(portal.url("/media/tone.aac"));
  ASSERT_TRUE(portal.waitForRequests("/media/tone.aac", 1, kGstTestLimit));
  stream->close();
  ASSERT_TRUE(waitFor([&] { return gstTestHelpersAnswered(*backend); }, kGstTestLimit));
  // The test's own wait for the portal's request drives the HTTP engine,
  // whose worker thread starts with it and stays: started here, before the
  // count.
  HTTPEngine::shared();
  const std::size_t before = gstTestThreadCount();

  portal.hold("/held.mp3");
  record = std::make_shared<GstTestEvents>();
  open(portal.url("/held.mp3"))->playAtRate(1);
  // Turning the main loop: when the helper is still closing the first stream
  // (a busy machine), this one opens there from the main loop once it has.
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/held.mp3") >= 1; }, kGstTestLimit));
  stream->close();
  stream.reset();
  portal.release("/held.mp3");
  // Threads end on their own.
  EXPECT_TRUE(waitFor([&] { return gstTestThreadCount() <= before; }, kGstTestLimit))
      << gstTestThreadCount() << " threads, " << before << " before";
  ASSERT_TRUE(waitFor([&] { return gstTestHelpersAnswered(*backend); }, kGstTestLimit));
  EXPECT_TRUE(record->events.size() <= 1u) << "nothing after the close but the opening report";
}

// ---------------------------------------------------------------- faults inside the engine

// The helper playing the newest open stream.
pid_t gstTestNewestHelper(const GStreamerMediaBackend& backend) {
  const auto streams = backend.openStreams();
  return streams.empty() ? -1 : streams.back().helperProcess;
}

bool gstTestProcessGone(pid_t process) { return process > 0 && kill(process, 0) != 0 && errno == ESRCH; }

// A fault inside GStreamer (a crash of the helper playing, a hostile stream)
// fails that stream as one that cannot be played; this process plays on, and
// the next stream gets a helper of its own.
TEST_F(GStreamerBackendTest, AFaultInsideTheEngineFailsOnlyItsStream) {
  struct Case {
    const char* name;
    std::string url;
    int signal;  // sent to the helper once it plays
  };
  const std::vector<Case> cases = {
      {"a helper that falls over while playing", portal.url("/live/channel.m3u8"), SIGSEGV},
      {"a helper that aborts", portal.url("/media/clip.mp4"), SIGABRT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    record = std::make_shared<GstTestEvents>();
    open(c.url)->playAtRate(1);
    const pid_t helper = gstTestNewestHelper(*backend);
    ASSERT_GT(helper, 0);
    ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Playthrough); }, kGstTestLimit));
    ASSERT_EQ(kill(helper, c.signal), 0);
    ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Failed); }, kGstTestLimit));
    ASSERT_TRUE(waitFor([&] { return gstTestHelpersAnswered(*backend); }, kGstTestLimit));
    EXPECT_EQ(record->count(MediaEventKind::Failed), 1);
    EXPECT_FALSE(record->has(MediaEventKind::Ended));
    EXPECT_NE(record->last(MediaEventKind::Failed)->error.find("cannot be played"), std::string::npos)
        << record->last(MediaEventKind::Failed)->error;
    EXPECT_TRUE(gstTestProcessGone(helper));
    // A failed stream answers without asking (and waiting on) a helper that is gone.
    ASSERT_FALSE(backend->openStreams().empty());
    const unsigned asked = backend->openStreams().back().questionsAsked;
    stream->position();
    EXPECT_FALSE(stream->isSeekable());
    EXPECT_EQ(backend->openStreams().back().questionsAsked, asked);
    stream->close();
  }

  // The next stream plays in a new helper.
  record = std::make_shared<GstTestEvents>();
  play(portal.url("/media/tone.aac"));
  advance(1.0);
  EXPECT_NEAR(stream->position(), 1.0, 0.001);
}

// A master playlist whose variant has no address brings the engine's
// adaptive demuxer down in some runs and leaves it waiting in others: either
// way the stream never plays, fails at most once, and the next stream plays.
TEST_F(GStreamerBackendTest, APlaylistVariantWithoutAnAddressNeverTakesTheProgramDown) {
  portal.replyJSON("/bad/variant.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1280000\n",
                   "application/vnd.apple.mpegurl");
  record = std::make_shared<GstTestEvents>();
  open(portal.url("/bad/variant.m3u8"))->playAtRate(1);
  ASSERT_GT(gstTestNewestHelper(*backend), 0);
  waitFor([&] { return record->has(MediaEventKind::Failed); }, 5);
  EXPECT_LE(record->count(MediaEventKind::Failed), 1);
  EXPECT_FALSE(record->has(MediaEventKind::Playthrough));
  EXPECT_FALSE(record->has(MediaEventKind::Ended));
  stream->close();

  record = std::make_shared<GstTestEvents>();
  play(portal.url("/media/tone.aac"));
  advance(1.0);
  EXPECT_NEAR(stream->position(), 1.0, 0.001);
}

// The helper of a pid among the backend's helpers (nullptr when it is not alive).
const GStreamerMediaBackend::HelperState* gstTestHelper(const std::vector<GStreamerMediaBackend::HelperState>& helpers,
                                                        pid_t process) {
  for (const auto& helper : helpers)
    if (helper.process == process) return &helper;
  return nullptr;
}

// Each stream playing has a helper of its own; a closed stream's helper waits
// for the next stream, which plays in it (a pipeline of its own), and so does
// a stream opened while the last one's helper still closes it (a channel
// switched). At most one helper waits; the backend's end ends it.
TEST_F(GStreamerBackendTest, HelpersPerStreamAndAfterClose) {
  play(portal.url("/media/tone.aac"));
  const pid_t first = gstTestNewestHelper(*backend);
  auto helpers = backend->helpers();
  ASSERT_EQ(helpers.size(), 1u);
  EXPECT_TRUE(helpers[0].playing);
  EXPECT_EQ(helpers[0].streamsPlayed, 1);
  stream->close();
  ASSERT_TRUE(waitFor(
      [&] {
        const auto now = backend->helpers();
        return now.size() == 1 && !now[0].playing;
      },
      kGstTestLimit))
      << "the helper waits for the next stream";
  EXPECT_EQ(backend->helpers()[0].process, first);

  // The next stream plays in it.
  record = std::make_shared<GstTestEvents>();
  play(portal.url("/media/tone.mp3"));
  EXPECT_EQ(gstTestNewestHelper(*backend), first);
  EXPECT_EQ(backend->helpers().size(), 1u);
  advance(1.0);
  EXPECT_NEAR(stream->position(), 1.0, 0.001);

  // Switched at once: the stream after it plays in the same helper too.
  stream->close();
  record = std::make_shared<GstTestEvents>();
  play(portal.url("/media/tone.aac"));
  EXPECT_EQ(gstTestNewestHelper(*backend), first);
  helpers = backend->helpers();
  ASSERT_EQ(helpers.size(), 1u);
  EXPECT_EQ(helpers[0].streamsPlayed, 3) << "one pipeline a stream";

  // Two streams at once: two helpers.
  auto firstStream = stream;
  auto firstRecord = record;
  record = std::make_shared<GstTestEvents>();
  play(portal.url("/media/tone.mp3"));
  const pid_t second = gstTestNewestHelper(*backend);
  EXPECT_NE(second, first);
  helpers = backend->helpers();
  ASSERT_EQ(helpers.size(), 2u);
  EXPECT_TRUE(helpers[0].playing && helpers[1].playing);
  EXPECT_EQ(gstTestHelper(helpers, second)->streamsPlayed, 1);

  // Both closed: one helper waits, the other ends.
  firstStream->close();
  stream->close();
  ASSERT_TRUE(waitFor([&] { return gstTestProcessGone(first) || gstTestProcessGone(second); }, kGstTestLimit));
  ASSERT_TRUE(waitFor(
      [&] {
        const auto now = backend->helpers();
        return now.size() == 1 && !now[0].playing;
      },
      kGstTestLimit));
  const pid_t waiting = backend->helpers()[0].process;
  EXPECT_TRUE(waiting == first || waiting == second);
  EXPECT_TRUE(backend->openStreams().empty());

  stream.reset();
  firstStream.reset();
  backend.reset();
  EXPECT_TRUE(waitFor([&] { return gstTestProcessGone(waiting); }, kGstTestLimit))
      << "the backend's end ends the waiting helper";
}

// A helper killed ends only its own stream, which fails as one that cannot be
// played; a stream in another helper plays on, and so does the program. A
// waiting helper killed is replaced by the next stream.
TEST_F(GStreamerBackendTest, AKilledHelperFailsOnlyItsStream) {
  play(portal.url("/media/tone.aac"));
  auto survivor = stream;
  auto survivorRecord = record;
  const pid_t survivorHelper = gstTestNewestHelper(*backend);
  record = std::make_shared<GstTestEvents>();
  play(portal.url("/live/channel.m3u8"));
  const pid_t victim = gstTestNewestHelper(*backend);
  ASSERT_NE(victim, survivorHelper);
  ASSERT_EQ(kill(victim, SIGKILL), 0);
  ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Failed); }, kGstTestLimit));
  EXPECT_EQ(record->count(MediaEventKind::Failed), 1);
  EXPECT_NE(record->last(MediaEventKind::Failed)->error.find("cannot be played"), std::string::npos);
  EXPECT_EQ(backend->helpers().size(), 1u);
  stream->close();

  advance(1.0);
  EXPECT_NEAR(survivor->position(), 1.0, 0.001) << "the other stream plays on";
  EXPECT_FALSE(survivorRecord->has(MediaEventKind::Failed));
  survivor->close();
  ASSERT_TRUE(waitFor(
      [&] {
        const auto now = backend->helpers();
        return now.size() == 1 && !now[0].playing;
      },
      kGstTestLimit));

  // The waiting helper killed: the next stream starts one of its own.
  ASSERT_EQ(kill(survivorHelper, SIGKILL), 0);
  ASSERT_TRUE(waitFor([&] { return backend->helpers().empty(); }, kGstTestLimit));
  record = std::make_shared<GstTestEvents>();
  play(portal.url("/media/tone.mp3"));
  const pid_t replacement = gstTestNewestHelper(*backend);
  EXPECT_NE(replacement, survivorHelper);
  EXPECT_NE(replacement, victim);
  advance(1.0);
  EXPECT_NEAR(stream->position(), 1.0, 0.001);

  // Killed while it closes its stream, with the next stream (a channel
  // switched) waiting to open in it: that stream plays in another helper.
  stream->close();
  ASSERT_EQ(kill(replacement, SIGKILL), 0);
  record = std::make_shared<GstTestEvents>();
  play(portal.url("/media/tone.aac"));
  EXPECT_NE(gstTestNewestHelper(*backend), replacement);
  EXPECT_FALSE(record->has(MediaEventKind::Failed));
  advance(1.0);
  EXPECT_NEAR(stream->position(), 1.0, 0.001);
}

// A waiting helper killed just before the next stream opens (its end not yet
// seen) is not handed the stream: the stream plays in a fresh helper. So too
// when the helper dies just after it was handed the stream, before it said a
// word of it: the stream opens once more elsewhere.
TEST_F(GStreamerBackendTest, AKilledWaitingHelperIsNeverHandedAStream) {
  struct Case {
    const char* name;
    bool killAfterOpen;
  };
  const std::vector<Case> cases = {
      {"killed, then the stream opens at once", false},
      {"killed once the stream was sent to it", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    record = std::make_shared<GstTestEvents>();
    play(portal.url("/media/tone.aac"));
    const pid_t idle = gstTestNewestHelper(*backend);
    stream->close();
    ASSERT_TRUE(waitFor(
        [&] {
          const auto now = backend->helpers();
          return now.size() == 1 && now[0].waiting;
        },
        kGstTestLimit))
        << "the helper waits for the next stream";

    record = std::make_shared<GstTestEvents>();
    // Held still, the helper cannot read the stream it is handed before it dies.
    ASSERT_EQ(kill(idle, c.killAfterOpen ? SIGSTOP : SIGKILL), 0);
    open(portal.url("/media/tone.mp3"))->playAtRate(1);
    if (c.killAfterOpen) {
      EXPECT_EQ(gstTestNewestHelper(*backend), idle) << "the stream went to the waiting helper";
      ASSERT_EQ(kill(idle, SIGKILL), 0);
    }
    ASSERT_TRUE(waitFor([&] { return record->has(MediaEventKind::Playthrough) || record->has(MediaEventKind::Failed); },
                        kGstTestLimit));
    ASSERT_FALSE(record->has(MediaEventKind::Failed)) << record->last(MediaEventKind::Failed)->error;
    EXPECT_NE(gstTestNewestHelper(*backend), idle);
    advance(1.0);
    EXPECT_NEAR(stream->position(), 1.0, 0.001) << "it plays";
    stream->close();
  }
}

// A helper waits for the next stream only so long, then ends.
TEST_F(GStreamerBackendTest, AWaitingHelperEndsAfterItsWait) {
  GStreamerMediaBackend::setHelperWaitForTesting(0.5);
  play(portal.url("/media/tone.aac"));
  const pid_t helper = gstTestNewestHelper(*backend);
  stream->close();
  const bool ended = waitFor([&] { return backend->helpers().empty() && gstTestProcessGone(helper); }, kGstTestLimit);
  GStreamerMediaBackend::setHelperWaitForTesting(0);
  EXPECT_TRUE(ended);
  record = std::make_shared<GstTestEvents>();
  play(portal.url("/media/tone.mp3"));
  EXPECT_NE(gstTestNewestHelper(*backend), helper);
}

// Whether a folder holds GStreamer's plugin registry.
bool gstTestHasRegistry(const std::filesystem::path& cache) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(cache / "gstreamer-1.0", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("registry.", 0) == 0 && entry.path().extension() == ".bin") return true;
  }
  return false;
}

// GStreamer's plugin registry is made once, where GStreamer keeps it for the
// user, never in a tap: a user without one gets it made when the engine is
// found, before any stream; and what the program sets for itself later (the
// web engine points the toolkit's cache into the sandbox) is not the
// helpers', which keep the registry where it is.
TEST_F(GStreamerBackendTest, TheRegistryIsMadeAheadAndKeptWhereTheUserHasIt) {
  const auto cache = std::filesystem::path(sandboxRoot) / "user-cache";
  std::filesystem::create_directories(cache);
  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::string(*entry).rfind("XDG_CACHE_HOME=", 0) != 0 && std::string(*entry).rfind("GST_REGISTRY", 0) != 0)
      environment.emplace_back(*entry);
  }
  environment.push_back("XDG_CACHE_HOME=" + cache.string());
  GStreamerMediaBackend::setHelperEnvironmentForTesting(environment);
  auto fresh = std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true});
  ASSERT_TRUE(fresh->load());
  const bool made = waitFor([&] { return gstTestHasRegistry(cache); }, kGstTestLimit);
  GStreamerMediaBackend::setHelperEnvironmentForTesting(std::nullopt);
  EXPECT_TRUE(made) << "made before any stream";
  EXPECT_TRUE(fresh->helpers().empty()) << "no helper waits for a stream";
  fresh.reset();

  // The program points the cache elsewhere after it started, as the web engine does.
  const auto toolkit = std::filesystem::path(sandboxRoot) / "Library" / "toolkit";
  std::filesystem::create_directories(toolkit);
  const char* before = std::getenv("XDG_CACHE_HOME");
  const std::string kept = before ? before : "";
  setenv("XDG_CACHE_HOME", toolkit.c_str(), 1);
  auto later = std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true});
  MediaBackend::EventHandler none = [](const MediaEvent&) {};
  auto events = std::make_shared<GstTestEvents>();
  auto played =
      later->open(portal.url("/media/tone.aac"), [events](const MediaEvent& e) { events->events.push_back(e); });
  played->playAtRate(1);
  const bool plays = waitFor(
      [&] { return events->has(MediaEventKind::Playthrough) || events->has(MediaEventKind::Failed); }, kGstTestLimit);
  if (before) {
    setenv("XDG_CACHE_HOME", kept.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
  played->close();
  EXPECT_TRUE(plays && !events->has(MediaEventKind::Failed));
  EXPECT_FALSE(std::filesystem::exists(toolkit / "gstreamer-1.0")) << "no registry built in the program's own folder";
}

// ---------------------------------------------------------------- where it plays from

TEST_F(GStreamerBackendTest, OnlyWebAddressesAndSandboxFilesArePlayable) {
  const std::string inside = Sandbox::documentsDirectory() + "/tone.aac";
  std::ofstream(inside, std::ios::binary) << gstreamerTestMedia().aac;
  std::filesystem::create_symlink("/etc/hostname", Sandbox::documentsDirectory() + "/link");
  const std::string real = std::filesystem::canonical(inside).string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://127.0.0.1:9/a.mp3", "http://127.0.0.1:9/a.mp3"},
      {"HTTPS://example.org/live.m3u8", "HTTPS://example.org/live.m3u8"},
      {inside, real},
      {"file://" + inside, real},
      {"file://localhost" + inside, real},
      {"file://elsewhere" + inside, ""},
      {"file://" + Sandbox::documentsDirectory() + "/../Documents/tone.aac", real},
      {Sandbox::documentsDirectory() + "/link", ""},
      {"file:///etc/passwd", ""},
      {Sandbox::documentsDirectory() + "/missing.aac", ""},
      {"ftp://127.0.0.1/a.mp3", ""},
      {"http:", ""},
      {"tone.aac", ""},
      {"", ""},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(GStreamerMediaBackend::playableLocation(url), expected) << url;
  }

  play(inside);
  advance(1.0);
  EXPECT_NEAR(stream->position(), 1.0, 0.001);
}

TEST_F(GStreamerBackendTest, AMissingEngineFailsEveryStreamWithAClearError) {
  GStreamerMediaBackend::setHelperPathForTesting("/nonexistent/orbenta-media");
  auto missing = std::make_shared<GStreamerMediaBackend>();
  std::string error;
  const bool loaded = missing->load(&error);
  GStreamerMediaBackend::setHelperPathForTesting("");
  EXPECT_FALSE(loaded);
  EXPECT_NE(error.find("orbenta-media"), std::string::npos) << error;
  auto events = std::make_shared<GstTestEvents>();
  auto failing =
      missing->open(portal.url("/media/tone.aac"), [events](const MediaEvent& e) { events->events.push_back(e); });
  EXPECT_TRUE(events->events.empty()) << "never inline";
  failing->playAtRate(1);
  loop().runUntilIdle();
  ASSERT_EQ(events->events.size(), 1u);
  EXPECT_EQ(events->events[0].kind, MediaEventKind::Failed);
  EXPECT_EQ(events->events[0].error, error);
}

}  // namespace
