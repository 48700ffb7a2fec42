/*
 * Tests the movie and audio players over the scripted media backend. A test opens a player and
 * takes the stream it opened from the backend. It drives that stream with events such as
 * playthrough, stall, end, failure or a frame, then checks the player's state, its notifications
 * and the calls the stream recorded. Notifications are posted a run-loop turn later, so tests turn
 * the loop with runUntilIdle or advance before reading them. MovieNotificationJournal turns each
 * of the four player notifications into a short entry, and the last test adds the network state
 * through Reachability.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSError.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/UIView.h"
#include "media/AVPlayer.h"
#include "media/AVPlayerItem.h"
#include "media/MPMoviePlayerController.h"
#include "net/Reachability.h"
#include "media/ScriptedMediaBackend.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"

namespace {

// Records the player notifications as "name:detail" with the sender checked.
class MovieNotificationJournal {
 public:
  explicit MovieNotificationJournal(const std::shared_ptr<MPMoviePlayerController>& player) {
    for (const char* name :
         {MPMoviePlayerPlaybackStateDidChangeNotification, MPMoviePlayerLoadStateDidChangeNotification,
          MPMovieDurationAvailableNotification, MPMoviePlayerPlaybackDidFinishNotification}) {
      // Subscribes to each of the four notifications. The block holds a copy of the player pointer
      // only to compare senders.
      subscriptions_.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
          name, [this, player, name](const NSNotification& note) {
            std::string entry = name;
            // An entry is the name without its "MPMovie" prefix, so
            // MPMovieDurationAvailableNotification becomes DurationAvailableNotification.
            entry = entry.substr(std::string("MPMovie").size());
            // A note from another player still lands in entries, marked, so a comparison fails
            // instead of missing it.
            if (note.object() != player) entry += " from another sender";
            // The finish reason is added only when the note's user info carries it, as the finish
            // notification does in these tests.
            if (auto reason = note.userInfoInteger(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey)) {
              entry += " reason " + std::to_string(*reason);
            }
            entries.push_back(entry);
          }));
    }
  }
  std::vector<std::string> entries;

 private:
  // Keeping the subscriptions as a member ends them with the journal, whose this the blocks
  // capture.
  std::vector<Subscription> subscriptions_;
};

class MoviePlayerStandInTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    // The backend is shared, and newest gives the stream opened last.
    media = ScriptedMediaBackend::shared();
    player = std::make_shared<MPMoviePlayerController>();
  }
  std::shared_ptr<ScriptedMediaBackend> media;
  std::shared_ptr<MPMoviePlayerController> player;
};

TEST_F(MoviePlayerStandInTest, NotificationsComeATurnLaterAndCarryThePlayer) {
  MovieNotificationJournal journal(player);
  player->setContentURL(NSURL::URLWithString("http://tv.example/live.m3u8"));
  player->play();
  // The state changes at once; only its notification waits for the loop.
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying);
  EXPECT_TRUE(journal.entries.empty()) << "nothing is posted inline";
  loop().runUntilIdle();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"PlayerPlaybackStateDidChangeNotification"}));

  auto stream = media->newest();
  ASSERT_TRUE(stream);
  stream->playable();
  // A NaN duration, as for a live stream, still posts DurationAvailable, and the player's duration
  // stays NaN.
  stream->setDuration(std::nan(""));
  stream->playthrough();
  // Playable, playthrough and stall each post a load-state change. After the stall, the state is
  // Playable with Stalled and without PlaythroughOK.
  stream->stall();
  loop().runUntilIdle();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                 "PlayerPlaybackStateDidChangeNotification",
                                 "PlayerLoadStateDidChangeNotification",
                                 "DurationAvailableNotification",
                                 "PlayerLoadStateDidChangeNotification",
                                 "PlayerLoadStateDidChangeNotification",
                             }));
  EXPECT_EQ(player->loadState(), MPMovieLoadStatePlayable | MPMovieLoadStateStalled);
  EXPECT_TRUE(std::isnan(player->duration()));

  journal.entries.clear();
  player->stop();
  loop().runUntilIdle();
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"PlayerPlaybackStateDidChangeNotification"}))
      << "stop posts only the state change";
  EXPECT_FALSE(stream->isOpen());
  // The stream saw the open with its URL, a play at rate 1, and a close from stop.
  EXPECT_EQ(stream->calls(), (std::vector<std::string>{"open http://tv.example/live.m3u8", "play 1", "close"}));
}

TEST_F(MoviePlayerStandInTest, EndAndFailureFinishWithTheirReason) {
  struct Case {
    const char* name;
    bool fail;
    long reason;
  };
  // Each case has a fresh player and URL, so newest is that case's stream.
  for (const Case& c : {Case{"ended", false, MPMovieFinishReasonPlaybackEnded},
                        Case{"failed", true, MPMovieFinishReasonPlaybackError}}) {
    SCOPED_TRACE(c.name);
    auto moviePlayer = std::make_shared<MPMoviePlayerController>();
    MovieNotificationJournal journal(moviePlayer);
    moviePlayer->setContentURL(NSURL::URLWithString(std::string("http://tv.example/") + c.name));
    moviePlayer->play();
    loop().runUntilIdle();
    auto stream = media->newest();
    if (c.fail) {
      stream->fail("no such stream");
    } else {
      stream->end();
    }
    loop().runUntilIdle();
    EXPECT_EQ(moviePlayer->playbackState(), MPMoviePlaybackStateStopped);
    ASSERT_EQ(journal.entries.size(), 3u);
    // An end gives reason PlaybackEnded and a failure gives PlaybackError. Both stop the player
    // and close the stream.
    EXPECT_EQ(journal.entries.back(), "PlayerPlaybackDidFinishNotification reason " + std::to_string(c.reason));
    EXPECT_FALSE(stream->isOpen());
  }
}

// Worked through: the time starts at 10. Then 4 s at rate 1 gives 14, 2 s at rate 3 gives 20, 1 s
// at rate -3 gives 17, and 5 s paused leave 17.
TEST_F(MoviePlayerStandInTest, PositionRunsOnTheClockAtTheRate) {
  player->setContentURL(NSURL::fileURLWithPath("/tmp/clip.mp4"));
  player->setCurrentPlaybackTime(10);
  player->play();
  loop().advance(4);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 14);
  player->setCurrentPlaybackRate(3.0);
  loop().advance(2);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 20);
  player->setCurrentPlaybackRate(-3.0);
  loop().advance(1);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 17);
  player->pause();
  loop().advance(5);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 17);
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePaused);
  // The time set before play reaches the stream as a seek before the first play. Each rate change
  // is a play call at that rate.
  EXPECT_EQ(media->newest()->calls(),
            (std::vector<std::string>{"open file:///tmp/clip.mp4", "seek 10", "play 1", "play 3", "play -3", "pause"}));
}

// No URL plays nothing. Given none (an address that is none), playing
// fails as a stream that cannot be played does; a player never given one
// stays quiet.
TEST_F(MoviePlayerStandInTest, NoURLPlaysNothing) {
  MovieNotificationJournal journal(player);
  // A player never given a URL records the play but posts nothing.
  player->play();
  loop().runUntilIdle();
  EXPECT_TRUE(journal.entries.empty());
  // Setting nil counts as given a URL. Play then finishes with PlaybackError without opening any
  // stream.
  player->setContentURL(nullptr);
  player->play();
  loop().runUntilIdle();
  EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
  EXPECT_TRUE(media->streams().empty());
  EXPECT_EQ(player->calls(), (std::vector<std::string>{"play", "contentURL nil", "play"}));
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"PlayerPlaybackDidFinishNotification reason " +
                                                       std::to_string(MPMovieFinishReasonPlaybackError)}));
}

TEST_F(MoviePlayerStandInTest, RulesAndWorkerThreadsAnswerStreams) {
  // The rule picks URLs holding "live" and answers each such stream with a playthrough after 0.5 s
  // of loop time. So at 0.4 s nothing has arrived yet, and at 0.6 s it has.
  media->addRule([](const std::string& url) { return url.find("live") != std::string::npos; },
                 [](const std::shared_ptr<ScriptedMediaStream>& stream) {
                   stream->answerAfter(0.5, MediaEvent::of(MediaEventKind::Playthrough));
                 });
  player->setContentURL(NSURL::URLWithString("http://tv.example/live"));
  player->play();
  loop().advance(0.4);
  EXPECT_EQ(player->loadState(), MPMovieLoadStateUnknown);
  loop().advance(0.2);
  EXPECT_EQ(player->loadState(), MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK);

  auto other = std::make_shared<MPMoviePlayerController>();
  other->setContentURL(NSURL::URLWithString("http://tv.example/clip"));
  other->play();
  loop().advance(1);
  EXPECT_EQ(other->loadState(), MPMovieLoadStateUnknown) << "no rule answers this URL";
  auto stream = media->newest();
  // The duration is set from another thread, and waitFor polls until the player sees it.
  std::thread worker([stream] { stream->setDuration(95); });
  worker.join();
  EXPECT_TRUE(waitFor([&] { return other->duration() == 95; }));

  EXPECT_EQ(media->openStreams().size(), 2u);
  // Dropping the last reference to the player closes its stream, so the open count goes from 2 to
  // 1.
  other.reset();
  EXPECT_EQ(media->openStreams().size(), 1u) << "a player that goes closes its stream";
}

TEST_F(MoviePlayerStandInTest, ANewURLClosesTheOldStream) {
  player->setContentURL(NSURL::URLWithString("http://tv.example/one"));
  player->play();
  auto first = media->newest();
  player->setContentURL(NSURL::URLWithString("http://tv.example/two"));
  // A new URL closes the old stream at once, before any loop turn.
  EXPECT_FALSE(first->isOpen());
  first->playthrough();
  loop().runUntilIdle();
  EXPECT_EQ(player->loadState(), MPMovieLoadStateUnknown) << "a closed stream's answer is dropped";
  // Play after the change opens a stream for the second URL.
  player->play();
  EXPECT_EQ(media->newest()->url(), "http://tv.example/two");
}

// The movie view shows the stream's pictures. A movie played to its end
// keeps its last one (a stop after the end too); a failure, a stop while
// playing or another URL leaves the view black.
TEST_F(MoviePlayerStandInTest, TheLastPictureStaysAfterTheEndOnly) {
  struct Case {
    const char* name;
    std::function<void(MPMoviePlayerController&, ScriptedMediaStream&)> then;
    bool pictureStays;
  };
  const Case cases[] = {
      {"end", [](auto&, auto& stream) { stream.end(); }, true},
      {"end, then stop",
       [](auto& player, auto& stream) {
         stream.end();
         // Turning the loop lets the end be handled first, so the stop comes after the end and not
         // while playing.
         RunLoop::main().runUntilIdle();
         player.stop();
       },
       true},
      {"failure", [](auto&, auto& stream) { stream.fail("Not Found"); }, false},
      {"stop while playing", [](auto& player, auto&) { player.stop(); }, false},
      {"end, then another URL",
       [](auto& player, auto& stream) {
         stream.end();
         RunLoop::main().runUntilIdle();
         player.setContentURL(NSURL::URLWithString("http://tv.example/next"));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh player for each case, so no picture from an earlier case is counted.
    player = std::make_shared<MPMoviePlayerController>();
    player->setContentURL(NSURL::URLWithString("http://tv.example/clip.mp4"));
    player->play();
    auto stream = media->newest();
    stream->showFrame(0xFF8000);
    auto shown = player->view()->layer()->contents();
    ASSERT_TRUE(shown);
    // The mask drops the top byte of the pixel, so only its low 24 bits are compared.
    EXPECT_EQ(shown->pixelAt(0, 0) & 0xFFFFFFu, 0xFF8000u);
    c.then(*player, *stream);
    loop().runUntilIdle();
    // Non-null layer contents mean the last picture still shows; null means the view is black.
    EXPECT_EQ(player->view()->layer()->contents() != nullptr, c.pictureStays);
  }
}

}  // namespace

namespace {

// The players reach the network as a phone's do: without one a stream from
// the network fails at once (nothing is opened on the engine), one playing
// fails when the network goes, and a file plays whatever the network.
TEST_F(MoviePlayerStandInTest, WithoutANetworkStreamsFromItFailAndFilesPlay) {
  struct Case {
    const char* name;
    std::string url;
    bool openBeforeGoingOffline;
    bool fails;
  };
  const Case cases[] = {
      {"from the network, offline", "http://tv.example/live.m3u8", false, true},
      {"from the network, the network goes", "https://tv.example/live.m3u8", true, true},
      {"a file, offline", "file:///tmp/clip.mp4", false, false},
      {"a file, the network goes", "file:///tmp/clip.mp4", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts online, and the loop turn delivers that change before the player is made.
    Reachability::setNetworkStatus(ReachableViaWiFi);
    loop().runUntilIdle();
    auto moviePlayer = std::make_shared<MPMoviePlayerController>();
    MovieNotificationJournal journal(moviePlayer);
    moviePlayer->setContentURL(NSURL::URLWithString(c.url));
    // Stream counts are compared with the number open before play, not with zero.
    const std::size_t opened = media->openStreams().size();
    // Cases that open nothing go offline before play; the others go offline once playing.
    if (!c.openBeforeGoingOffline) Reachability::setNetworkStatus(NotReachable);
    moviePlayer->play();
    loop().runUntilIdle();
    if (c.openBeforeGoingOffline) {
      ASSERT_EQ(media->openStreams().size(), opened + 1);
      // The stream becomes ready and playing before the network goes.
      media->newest()->playthrough();
      loop().runUntilIdle();
      EXPECT_EQ(moviePlayer->playbackState(), MPMoviePlaybackStatePlaying);
      Reachability::setNetworkStatus(NotReachable);
      loop().runUntilIdle();
    }
    const std::string finished =
        "PlayerPlaybackDidFinishNotification reason " + std::to_string(MPMovieFinishReasonPlaybackError);
    const bool finishedWithError =
        std::find(journal.entries.begin(), journal.entries.end(), finished) != journal.entries.end();
    EXPECT_EQ(finishedWithError, c.fails);
    EXPECT_EQ(moviePlayer->playbackState(), c.fails ? MPMoviePlaybackStateStopped : MPMoviePlaybackStatePlaying);
    // A failing case ends with no stream of its own left open, while a file keeps its one stream.
    EXPECT_EQ(media->openStreams().size(), c.fails ? opened : opened + 1) << "the engine's stream is closed";
  }

  // The radio's player item says why.
  Reachability::setNetworkStatus(NotReachable);
  // The AVPlayer path with no network: its item's status becomes Failed, with the offline message.
  auto item = AVPlayerItem::playerItemWithURL(NSURL::URLWithString("http://radio.example/fm.mp3"));
  auto radio = std::make_shared<AVPlayer>();
  radio->replaceCurrentItemWithPlayerItem(item);
  radio->play();
  loop().runUntilIdle();
  EXPECT_EQ(item->status(), AVPlayerItemStatusFailed);
  ASSERT_TRUE(item->error());
  EXPECT_EQ(item->error()->localizedDescription(), "The Internet connection appears to be offline.");
}

}  // namespace
