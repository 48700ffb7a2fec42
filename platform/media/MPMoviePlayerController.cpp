/*
 * Plays a content URL through a stream from NetworkMediaStream and mirrors its events as playback
 * and load states, posting each change as a notification on a later turn. Each public setter first
 * records a line in calls_. The stream opens lazily in prepareToPlay or play; closeStream keeps
 * its position in stoppedTime_, and the next openStream seeks there. The stream's frames become
 * the contents of the view's layer.
 */
#include "media/MPMoviePlayerController.h"

#include <cstdio>

#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "media/MediaBackend.h"
#include "media/NetworkMediaStream.h"
#include "uikit/UIView.h"

namespace {
std::string moviePlayerNumber(double value) { return NumberText::general(value); }
}  // namespace

MPMoviePlayerController::MPMoviePlayerController() : view_(std::make_shared<UIView>()) {
  view_->setBackgroundColor(UIColor::blackColor());
}

MPMoviePlayerController::~MPMoviePlayerController() { closeStream(); }

void MPMoviePlayerController::setContentURL(const std::shared_ptr<NSURL>& url) {
  // A null URL is recorded as "nil".
  calls_.add("contentURL " + (url ? url->absoluteString() : std::string("nil")));
  closeStream();
  view_->layer()->setContents(nullptr);  // not the last picture of the movie before
  contentURL_ = url;
  contentURLGiven_ = true;
  loadState_ = MPMovieLoadStateUnknown;
  duration_ = 0;
  stoppedTime_ = 0;
  rate_ = 0;
  // A notification is posted only when the state actually changes.
  setPlaybackState(MPMoviePlaybackStateStopped);
}

void MPMoviePlayerController::prepareToPlay() {
  calls_.add("prepareToPlay");
  if (contentURL_ && !stream_) openStream();
}

void MPMoviePlayerController::play() {
  calls_.add("play");
  if (!contentURL_) {
    // Given no URL (an address that is none): playing fails as for a stream
    // that cannot be played.
    if (contentURLGiven_) postLater(MPMoviePlayerPlaybackDidFinishNotification, MPMovieFinishReasonPlaybackError);
    return;
  }
  if (!stream_) openStream();
  rate_ = 1.0;
  stream_->playAtRate(rate_);
  setPlaybackState(MPMoviePlaybackStatePlaying);
}

void MPMoviePlayerController::pause() {
  calls_.add("pause");
  if (stream_) stream_->pause();
  rate_ = 0;
  // A stopped player stays stopped on pause; only a playing or paused one becomes paused.
  if (playbackState_ != MPMoviePlaybackStateStopped) setPlaybackState(MPMoviePlaybackStatePaused);
}

void MPMoviePlayerController::stop() {
  calls_.add("stop");
  closeStream();
  stoppedTime_ = 0;
  rate_ = 0;
  loadState_ = MPMovieLoadStateUnknown;
  setPlaybackState(MPMoviePlaybackStateStopped);
}

// Without a stream this is the kept position, or 0 after stop.
double MPMoviePlayerController::currentPlaybackTime() const { return stream_ ? stream_->position() : stoppedTime_; }

void MPMoviePlayerController::setCurrentPlaybackTime(double seconds) {
  calls_.add("currentPlaybackTime " + moviePlayerNumber(seconds));
  if (stream_) {
    stream_->seek(seconds);
  } else {
    // Kept and applied as a seek when the stream next opens, but only when above 0.
    stoppedTime_ = seconds;
  }
}

void MPMoviePlayerController::setCurrentPlaybackRate(double rate) {
  calls_.add("currentPlaybackRate " + moviePlayerNumber(rate));
  rate_ = rate;
  if (!stream_) return;
  // A rate of 0 pauses; a nonzero rate reaches the stream only while playing, otherwise it is just
  // stored in rate_, which play then sets to 1.0.
  if (rate == 0) {
    stream_->pause();
    if (playbackState_ == MPMoviePlaybackStatePlaying) setPlaybackState(MPMoviePlaybackStatePaused);
  } else if (playbackState_ == MPMoviePlaybackStatePlaying) {
    stream_->playAtRate(rate);
  }
}

void MPMoviePlayerController::setScalingMode(MPMovieScalingMode mode) {
  calls_.add("scalingMode " + std::to_string(mode));
  scalingMode_ = mode;
}

void MPMoviePlayerController::setControlStyle(MPMovieControlStyle style) {
  calls_.add("controlStyle " + std::to_string(style));
  controlStyle_ = style;
}

void MPMoviePlayerController::setFullscreen_animated(bool fullscreen, bool animated) {
  calls_.add(std::string("fullscreen ") + (fullscreen ? "1" : "0") + (animated ? " animated" : ""));
  fullscreen_ = fullscreen;
}

// ---------------------------------------------------------------- the engine

void MPMoviePlayerController::openStream() {
  // The event handler holds the controller weakly, so the stream never keeps it alive;
  // shared_from_this requires the controller to be owned by a shared_ptr.
  std::weak_ptr<MPMoviePlayerController> weak = std::static_pointer_cast<MPMoviePlayerController>(shared_from_this());
  stream_ = NetworkMediaStream::open(contentURL_->absoluteString(), [weak](const MediaEvent& event) {
    if (auto self = weak.lock()) self->handle(event);
  });
  if (!stream_) return;
  // The engine's pictures become the movie view's contents.
  std::weak_ptr<UIView> weakView = view_;
  stream_->setFrameSink([weak, weakView](MediaFrame frame) {
    auto self = weak.lock();
    auto view = weakView.lock();
    // Frames of zero or negative size are dropped.
    if (!self || !view || frame.width <= 0 || frame.height <= 0) return;
    auto layer = view->layer();
    // The gravity is read from the scaling mode on each frame, so a mode change shows on the next
    // picture: AspectFill gives resizeAspectFill, Fill gives resize, anything else resizeAspect.
    layer->setContentsGravity(self->scalingMode_ == MPMovieScalingModeAspectFill ? "resizeAspectFill"
                              : self->scalingMode_ == MPMovieScalingModeFill     ? "resize"
                                                                                 : "resizeAspect");
    layer->setContents(std::make_shared<UIImage>(frame.width, frame.height, std::move(frame.pixels)));
    view->setNeedsDisplay();
  });
  // Resumes where the last stream stopped, or where setCurrentPlaybackTime put it.
  if (stoppedTime_ > 0) stream_->seek(stoppedTime_);
}

void MPMoviePlayerController::closeStream(bool keepPicture) {
  if (!stream_) return;
  // stream_ is cleared before close, so a reentrant call made while closing finds no stream.
  auto stream = std::move(stream_);
  stream_ = nullptr;
  // Read before close, while the stream can still answer.
  stoppedTime_ = stream->position();
  stream->close();
  if (!keepPicture) view_->layer()->setContents(nullptr);  // no picture without a stream
}

void MPMoviePlayerController::handle(const MediaEvent& event) {
  switch (event.kind) {
    case MediaEventKind::Loading:
      setLoadState(MPMovieLoadStateUnknown);
      break;
    case MediaEventKind::Playable:
      // Adds Playable and clears only Stalled, so Playable|Stalled becomes Playable while
      // PlaythroughOK is kept.
      setLoadState((loadState_ & ~MPMovieLoadStateStalled) | MPMovieLoadStatePlayable);
      break;
    case MediaEventKind::Playthrough:
      setLoadState(MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK);
      break;
    case MediaEventKind::Stalled:
      // Keeps only the Playable bit and adds Stalled; PlaythroughOK is dropped.
      setLoadState((loadState_ & MPMovieLoadStatePlayable) | MPMovieLoadStateStalled);
      break;
    case MediaEventKind::Duration:
      duration_ = event.duration;
      postLater(MPMovieDurationAvailableNotification);
      break;
    case MediaEventKind::Ended:
    case MediaEventKind::Failed: {
      const bool failed = event.kind == MediaEventKind::Failed;
      // A movie played to its end keeps showing its last picture.
      closeStream(!failed);
      // A finished movie starts over from 0 next time; a failed one keeps the position closeStream
      // read.
      if (!failed) stoppedTime_ = 0;
      rate_ = 0;
      setPlaybackState(MPMoviePlaybackStateStopped);
      postLater(MPMoviePlayerPlaybackDidFinishNotification,
                failed ? MPMovieFinishReasonPlaybackError : MPMovieFinishReasonPlaybackEnded);
      break;
    }
  }
}

void MPMoviePlayerController::setPlaybackState(MPMoviePlaybackState state) {
  // Repeating the same state posts nothing.
  if (state == playbackState_) return;
  playbackState_ = state;
  postLater(MPMoviePlayerPlaybackStateDidChangeNotification);
}

void MPMoviePlayerController::setLoadState(unsigned state) {
  if (state == loadState_) return;
  loadState_ = state;
  postLater(MPMoviePlayerLoadStateDidChangeNotification);
}

void MPMoviePlayerController::postLater(const char* name, long reason) {
  std::weak_ptr<MPMoviePlayerController> weak = std::static_pointer_cast<MPMoviePlayerController>(shared_from_this());
  std::string notification = name;
  // The controller is held weakly, so nothing is posted once it is gone.
  RunLoop::main().post([weak, notification, reason] {
    auto self = weak.lock();
    if (!self) return;
    NSNotificationUserInfo info;
    // A negative reason means the notification carries no reason key.
    if (reason >= 0) info[MPMoviePlayerPlaybackDidFinishReasonUserInfoKey] = reason;
    NSNotificationCenter::defaultCenter().postNotificationName(notification, self, std::move(info));
  });
}
