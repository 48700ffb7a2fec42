/*
 * Tests the terminal console's `media` and `rotate` commands against movie players and the shared
 * application made inside each test. The media tests open players directly, then list and drive
 * them only through `console.execute`, whose return value is the text the console says. They check
 * that an answer goes only to the newest stream still open, and that web streams can be set to
 * load by themselves. SetUp and TearDown call `UITestDriver::resetAll` around the base fixture's
 * own setup and teardown, so no test starts from another's driver state.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/NSURL.h"
#include "media/MPMoviePlayerController.h"
#include "media/ScriptedMediaBackend.h"
#include "program/TerminalConsole.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIApplication.h"

namespace {

class TerminalConsoleMediaTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
  }
  void TearDown() override {
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }
  std::istringstream in;
  std::ostringstream out;
  // `in` and `out` are declared before `console`, so they are constructed first and the console is
  // bound to streams that already exist; reordering these members would hand it unconstructed
  // streams.
  TerminalConsole console{in, out};
};

// Covers listing, which numbers the open streams oldest first with their URL, state, position and
// a log of the calls made on them, and answering, which changes only the newer player.
TEST_F(TerminalConsoleMediaTest, MediaListsAndAnswersTheNewestOpenStream) {
  EXPECT_EQ(console.execute("media"), "no media stream is open\n");
  EXPECT_EQ(console.execute("media ready"), "no media stream is open\n");
  auto older = std::make_shared<MPMoviePlayerController>();
  older->setContentURL(NSURL::URLWithString("http://tv.example/one.m3u8"));
  older->play();
  auto newer = std::make_shared<MPMoviePlayerController>();
  newer->setContentURL(NSURL::URLWithString("http://tv.example/two.m3u8"));
  newer->play();
  EXPECT_EQ(console.execute("media"),
            "1. http://tv.example/one.m3u8 (playing, at 0.0 s): open http://tv.example/one.m3u8; play 1;\n"
            "2. http://tv.example/two.m3u8 (playing, at 0.0 s): open http://tv.example/two.m3u8; play 1;\n");

  struct Case {
    const char* command;
    std::string said;
    unsigned loadState;
  };
  // The rows build on one another, so each expected load state is what the command leaves on top
  // of the rows before it. The last two rows are refused: `media duration` without a number and
  // the unknown `rewind` print usage, and the state stays Playable|Stalled from the `stall` row.
  const Case cases[] = {
      {"media ready", "", MPMovieLoadStatePlayable},
      {"media playthrough", "", MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK},
      {"media stall", "", MPMovieLoadStatePlayable | MPMovieLoadStateStalled},
      {"media duration", "media duration SECONDS\n", MPMovieLoadStatePlayable | MPMovieLoadStateStalled},
      {"media rewind", "media [ready|playthrough|stall|fail|end|duration N]\n",
       MPMovieLoadStatePlayable | MPMovieLoadStateStalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(console.execute(c.command), c.said);
    loop().runUntilIdle();
    EXPECT_EQ(newer->loadState(), c.loadState);
    // The older player stays Unknown through every row, which shows that answers reach only the
    // newest open stream.
    EXPECT_EQ(older->loadState(), MPMovieLoadStateUnknown);
  }
  EXPECT_EQ(console.execute("media duration 95"), "");
  loop().runUntilIdle();
  EXPECT_EQ(newer->duration(), 95);
  EXPECT_EQ(console.execute("media end"), "");
  loop().runUntilIdle();
  EXPECT_EQ(newer->playbackState(), MPMoviePlaybackStateStopped);
  // `media end` stopped the newer player, so it no longer counts as open and `fail` goes to the
  // older one.
  EXPECT_EQ(console.execute("media fail"), "") << "the newest open stream is now the older one";
  loop().runUntilIdle();
  EXPECT_EQ(older->playbackState(), MPMoviePlaybackStateStopped);
  // With both players stopped, none is open and the listing reports so.
  EXPECT_EQ(console.execute("media"), "no media stream is open\n");
}

// After `playWebStreamsByThemselves`, an http(s) stream reaches Playable|PlaythroughOK on its own
// half a second after `play`. Advancing 0.49 s and then 0.02 s (0.51 s in all) brackets that
// moment, and the file URL stays Unknown throughout.
TEST_F(TerminalConsoleMediaTest, WebStreamsLeftAlonePlayHalfASecondAfterOpening) {
  TerminalConsole::playWebStreamsByThemselves();
  auto web = std::make_shared<MPMoviePlayerController>();
  web->setContentURL(NSURL::URLWithString("https://tv.example/live.m3u8"));
  web->play();
  auto file = std::make_shared<MPMoviePlayerController>();
  file->setContentURL(NSURL::fileURLWithPath("/tmp/clip.mp4"));
  file->play();
  loop().advance(0.49);
  EXPECT_EQ(web->loadState(), MPMovieLoadStateUnknown);
  loop().advance(0.02);
  EXPECT_EQ(web->loadState(), MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK);
  EXPECT_EQ(file->loadState(), MPMovieLoadStateUnknown);
}

// `rotate` takes only 1 to 4, and 3 gives LandscapeRight. A missing, out-of-range (0 or 5) or
// non-numeric argument prints usage and leaves the orientation 3 set.
TEST_F(TerminalConsoleMediaTest, RotateTurnsTheStatusBar) {
  auto application = UIApplication::sharedApplication();
  EXPECT_EQ(console.execute("rotate 3"), "");
  EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
  for (const char* bad : {"rotate", "rotate 0", "rotate 5", "rotate left"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(console.execute(bad), "rotate 1|2|3|4\n");
  }
  EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
}

}  // namespace
