/*
 * Checks IMMediaTool's uprighting and scaling of images, IMUtil's size arithmetic and date
 * strings, the video export, and DispatchQueue's serial running. The image cases build tiny
 * bitmaps with known corner colours and check where each colour lands after rotateImage. The
 * export cases write synthetic clips with TestVideoClip and start exports through startExport,
 * which files each handler call into its own entry of results. waitForExports then waits until
 * every started export has called back. SetUp fixes a 375 × 667 screen at scale 2, so 750 pixels
 * is the default width the scaling cases expect.
 */
#include "account/IMMediaTool.h"

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/IMUtil.h"
#include "account/UIImage+IM.h"
#include "foundation/DispatchQueue.h"
#include "foundation/NSLog.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "media/AVAsset.h"
#include "media/AVAssetExportSession.h"
#include "ScopedScreenSize.h"
#include "support/OrbentaTest.h"
#include "support/TestPixels.h"
#include "support/TestVideoClip.h"
#include "uikit/UIScreen.h"

namespace {

// A 4 × 2 bitmap with red, green, blue and white corners (top left, top
// right, bottom left, bottom right as stored).
std::shared_ptr<UIImage> mediaToolCornerImage(UIImageOrientation orientation) {
  // Pixels are stored row by row, so index y * 4 + x puts 0 and 3 at the ends of the top row and 4
  // and 7 at the ends of the bottom row; the other four stay black, so any corner that lands in
  // the wrong place shows up.
  std::vector<uint32_t> pixels(8, kBlack);
  pixels[0] = kRed;
  pixels[3] = kGreen;
  pixels[4] = kBlue;
  pixels[7] = kWhite;
  return std::make_shared<UIImage>(4, 2, std::move(pixels), 1.0, orientation);
}

// One colour throughout, because only the size and orientation matter to the cases that use it; w
// is cast to size_t before the multiply so the pixel count is computed in size_t.
std::shared_ptr<UIImage> mediaToolPlainImage(int w, int h, UIImageOrientation orientation) {
  return std::make_shared<UIImage>(w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, kBlue), 1.0,
                                   orientation);
}

// What one export handed its handler.
struct MediaToolExportResult {
  // The file the export reported; the failure cases expect it to be null.
  std::shared_ptr<NSURL> url;
  bool success = false;
  // Whether the handler ran on AVAssetExportSession's export queue, read inside the handler
  // itself.
  bool onExportQueue = false;
  // Set only when the export succeeded, a target was given and the rename worked, so a failed move
  // leaves it empty and the equality checks catch it.
  std::string movedTo;
};

class IMMediaToolTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    // 375 points at scale 2 is 750 pixels, the width rotateImage fits to when no width is given.
    screenSize = std::make_unique<ScopedScreenSize>(CGSizeMake(375, 667), 2.0);
  }
  void TearDown() override {
    // The screen override is dropped before the base TearDown, and any log capture a test began is
    // ended, so neither carries into the next test.
    screenSize.reset();
    Log::endCapture();
    OrbentaTest::TearDown();
  }

  // A failed write is reported with EXPECT rather than ASSERT, because ASSERT_* can only be used
  // in functions returning void; the path is returned either way.
  std::string clip(const std::string& name, const TestVideoClip::Options& options) {
    const std::string path = FileUtil::join(sandboxRoot, name);
    EXPECT_TRUE(TestVideoClip::writeWith(path, options)) << name;
    return path;
  }
  // Starts an export; the handler moves the file to `moveTo` (when given), as the picker does.
  void startExport(const std::string& source, const std::string& moveTo = "") {
    // The handler captures its slot by index, not by reference, and writes into it under the mutex
    // when it runs on another thread.
    const std::size_t slot = results.size();
    results.emplace_back();
    // started is touched only on the test thread; finished is bumped from the handler's thread,
    // which is why it is atomic.
    ++started;
    IMMediaTool::encodeVideoOrientation_hander(
        NSURL::fileURLWithPath(source), [this, slot, moveTo](std::shared_ptr<NSURL> url, bool success) {
          std::lock_guard lock(mutex);
          auto& result = results[slot];
          result.url = url;
          result.success = success;
          result.onExportQueue = AVAssetExportSession::exportQueue().isCurrent();
          // The export writes to a fixed temporary name (export.mp4, as the tests check), so
          // moving it out right away keeps a following export from writing over it.
          if (success && !moveTo.empty() && std::rename(url->path().c_str(), moveTo.c_str()) == 0) {
            result.movedTo = moveTo;
          }
          ++finished;
          RunLoop::main().post([] {});  // wakes the waiting loop
        });
  }
  bool waitForExports() {
    // Finished when the handlers' count reaches the number of exports started; each handler posts
    // an empty task to the main run loop so this check is made again.
    return waitFor([&] { return finished.load() == started; });
  }

  std::unique_ptr<ScopedScreenSize> screenSize;
  std::mutex mutex;
  std::vector<MediaToolExportResult> results;  // reserved before exports start
  int started = 0;
  std::atomic<int> finished{0};
};

// Each row gives the expected upright size and the colours at its four corners; for example Left
// turns the stored 4 × 2 into 2 × 4 with the stored top-right green now at the top left.
TEST_F(IMMediaToolTest, TurnsEachOrientationUpright) {
  struct Case {
    UIImageOrientation orientation;
    int width, height;
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
  };
  // Stored corners: red top left, green top right, blue bottom left, white bottom right.
  const Case cases[] = {
      {UIImageOrientationUp, 4, 2, kRed, kGreen, kBlue, kWhite},
      {UIImageOrientationDown, 4, 2, kWhite, kBlue, kGreen, kRed},
      {UIImageOrientationLeft, 2, 4, kGreen, kWhite, kRed, kBlue},
      {UIImageOrientationRight, 2, 4, kBlue, kRed, kWhite, kGreen},
      {UIImageOrientationUpMirrored, 4, 2, kGreen, kRed, kWhite, kBlue},
      {UIImageOrientationDownMirrored, 4, 2, kBlue, kWhite, kRed, kGreen},
      {UIImageOrientationLeftMirrored, 2, 4, kRed, kBlue, kGreen, kWhite},
      {UIImageOrientationRightMirrored, 2, 4, kWhite, kGreen, kBlue, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
    auto upright = IMMediaTool::rotateImage(mediaToolCornerImage(c.orientation));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->imageOrientation(), UIImageOrientationUp);
    // The sizes are asserted first because the pixelAt corner positions below are computed from
    // them.
    ASSERT_EQ(upright->pixelWidth(), c.width);
    ASSERT_EQ(upright->pixelHeight(), c.height);
    EXPECT_EQ(upright->pixelAt(0, 0), c.topLeft);
    EXPECT_EQ(upright->pixelAt(c.width - 1, 0), c.topRight);
    EXPECT_EQ(upright->pixelAt(0, c.height - 1), c.bottomLeft);
    EXPECT_EQ(upright->pixelAt(c.width - 1, c.height - 1), c.bottomRight);
  }
}

// Each image is fitted to the screen's 750 pixels by its stored width: 3000 × 2000 is scaled by
// 750 / 3000 = 0.25 to 750 × 500, while 640 × 480, already narrower, keeps its size.
TEST_F(IMMediaToolTest, ScalesTheStoredWidthToTheScreensPixels) {
  struct Case {
    int w, h;
    UIImageOrientation orientation;
    int expectedW, expectedH;
  };
  const Case cases[] = {
      {3000, 2000, UIImageOrientationUp, 750, 500},
      {3000, 2000, UIImageOrientationRight, 500, 750},  // the stored width binds the upright height
      {640, 480, UIImageOrientationUp, 640, 480},
      {640, 480, UIImageOrientationLeft, 480, 640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " orientation " << c.orientation);
    auto upright = IMMediaTool::rotateImage(mediaToolPlainImage(c.w, c.h, c.orientation));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->pixelWidth(), c.expectedW);
    EXPECT_EQ(upright->pixelHeight(), c.expectedH);
    // The result is counted in plain pixels at scale 1, even though the screen's scale is 2.
    EXPECT_EQ(upright->scale(), 1.0);
  }
  // Scaled far down, the picture keeps its halves: red left, blue right, here turned a quarter.
  std::vector<uint32_t> halves(3000u * 2000u);
  // i % 3000 is the column, so the left 1500 columns are red and the right 1500 blue.
  for (std::size_t i = 0; i < halves.size(); ++i) halves[i] = (i % 3000) < 1500 ? kRed : kBlue;
  auto turned =
      IMMediaTool::rotateImage(std::make_shared<UIImage>(3000, 2000, std::move(halves), 1.0, UIImageOrientationRight));
  ASSERT_TRUE(turned);
  // With Right the 3000 × 2000 picture becomes 500 × 750 upright; y = 10 lies near the top (the
  // stored left, red) and y = 740 near the bottom (the stored right, blue).
  EXPECT_EQ(turned->pixelAt(250, 10), kRed);  // the stored left is the upright top
  EXPECT_EQ(turned->pixelAt(250, 740), kBlue);
  // A width of its own; 0 means the screen's.
  EXPECT_EQ(
      IMMediaTool::rotateImage_scaleFitWidth(mediaToolPlainImage(400, 200, UIImageOrientationUp), 100)->pixelWidth(),
      100);
  // A width of 0 falls back to the screen's 750 pixels, so the 1000-wide image comes out 750 wide.
  EXPECT_EQ(
      IMMediaTool::rotateImage_scaleFitWidth(mediaToolPlainImage(1000, 200, UIImageOrientationUp), 0)->pixelWidth(),
      750);
}

TEST_F(IMMediaToolTest, SizeArithmeticAndDates) {
  // Worked numbers: {1000, 900} is scaled by 370 / 1000 to 370 × 333; {100, 200} by 300 / 200 to
  // 150 × 300; {300, 200} is left as it is.
  EXPECT_EQ(IMUtil::size_scaleFitSize({1000, 900}, {370, 300}), CGSizeMake(370, 333));
  EXPECT_EQ(IMUtil::size_scaleFitSize({100, 200}, {370, 300}), CGSizeMake(150, 300));
  EXPECT_EQ(IMUtil::size_scaleFitSize({300, 200}, {370, 300}), CGSizeMake(300, 200));
  // Fill scales {200, 400} by 0.5 to 100 × 200 and {400, 200} by 1.5 to 600 × 300.
  EXPECT_EQ(IMUtil::size_scaleFillSize({200, 400}, {100, 300}), CGSizeMake(100, 200));
  EXPECT_EQ(IMUtil::size_scaleFillSize({400, 200}, {100, 300}), CGSizeMake(600, 300));
  auto scaled = UIImage_IM::imageScaleToFitSize(mediaToolPlainImage(1000, 900, UIImageOrientationUp), {370, 300});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), CGSizeMake(370, 333));

  // A round trip: parse with one pattern and format with another; unparsable text, a missing date
  // or a missing format each give nullopt.
  const auto date =
      IMUtil::dateWithTimeStr_format(std::string("2026-03-04 05:06:07"), std::string("yyyy-MM-dd HH:mm:ss"));
  ASSERT_TRUE(date);
  EXPECT_EQ(IMUtil::timeStrWithDate_format(date, std::string("yyyy/MM/dd HH:mm")).value_or(""), "2026/03/04 05:06");
  EXPECT_FALSE(IMUtil::dateWithTimeStr_format(std::string("not a date"), std::string("yyyy-MM-dd")));
  EXPECT_FALSE(IMUtil::timeStrWithDate_format(std::nullopt, std::string("yyyy")));
  EXPECT_FALSE(IMUtil::timeStrWithDate_format(date, std::nullopt));
}

TEST_F(IMMediaToolTest, ExportKeepsTracksAndRotation) {
  Log::beginCapture();
  struct Case {
    int rotation;
    bool audio;
    bool portrait;
  };
  // Only the 90 and 270 rotations count as portrait; those two rows also add an audio track, so
  // track keeping and rotation are checked together.
  const Case cases[] = {{0, false, false}, {90, true, true}, {180, false, false}, {270, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << (c.audio ? " with audio" : ""));
    TestVideoClip::Options options;
    options.rotation = c.rotation;
    options.audio = c.audio;
    const std::string source = clip("source" + std::to_string(c.rotation) + ".mp4", options);
    auto sourceAsset = AVURLAsset::URLAssetWithURL_options(NSURL::fileURLWithPath(source), nullptr);
    EXPECT_EQ(IMMediaTool::isVideoPortrait(sourceAsset), c.portrait);

    const std::string kept = FileUtil::join(sandboxRoot, "kept" + std::to_string(c.rotation) + ".mp4");
    startExport(source, kept);
    ASSERT_TRUE(waitForExports());
    const auto& result = results.back();
    // On failure the captured log lines are printed, to show why the export failed.
    ASSERT_TRUE(result.success) << testing::PrintToString(Log::captured());
    EXPECT_TRUE(result.onExportQueue);
    EXPECT_EQ(result.url->path(), NSTemporaryDirectory() + "export.mp4");
    ASSERT_EQ(result.movedTo, kept);

    auto exported = AVURLAsset::URLAssetWithURL_options(NSURL::fileURLWithPath(kept), nullptr);
    auto videos = exported->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(videos.size(), 1u);
    // The pixels keep the stored 64 × 32 size for every rotation; the turn travels only in the
    // preferred transform, copied from the source.
    EXPECT_EQ(videos[0]->naturalSize(), CGSizeMake(64, 32));
    EXPECT_EQ(videos[0]->preferredTransform(),
              sourceAsset->tracksWithMediaType(AVMediaTypeVideo)[0]->preferredTransform());
    EXPECT_EQ(IMMediaTool::isVideoPortrait(exported), c.portrait);
    EXPECT_EQ(exported->tracksWithMediaType(AVMediaTypeAudio).size(), c.audio ? 1u : 0u);
    // The synthetic clip lasts about one second; 0.15 s of slack allows for frame and sample
    // boundaries.
    EXPECT_NEAR(CMTimeGetSeconds(exported->duration()), 1.0, 0.15);

    // Passthrough: the index is written before the samples.
    std::string bytes;
    ASSERT_TRUE(FileUtil::readFile(kept, bytes));
    // If moov were missing, find would return npos, which is never less than another position, so
    // this also requires the index to be present.
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
  }
  const auto lines = Log::captured();
  // Four exports, so four completion lines; the lines must match exactly, including the trailing
  // space of the portrait line, whose count of 2 matches the two portrait rows.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Export Complete"), 4);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "video is portrait "), 2);
}

// Three inputs without a video track: sound only, a text file with a video extension, and a path
// that does not exist; each must fail on the export queue with no URL.
TEST_F(IMMediaToolTest, ExportFailsWithoutAVideoTrack) {
  Log::beginCapture();
  TestVideoClip::Options audioOnly;
  audioOnly.video = false;
  audioOnly.audio = true;
  const std::string sound = clip("sound.m4a", audioOnly);
  const std::string text = FileUtil::join(sandboxRoot, "notes.mp4");
  ASSERT_TRUE(FileUtil::writeFileAtomically(text, "not a video"));
  startExport(sound);
  startExport(text);
  startExport(FileUtil::join(sandboxRoot, "missing.mp4"));
  ASSERT_TRUE(waitForExports());
  for (const auto& result : results) {
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.url);
    EXPECT_TRUE(result.onExportQueue);
  }
  const auto lines = Log::captured();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Export Failed"), 3);
  // A failed export must leave no file at the fixed temporary name.
  EXPECT_FALSE(FileUtil::exists(NSTemporaryDirectory() + "export.mp4"));
}

// A stale file already sits at the export name, and two exports are started back to back; both
// must succeed and each must be moved to its own target.
TEST_F(IMMediaToolTest, ExportsReplaceAnOldFileAndQueueOneAfterAnother) {
  TestVideoClip::Options options;
  const std::string source = clip("source.mp4", options);
  ASSERT_TRUE(FileUtil::writeFileAtomically(NSTemporaryDirectory() + "export.mp4", "left over"));
  const std::string first = FileUtil::join(sandboxRoot, "first.mp4");
  const std::string second = FileUtil::join(sandboxRoot, "second.mp4");
  startExport(source, first);
  startExport(source, second);
  ASSERT_TRUE(waitForExports());
  ASSERT_TRUE(results[0].success);
  ASSERT_TRUE(results[1].success);
  EXPECT_EQ(results[0].movedTo, first);
  EXPECT_EQ(results[1].movedTo, second);
  for (const auto& path : {first, second}) {
    auto asset = AVURLAsset::URLAssetWithURL_options(NSURL::fileURLWithPath(path), nullptr);
    EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeVideo).size(), 1u) << path;
  }
  struct stat folder {};
  ASSERT_EQ(::stat(NSTemporaryDirectory().c_str(), &folder), 0);
  // Only the permission bits are compared: the temporary folder must be owner-only (0700).
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST(DispatchQueueTest, RunsBlocksInOrderOnOneWorkerThread) {
  std::vector<int> order;
  std::thread::id worker;
  bool sameThread = true;
  {
    DispatchQueue queue("test.serial");
    for (int i = 0; i < 50; ++i) {
      // Block 0 records the worker's thread id; each later block checks it runs on that same
      // thread and that isCurrent holds inside it.
      queue.async([&, i] {
        if (i == 0) worker = std::this_thread::get_id();
        sameThread = sameThread && std::this_thread::get_id() == worker && queue.isCurrent();
        order.push_back(i);
      });
    }
    // From the test thread, the queue must not report itself as current.
    EXPECT_FALSE(queue.isCurrent());
  }  // the destructor runs what is queued, then joins
  // order is read only after the destructor has joined the worker, so the test thread sees every
  // push without a lock.
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(sameThread);
  EXPECT_NE(worker, std::this_thread::get_id());
}

}  // namespace
