/*
 * Checks VideoStill against small MP4 clips that TestVideoClip writes with a chosen rotation. The
 * tests take decoded RGBA frames and probe single pixels to confirm upright orientation, the frame
 * picked for a time, refusal of bad sources, agreement between the helper program and in-process
 * decoding, and reading over HTTP. pixelAt indexes the rgba buffer row by row, four bytes per
 * pixel. isRed and isBlue use loose thresholds to allow for lossy colour. Clips go to the sandbox
 * temporary directory; root is a separate temporary root, removed in TearDown.
 */
#include "media/VideoStill.h"
#include "media/VideoStillHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/Sandbox.h"
#include "support/TestVideoClip.h"
#include "support/TestPortal.h"
#include "support/Watchdog.h"

namespace {

struct Pixel {
  int r, g, b;
};
Pixel pixelAt(const VideoFrame& f, int x, int y) {
  // Row-major, four bytes per pixel: for example, (10, 20) in a 64-wide frame starts at (20 × 64 +
  // 10) × 4 = 5160.
  const std::uint8_t* p = &f.rgba[(static_cast<std::size_t>(y) * f.width + x) * 4];
  return {p[0], p[1], p[2]};
}
// Wide margins let compressed colour still count as pure red or blue.
bool isRed(Pixel p) { return p.r > 180 && p.g < 70 && p.b < 70; }
bool isBlue(Pixel p) { return p.b > 180 && p.r < 70 && p.g < 70; }

class VideoStillTest : public ::testing::Test {
 protected:
  void SetUp() override { root = Sandbox::makeTemporaryRoot(); }
  void TearDown() override { FileUtil::removeItem(root); }
  // The file name encodes rotation and fast start, for example clip90f.mp4, so clips with
  // different settings never overwrite each other.
  std::string clip(int rotation, bool fastStart = false) {
    const std::string path = FileUtil::join(Sandbox::temporaryDirectory(),
                                            "clip" + std::to_string(rotation) + (fastStart ? "f" : "") + ".mp4");
    EXPECT_TRUE(TestVideoClip::write(path, rotation, fastStart));
    return path;
  }
  std::string root;
};

TEST_F(VideoStillTest, StillsStandUprightForEveryRotation) {
  // Where the red half and the grey band end up once the picture is turned.
  struct Case {
    int rotation;
    int width, height;
    int redX, redY, blueX, blueY;  // a point inside each half
    int bandX, bandY;              // a point inside the grey band
  };
  // At 90 and 270 degrees the 64 by 32 picture turns into 32 by 64. The probe points move with it:
  // the band at y = 2 when upright lands at x = 29 after a 90-degree turn.
  const Case cases[] = {
      {0, 64, 32, 10, 20, 50, 20, 32, 2},
      {90, 32, 64, 10, 10, 10, 50, 29, 32},
      {180, 64, 32, 50, 10, 10, 10, 32, 29},
      {270, 32, 64, 20, 50, 20, 10, 2, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rotation " + std::to_string(c.rotation));
    const std::string path = clip(c.rotation);
    EXPECT_EQ(VideoStill::rotationOfVideo(path), c.rotation);
    auto still = VideoStill::frameAtTime(path, 0);
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->width, c.width);
    EXPECT_EQ(still->height, c.height);
    // For example, 64 × 32 × 4 = 8192 bytes, one RGBA quad per pixel.
    ASSERT_EQ(still->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
    EXPECT_TRUE(isRed(pixelAt(*still, c.redX, c.redY)));
    EXPECT_TRUE(isBlue(pixelAt(*still, c.blueX, c.blueY)));
    const Pixel band = pixelAt(*still, c.bandX, c.bandY);
    EXPECT_LT(band.r, 30);  // frame 0: a black band
  }
}

TEST_F(VideoStillTest, PicksTheFrameAtTheRequestedTime) {
  const std::string path = clip(0);
  struct Case {
    double seconds;
    int expectedGrey;  // 20 × frame index
  };
  // The frame on screen at that time: frame k shows from k/10 s to (k+1)/10 s.
  for (auto c : {Case{0, 0}, Case{1.0 / 60, 0}, Case{0.3, 60}, Case{0.55, 100}, Case{0.9, 180}, Case{0.95, 180},
                 Case{1.0, 180}}) {
    SCOPED_TRACE(c.seconds);
    auto still = VideoStill::frameAtTime(path, c.seconds);
    ASSERT_TRUE(still.has_value());
    // (32, 3) lies inside the grey band. The tolerance of 12 absorbs compression error.
    EXPECT_NEAR(pixelAt(*still, 32, 3).r, c.expectedGrey, 12);
  }
}

TEST_F(VideoStillTest, AnswersNothingForWhatCannotGiveAStill) {
  const std::string garbage = FileUtil::join(Sandbox::temporaryDirectory(), "garbage.mp4");
  // 4096 copies of one byte: a file with a video name that no decoder can open.
  ASSERT_TRUE(FileUtil::writeFileAtomically(garbage, std::string(4096, '\x17')));
  const std::string good = clip(0);
  struct Case {
    const char* name;
    std::string source;
    double seconds;
  };
  // Each source is refused: past-the-end times beyond the last frame, negative times, other
  // protocols, a concat: prefix smuggled in as a path, and a port nobody listens on. The third
  // argument, 5, is the time allowed in seconds.
  const Case cases[] = {
      {"missing file", FileUtil::join(root, "missing.mp4"), 0},
      {"not a video", garbage, 0},
      {"empty source", "", 0},
      {"past the end", good, 1.05},
      {"far past the end", good, 5},
      {"negative time", good, -1},
      {"another protocol", "ftp://127.0.0.1/clip.mp4", 0},
      {"protocol hidden in a path", "concat:" + good + "|" + good, 0},
      {"refused connection", TestPortal::closedPortURL() + "/clip.mp4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(VideoStill::frameAtTime(c.source, c.seconds, 5).has_value());
  }
}

// With the helper program, the program gets the same stills as when it
// decodes them itself (its time, rotation and bytes), and nothing where it
// would get nothing.
TEST_F(VideoStillTest, TheHelperProgramGivesTheSameStills) {
  // findHelper gives an empty path when the helper binary was not built, so the test stops with a
  // hint instead of comparing nothing.
  ASSERT_FALSE(VideoStillHelper::findHelper().empty()) << "build the orbenta_still target";
  struct Case {
    const char* name;
    std::string source;
    double seconds;
  };
  const std::string turned = clip(90);
  const std::string upright = clip(0);
  const Case cases[] = {
      {"turned clip", turned, 0},
      {"a later frame", upright, 0.55},
      {"past the end", upright, 5},
      {"missing file", FileUtil::join(root, "missing.mp4"), 0},
      {"another protocol", "ftp://127.0.0.1/clip.mp4", 0},
      {"a source that reads as an option", "-i", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The helper switch is global; it is put back to false after each pair so later calls decode
    // in-process.
    VideoStill::setUsesHelper(false);
    const auto here = VideoStill::frameAtTime(c.source, c.seconds, 10);
    VideoStill::setUsesHelper(true);
    const auto helped = VideoStill::frameAtTime(c.source, c.seconds, 10);
    VideoStill::setUsesHelper(false);
    // Both paths must agree when there is no still, including a source that looks like a
    // command-line option.
    ASSERT_EQ(helped.has_value(), here.has_value());
    if (!here) continue;
    EXPECT_EQ(helped->width, here->width);
    EXPECT_EQ(helped->height, here->height);
    // Byte-for-byte equality, so the helper's rotation and colour conversion must match in-process
    // decoding exactly.
    EXPECT_TRUE(helped->rgba == here->rgba);
  }
}

TEST_F(VideoStillTest, ReadsAVideoOverHTTP) {
  std::string bytes;
  // A fast-start 90-degree clip, served as raw bytes so it can be read while still downloading.
  ASSERT_TRUE(FileUtil::readFile(clip(90, true), bytes));
  TestPortal portal;
  portal.replyBinary("/clip.mp4", bytes, "video/mp4");
  auto still = VideoStill::frameAtTime(portal.url("/clip.mp4"), 0, 10);
  ASSERT_TRUE(still.has_value());
  EXPECT_EQ(still->width, 32);
  EXPECT_EQ(still->height, 64);
  EXPECT_TRUE(isRed(pixelAt(*still, 10, 10)));
  portal.replyStatus("/missing.mp4", 404);
  EXPECT_FALSE(VideoStill::frameAtTime(portal.url("/missing.mp4"), 0, 10).has_value());

  // A server that never answers is given up at the time allowed (a second
  // here): the call ends though the server still holds the request.
  portal.replyBinary("/slow.mp4", bytes, "video/mp4");
  // hold keeps the request open without replying. Running the call on another thread lets the test
  // bound its own wait with kWatchdog.
  portal.hold("/slow.mp4");
  auto slow = std::async(std::launch::async, [&] { return VideoStill::frameAtTime(portal.url("/slow.mp4"), 0, 1.0); });
  const bool ended = slow.wait_for(kWatchdog) == std::future_status::ready;
  // Released before get() so the portal's held request ends whether or not the call gave up in
  // time.
  portal.release("/slow.mp4");
  EXPECT_TRUE(ended) << "still waiting on the server";
  EXPECT_FALSE(slow.get().has_value());
}

}  // namespace
