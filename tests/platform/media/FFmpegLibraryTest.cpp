/*
 * Tests the loader that opens the FFmpeg libraries at run time. One load resolves every function
 * and is kept. A failed load names the missing library or function and is kept too. While FFmpeg
 * is missing, only sound and video stills fail. Tests swap the file names with
 * setLibraryNamesForTesting; an empty list puts the default names back. TearDown does that, so a
 * missing library never carries into the next test.
 */
#include "media/FFmpegLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "media/AVAudioPlayer.h"
#include "media/AVError.h"
#include "media/VideoStill.h"
#include "support/TestVideoClip.h"
#include "support/OrbentaTest.h"

namespace {

class FFmpegLibraryTest : public OrbentaTest {
 protected:
  void TearDown() override {
    FFmpegLibrary::setLibraryNamesForTesting({});
    OrbentaTest::TearDown();
  }
};

TEST_F(FFmpegLibraryTest, LoadsEveryFunctionOnFirstUse) {
  std::string error;
  const FFmpegLibrary* library = FFmpegLibrary::load(&error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_NE(library->avformat_open_input, nullptr);
  EXPECT_NE(library->sws_scale, nullptr);
  EXPECT_EQ(FFmpegLibrary::load(), library) << "loaded once, kept";
  // Each default name must hold ".so.", so it is a soname with its major version, such as
  // libavutil.so.57, not a bare .so name.
  for (const auto& name : FFmpegLibrary::defaultLibraryNames()) {
    EXPECT_NE(name.find(".so."), std::string::npos) << name << ": a soname with its major version";
  }
}

// In the first case libavutil.so.57 opens but the second file does not, so the error names the
// second file. In the second case libm.so.6 opens but lacks avformat_alloc_context, so the error
// names that function.
TEST_F(FFmpegLibraryTest, AMissingLibraryOrFunctionIsNamedInTheError) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    const char* mentioned;
  } cases[] = {
      {"library missing",
       {"libavutil.so.57", "libavformat-absent.so.1"},
       "libavformat-absent.so.1 could not be loaded"},
      {"function missing", {"libm.so.6"}, "function avformat_alloc_context was not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FFmpegLibrary::setLibraryNamesForTesting(c.files);
    std::string error;
    EXPECT_EQ(FFmpegLibrary::load(&error), nullptr);
    EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
    // A second load gives null and the same text, so a failure is kept and not tried again.
    std::string again;
    EXPECT_EQ(FFmpegLibrary::load(&again), nullptr);
    EXPECT_EQ(again, error) << "the answer is kept";
  }
}

// Without FFmpeg, sound and video stills fail with a clear error; everything
// else runs, and both work once the library is there again.
TEST_F(FFmpegLibraryTest, WithoutFFmpegOnlySoundAndStillsFail) {
  const std::string dir = Sandbox::temporaryDirectory();
  const std::string clip = FileUtil::join(dir, "clip.mp4");
  ASSERT_TRUE(TestVideoClip::write(clip, 0));
  const std::string sound = FileUtil::join(dir, "sound.mp4");
  ASSERT_TRUE(TestVideoClip::write(sound, 0));

  FFmpegLibrary::setLibraryNamesForTesting({"libavformat-absent.so.1"});
  // The two failing calls log a single line, which names the missing file.
  Log::beginCapture();
  EXPECT_FALSE(VideoStill::frameAtTime(clip, 0).has_value());
  EXPECT_FALSE(VideoStill::rotationOfVideo(clip).has_value());
  const auto lines = Log::endCapture();
  ASSERT_EQ(lines.size(), 1u) << "logged once";
  EXPECT_NE(lines[0].find("Video stills are not available"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("libavformat-absent.so.1"), std::string::npos) << lines[0];

  std::shared_ptr<NSError> error;
  EXPECT_EQ(AVAudioPlayer::playerWithContentsOfURL_error(NSURL::fileURLWithPath(sound), &error), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
  EXPECT_NE(error->localizedDescription().find("libavformat-absent.so.1"), std::string::npos)
      << error->localizedDescription();

  // Clearing the names lets the next load succeed, unlike the kept failure in the test above. The
  // still then has the clip's width of 64 pixels.
  FFmpegLibrary::setLibraryNamesForTesting({});
  const auto still = VideoStill::frameAtTime(clip, 0);
  ASSERT_TRUE(still.has_value());
  EXPECT_EQ(still->width, 64);
  EXPECT_EQ(VideoStill::rotationOfVideo(clip), 0);
}

}  // namespace
