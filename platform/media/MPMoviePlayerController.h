#pragma once

#include <memory>
#include <string>

#include "foundation/NSObject.h"
#include "media/CallRecord.h"

class MediaStream;
class NSURL;
class UIView;
struct MediaEvent;

enum MPMoviePlaybackState {
  MPMoviePlaybackStateStopped = 0,
  MPMoviePlaybackStatePlaying = 1,
  MPMoviePlaybackStatePaused = 2,
  MPMoviePlaybackStateInterrupted = 3,
  MPMoviePlaybackStateSeekingForward = 4,
  MPMoviePlaybackStateSeekingBackward = 5,
};

// Bits of the load state.
enum MPMovieLoadState : unsigned {
  MPMovieLoadStateUnknown = 0,
  MPMovieLoadStatePlayable = 1 << 0,
  MPMovieLoadStatePlaythroughOK = 1 << 1,
  MPMovieLoadStateStalled = 1 << 2,
};

enum MPMovieControlStyle {
  MPMovieControlStyleNone = 0,
  MPMovieControlStyleEmbedded = 1,
  MPMovieControlStyleFullscreen = 2,
  MPMovieControlStyleDefault = 3,
};

enum MPMovieScalingMode {
  MPMovieScalingModeNone = 0,
  MPMovieScalingModeAspectFit = 1,
  MPMovieScalingModeAspectFill = 2,
  MPMovieScalingModeFill = 3,
};

enum MPMovieFinishReason {
  MPMovieFinishReasonPlaybackEnded = 0,
  MPMovieFinishReasonPlaybackError = 1,
  MPMovieFinishReasonUserExited = 2,
};

// Notifications of the player (object: the player), posted on the run
// loop's turn after the change.
inline constexpr const char* MPMoviePlayerPlaybackStateDidChangeNotification =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline constexpr const char* MPMoviePlayerLoadStateDidChangeNotification =
    "MPMoviePlayerLoadStateDidChangeNotification";
inline constexpr const char* MPMovieDurationAvailableNotification = "MPMovieDurationAvailableNotification";
inline constexpr const char* MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
// User info of the finish notification: the reason (a long).
inline constexpr const char* MPMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
// Full-screen notifications (posted by whoever runs a full screen).
inline constexpr const char* MPMoviePlayerWillEnterFullscreenNotification =
    "MPMoviePlayerWillEnterFullscreenNotification";
inline constexpr const char* MPMoviePlayerDidEnterFullscreenNotification =
    "MPMoviePlayerDidEnterFullscreenNotification";
inline constexpr const char* MPMoviePlayerWillExitFullscreenNotification =
    "MPMoviePlayerWillExitFullscreenNotification";
inline constexpr const char* MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

// Stand-in for the movie player controller. It plays its content URL through
// the process's media engine (MediaBackend::shared()): play opens the stream
// when none is open, stop closes it. The movie view shows the stream's
// pictures; a movie played to its end keeps its last one until another URL. The engine's reports become the load
// state, the duration and the end of playing, each announced on the next
// turn of the run loop. What the player is asked is recorded in calls().
// Main thread only.
class MPMoviePlayerController : public NSObject {
 public:
  MPMoviePlayerController();
  ~MPMoviePlayerController() override;

  // The movie view (black), where the movie and the controls show.
  const std::shared_ptr<UIView>& view() const { return view_; }

  const std::shared_ptr<NSURL>& contentURL() const { return contentURL_; }
  // A new URL closes the stream of the old one; playing starts at play.
  // Playing after no URL was given fails (the finish notification with the
  // error reason).
  virtual void setContentURL(const std::shared_ptr<NSURL>& url);

  virtual void prepareToPlay();
  virtual void play();
  virtual void pause();
  // Ends playing and closes the stream; posts only the state change.
  virtual void stop();

  MPMoviePlaybackState playbackState() const { return playbackState_; }
  unsigned loadState() const { return loadState_; }
  // Seconds; 0 until the engine reports it (NaN when it reports none).
  double duration() const { return duration_; }
  double currentPlaybackTime() const;
  void setCurrentPlaybackTime(double seconds);
  double currentPlaybackRate() const { return rate_; }
  void setCurrentPlaybackRate(double rate);
  double initialPlaybackTime() const { return initialPlaybackTime_; }
  void setInitialPlaybackTime(double seconds) { initialPlaybackTime_ = seconds; }
  MPMovieScalingMode scalingMode() const { return scalingMode_; }
  void setScalingMode(MPMovieScalingMode mode);
  MPMovieControlStyle controlStyle() const { return controlStyle_; }
  void setControlStyle(MPMovieControlStyle style);

  // The platform's own full screen (recorded; nothing moves).
  virtual bool isFullscreen() const { return fullscreen_; }
  virtual void setFullscreen(bool fullscreen) { setFullscreen_animated(fullscreen, false); }
  virtual void setFullscreen_animated(bool fullscreen, bool animated);

  // --- For tests and a person ---
  // What the player was asked, in order ("contentURL URL", "play", ...).
  const std::vector<std::string>& calls() const { return calls_.calls(); }
  // The engine's stream of the current URL, or nullptr.
  const std::shared_ptr<MediaStream>& stream() const { return stream_; }

 private:
  void openStream();
  void closeStream(bool keepPicture = false);
  void handle(const MediaEvent& event);
  void setPlaybackState(MPMoviePlaybackState state);
  void setLoadState(unsigned state);
  void postLater(const char* name, long reason = -1);

  std::shared_ptr<UIView> view_;
  std::shared_ptr<NSURL> contentURL_;
  bool contentURLGiven_ = false;  // a content URL was set, perhaps none
  std::shared_ptr<MediaStream> stream_;
  MPMoviePlaybackState playbackState_ = MPMoviePlaybackStateStopped;
  unsigned loadState_ = MPMovieLoadStateUnknown;
  double duration_ = 0;
  double stoppedTime_ = 0;
  double rate_ = 0;
  double initialPlaybackTime_ = 0;
  MPMovieScalingMode scalingMode_ = MPMovieScalingModeAspectFit;
  MPMovieControlStyle controlStyle_ = MPMovieControlStyleDefault;
  bool fullscreen_ = false;
  CallRecord calls_;
};
