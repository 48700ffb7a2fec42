/*
 * Lays controls over a movie player: two fading bars with time labels, a seek slider, play,
 * full-screen, scale and seek buttons, an AirPlay route view, a spinner and a failure label. The
 * factory sets defaults, builds the views for the style and subscribes to its own player's
 * playback, finish, URL, duration and load-state notifications, which drive the spinner state, the
 * labels and the bars; a one-second timer refreshes the position while playing. Bars hide after
 * fadeDelay_ through a run-loop request tagged with this, which touches on the controls cancel and
 * restart.
 */
#include "broadcast/DRQMoviePlayerControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "broadcast/DRQAirplayView.h"
#include "broadcast/DRQButton.h"
#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControlsBar.h"
#include "broadcast/DRQMoviePlayerDelegate.h"
#include "broadcast/UIDevice+PXSystemVersion.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UISlider.h"
#include "uikit/UIWindow.h"

namespace {

constexpr double kControlsFadeSeconds = 0.3;
// Time between rebuilding the views for a new style and refreshing and showing them.
constexpr double kStyleChangeDelay = 0.2;
// What the controls say when the stream could not be played.
constexpr const char* kPlaybackFailedText = "播放失败";

// Shared by every controls view: the main screen's width at the last creation.
double& controlsScreenWidth() {
  // Written by each factory call and read by layoutSubviews, so every controls view lays out
  // against the screen width at the most recent creation: a frame wider than it gets the wider
  // margins.
  static double width = 0;
  return width;
}

std::shared_ptr<UILabel> makeControlsTimeLabel(NSTextAlignment alignment) {
  auto label = std::make_shared<UILabel>();
  label->setBackgroundColor(UIColor::clearColor());
  label->setFont(UIFont::systemFontOfSize(12));
  label->setTextColor(UIColor::lightTextColor());
  label->setTextAlignment(alignment);
  label->setText("0:00");
  auto layer = label->layer();
  layer->setShadowColor(UIColor::blackColor());
  layer->setShadowRadius(1.0);
  layer->setShadowOffset({1, 1});
  layer->setShadowOpacity(0.8);
  return label;
}

}  // namespace

DRQMoviePlayerControls::DRQMoviePlayerControls() = default;

DRQMoviePlayerControls::~DRQMoviePlayerControls() {
  // The subscriptions, the pending hide request tagged with this and the timer are ended first;
  // then the buttons and the AirPlay view drop these controls as delegate.
  observers_.clear();
  RunLoop::main().cancelPerformRequests(this);
  if (durationTimer_) durationTimer_->invalidate();
  nilDelegates();
}

// setup and addNotifications call shared_from_this, so they run here only after make_shared has
// given the object an owner; the plain constructor builds no views and subscribes to nothing.
std::shared_ptr<DRQMoviePlayerControls> DRQMoviePlayerControls::initWithMoviePlayer_live_style(
    const std::shared_ptr<DRQMoviePlayer>& moviePlayer, bool live, int style) {
  auto controls = std::make_shared<DRQMoviePlayerControls>();
  controls->setBackgroundColor(UIColor::clearColor());
  controlsScreenWidth() = UIScreen::mainScreen()->bounds().size.width;
  controls->moviePlayer_ = moviePlayer;
  controls->style_ = style;
  controls->showing_ = false;
  // Bars hide 5 seconds after they are shown or last touched, and the seek buttons use 3 times
  // normal speed.
  controls->fadeDelay_ = 5.0;
  controls->timeRemainingDecrements_ = false;
  controls->barColor_ = UIColor::colorWithWhite_alpha(0, 0.5);
  controls->barHeight_ = UIDevice_PXSystemVersion::iOSVersion() >= 7.0f ? 40.0 : 30.0;
  controls->seekRate_ = 3.0f;
  controls->state_ = DRQMoviePlayerControlsStateIdle;
  controls->isLive_ = live;
  // The player is set before setup, whose layout choice and play-button state read it, and before
  // addNotifications, which subscribes to nothing without a player.
  controls->setup();
  controls->addNotifications();
  // The spinner is added last, so it sits above the bars; with hidesWhenStopped it shows only
  // while animating.
  controls->activityIndicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
  controls->activityIndicator_->setAlpha(1.0);
  controls->activityIndicator_->setHidesWhenStopped(true);
  controls->addSubview(controls->activityIndicator_);
  return controls;
}

// Fullscreen style always takes the top-bar layout; Default follows the player's full-screen state
// at the time of the call, and any other style, or Default without a player, takes the embedded
// layout.
bool DRQMoviePlayerControls::usesFullscreenLayout() const {
  if (style_ == DRQMoviePlayerControlsStyleFullscreen) return true;
  if (style_ != DRQMoviePlayerControlsStyleDefault) return false;
  auto player = moviePlayer();
  return player && player->isFullscreen();
}

// ---------------------------------------------------------------- views

std::shared_ptr<DRQButton> DRQMoviePlayerControls::makeButton(
    void (DRQMoviePlayerControls::*action)(const std::shared_ptr<NSObject>&)) {
  // Each button reports touch down, up outside and cancel to these controls as its delegate, which
  // stop and restart the hide countdown; touch up inside calls the given action.
  auto self = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  auto button = std::make_shared<DRQButton>();
  button->setDelegate(self);
  button->addTarget_action_forControlEvents(self, action, UIControlEventTouchUpInside);
  return button;
}

void DRQMoviePlayerControls::setup() {
  // With style None nothing is built, and layoutSubviews and touchesEnded return early for None.
  if (style_ == DRQMoviePlayerControlsStyleNone) return;
  auto self = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());

  topBar_ = std::make_shared<DRQMoviePlayerControlsBar>();
  topBar_->setColor(barColor_);
  topBar_->setAlpha(0);
  addSubview(topBar_);
  bottomBar_ = std::make_shared<DRQMoviePlayerControlsBar>();
  bottomBar_->setColor(barColor_);
  bottomBar_->setAlpha(0);
  addSubview(bottomBar_);

  durationSlider_ = std::make_shared<UISlider>();
  durationSlider_->setValue(0);
  durationSlider_->setContinuous(true);
  // Touch down pauses, each move updates only the labels, and release seeks and plays; all three
  // handlers return at once on a live stream.
  durationSlider_->addTarget_action_forControlEvents(self, &DRQMoviePlayerControls::durationSliderValueChanged,
                                                     UIControlEventValueChanged);
  durationSlider_->addTarget_action_forControlEvents(self, &DRQMoviePlayerControls::durationSliderTouchBegan,
                                                     UIControlEventTouchDown);
  durationSlider_->addTarget_action_forControlEvents(self, &DRQMoviePlayerControls::durationSliderTouchEnded,
                                                     UIControlEventTouchUpInside | UIControlEventTouchUpOutside);

  timeElapsedLabel_ = makeControlsTimeLabel(NSTextAlignmentRight);
  timeRemainingLabel_ = makeControlsTimeLabel(NSTextAlignmentLeft);

  // The full-screen layout puts the slider and times in the top bar with a done button and a scale
  // toggle, and seek buttons beside play in the bottom bar; the embedded layout keeps everything
  // in the bottom bar. The scale and seek buttons are made only here.
  if (usesFullscreenLayout()) {
    topBar_->addSubview(durationSlider_);
    topBar_->addSubview(timeElapsedLabel_);
    topBar_->addSubview(timeRemainingLabel_);

    fullscreenButton_ = makeButton(&DRQMoviePlayerControls::fullscreenPressed);
    fullscreenButton_->setTitle_forState("完成", UIControlStateNormal);
    fullscreenButton_->titleLabel()->setShadowColor(UIColor::blackColor());
    fullscreenButton_->titleLabel()->setShadowOffset({1, 1});
    fullscreenButton_->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    topBar_->addSubview(fullscreenButton_);

    scaleButton_ = makeButton(&DRQMoviePlayerControls::scalePressed);
    scaleButton_->setImage_forState(UIImage::imageNamed("movieFullscreen.png"), UIControlStateNormal);
    scaleButton_->setImage_forState(UIImage::imageNamed("movieEndFullscreen.png"), UIControlStateSelected);
    topBar_->addSubview(scaleButton_);

    seekForwardButton_ = makeButton(&DRQMoviePlayerControls::seekForwardPressed);
    seekForwardButton_->setImage_forState(UIImage::imageNamed("movieForward.png"), UIControlStateNormal);
    seekForwardButton_->setImage_forState(UIImage::imageNamed("movieForwardSelected.png"), UIControlStateSelected);
    bottomBar_->addSubview(seekForwardButton_);

    seekBackwardButton_ = makeButton(&DRQMoviePlayerControls::seekBackwardPressed);
    seekBackwardButton_->setImage_forState(UIImage::imageNamed("movieBackward.png"), UIControlStateNormal);
    seekBackwardButton_->setImage_forState(UIImage::imageNamed("movieBackwardSelected.png"), UIControlStateSelected);
    bottomBar_->addSubview(seekBackwardButton_);
  } else {
    bottomBar_->addSubview(durationSlider_);
    bottomBar_->addSubview(timeElapsedLabel_);
    bottomBar_->addSubview(timeRemainingLabel_);

    fullscreenButton_ = makeButton(&DRQMoviePlayerControls::fullscreenPressed);
    fullscreenButton_->setImage_forState(UIImage::imageNamed("movieFullscreen.png"), UIControlStateNormal);
    bottomBar_->addSubview(fullscreenButton_);
  }

  playPauseButton_ = makeButton(&DRQMoviePlayerControls::playPausePressed);
  playPauseButton_->setImage_forState(UIImage::imageNamed("moviePause.png"), UIControlStateNormal);
  playPauseButton_->setImage_forState(UIImage::imageNamed("moviePlay.png"), UIControlStateSelected);
  auto player = moviePlayer();
  // The selected image is the play icon, so the button is selected whenever there is no player or
  // it is not playing.
  playPauseButton_->setSelected(!player || player->playbackState() != MPMoviePlaybackStatePlaying);
  bottomBar_->addSubview(playPauseButton_);

  airplayView_ = std::make_shared<DRQAirplayView>();
  airplayView_->setDelegate(self);
  bottomBar_->addSubview(airplayView_);
}

// Only the bars leave the view; the spinner and failure label stay, and the old buttons stop
// calling back once their delegate is dropped.
void DRQMoviePlayerControls::resetViews() {
  stopDurationTimer();
  nilDelegates();
  if (topBar_) topBar_->removeFromSuperview();
  if (bottomBar_) bottomBar_->removeFromSuperview();
}

void DRQMoviePlayerControls::nilDelegates() {
  if (airplayView_) airplayView_->setDelegate({});
  for (auto* button :
       {&playPauseButton_, &fullscreenButton_, &seekForwardButton_, &seekBackwardButton_, &scaleButton_}) {
    if (*button) (*button)->setDelegate({});
  }
}

void DRQMoviePlayerControls::setBarColor(std::shared_ptr<UIColor> color) {
  // The same pointer or an equal colour returns early, so the bars are recoloured only on a real
  // change; a null colour is passed on as is.
  if (color == barColor_ || (color && barColor_ && color->isEqual(*barColor_))) return;
  barColor_ = std::move(color);
  if (topBar_) topBar_->setColor(barColor_);
  if (bottomBar_) bottomBar_->setColor(barColor_);
}

// The change waits for the bars to fade out: old bars are removed, new views built for the style,
// and after kStyleChangeDelay the slider range, labels and timer are refreshed and the bars shown
// again.
void DRQMoviePlayerControls::setStyle(int style) {
  if (style == style_) return;
  const bool wasDefault = style_ == DRQMoviePlayerControlsStyleDefault;
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  hideControls([weak, style, wasDefault] {
    auto self = weak.lock();
    if (!self) return;
    self->resetViews();
    self->style_ = style;
    self->setup();
    if (style == DRQMoviePlayerControlsStyleNone) {
      // A controls view that was Default returns to Default after the rebuild made with the
      // explicit style, so usesFullscreenLayout and fullscreenPressed keep following the player's
      // full-screen state.
      if (wasDefault) self->style_ = DRQMoviePlayerControlsStyleDefault;
      return;
    }
    RunLoop::main().dispatchAfter(kStyleChangeDelay, [weak, wasDefault] {
      auto self = weak.lock();
      if (!self) return;
      self->setDurationSliderMaxMinValues();
      self->monitorMoviePlayback();
      self->startDurationTimer();
      self->showControls([weak, wasDefault] {
        auto self = weak.lock();
        if (self && wasDefault) self->style_ = DRQMoviePlayerControlsStyleDefault;
      });
    });
  });
}

void DRQMoviePlayerControls::layoutSubviews() {
  UIView::layoutSubviews();
  if (style_ == DRQMoviePlayerControlsStyleNone) return;
  const double W = frame().size.width;
  const double H = frame().size.height;
  const double b = barHeight_;
  // Wider than the recorded screen width means wider spacing: on a 320-point screen a 480-wide
  // frame gets 20-point edges and 15-point gaps, a 320-wide one 10 and 5.
  const bool wide = W > controlsScreenWidth();
  const double edge = wide ? 20 : 10;
  const double gap = wide ? 15 : 5;
  const double seekGap = wide ? 15 : 10;
  auto right = [](const std::shared_ptr<UIView>& view) { return view->frame().origin.x + view->frame().size.width; };

  // The bottom bar always fills the last barHeight_ points; the top bar is placed only in the
  // full-screen layout.
  bottomBar_->setFrame({0, H - b, W, b});
  const double bottomWidth = bottomBar_->frame().size.width;
  if (usesFullscreenLayout()) {
    topBar_->setFrame({0, 0, W, b});
    const double topWidth = topBar_->frame().size.width;
    // Play is centred in the bottom bar, e.g. at x 231 in a 480-wide bar, and the seek buttons sit
    // seekGap either side of it.
    playPauseButton_->setFrame({bottomWidth / 2 - 9, b / 2 - 11, 18, 22});
    fullscreenButton_->setFrame({edge, 0, 34, b});
    airplayView_->setFrame({bottomWidth - edge - 30, b / 2 - 11, 30, 22});
    timeElapsedLabel_->setFrame({right(fullscreenButton_) + gap, 0, 40, b});
    if (scaleButton_) {
      scaleButton_->setFrame({topWidth - edge - 28, b / 2 - 14, 28, 28});
      timeRemainingLabel_->setFrame({scaleButton_->frame().origin.x - gap - 40, 0, 40, b});
    }
    if (seekForwardButton_) seekForwardButton_->setFrame({right(playPauseButton_) + seekGap, b / 2 - 9, 36, 20});
    if (seekBackwardButton_) {
      seekBackwardButton_->setFrame({playPauseButton_->frame().origin.x - seekGap - 36, b / 2 - 9, 36, 20});
    }
  } else {
    playPauseButton_->setFrame({edge, b / 2 - 11, 18, 22});
    // The embedded layout runs leftward from the right edge: full-screen button, AirPlay view,
    // remaining label, each gap apart; play and the elapsed label run rightward from the left
    // edge.
    fullscreenButton_->setFrame({bottomWidth - edge - 28, b / 2 - 14, 28, 28});
    airplayView_->setFrame({fullscreenButton_->frame().origin.x - gap - 30, b / 2 - 11, 30, 22});
    timeElapsedLabel_->setFrame({right(playPauseButton_) + gap, 0, 40, b});
    timeRemainingLabel_->setFrame({airplayView_->frame().origin.x - gap - 40, 0, 40, b});
  }
  // The slider fills the space between the labels with 5 points each side, e.g. an elapsed label
  // ending at 73 and a remaining label starting at 400 give x 78 and width 317; its 34-point
  // height is centred on the bar.
  const double sliderX = right(timeElapsedLabel_) + 5;
  durationSlider_->setFrame({sliderX, b / 2 - 17, (timeRemainingLabel_->frame().origin.x - 5) - sliderX, 34});
  activityIndicator_->setFrame({W / 2 - 20, H / 2 - 20, 40, 40});
  if (failureLabel_) failureLabel_->setFrame({0, H / 2 - 12, W, 24});
}

// ---------------------------------------------------------------- showing and hiding

void DRQMoviePlayerControls::scheduleAutomaticHiding() {
  // The request is tagged with this, so cancelAutomaticHiding and the destructor remove it; it
  // holds the controls weakly, so one that outlives them does nothing.
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  RunLoop::main().performAfter(
      fadeDelay_,
      [weak] {
        if (auto self = weak.lock()) self->hideControls(nullptr);
      },
      this);
}

void DRQMoviePlayerControls::cancelAutomaticHiding() { RunLoop::main().cancelPerformRequests(this); }

void DRQMoviePlayerControls::showControls(std::function<void()> completion) {
  // Already showing: the completion runs at once and the countdown is left as it is.
  if (showing_) {
    if (completion) completion();
    return;
  }
  // A pending hide is cancelled so it cannot fire during the fade; a new countdown starts once the
  // fade completes.
  cancelAutomaticHiding();
  const bool fullscreenLayout = usesFullscreenLayout();
  // The top bar is redrawn and faded in only in the full-screen layout; in the embedded layout it
  // stays transparent.
  if (fullscreenLayout && topBar_) topBar_->setNeedsDisplay();
  if (bottomBar_) bottomBar_->setNeedsDisplay();
  auto top = fullscreenLayout ? topBar_ : nullptr;
  auto bottom = bottomBar_;
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  UIView::animateWithDuration_delay_options_animations_completion(
      kControlsFadeSeconds, 0, UIViewAnimationOptionCurveEaseInOut,
      [top, bottom] {
        if (top) top->setAlpha(1.0);
        if (bottom) bottom->setAlpha(1.0);
      },
      [weak, completion](bool) {
        auto self = weak.lock();
        if (!self) return;
        // showing_ turns true only when the fade ends, and the completion runs before the
        // countdown starts.
        self->showing_ = true;
        if (completion) completion();
        self->scheduleAutomaticHiding();
      });
}

void DRQMoviePlayerControls::hideControls(std::function<void()> completion) {
  // Hiding never starts a countdown; the bars come back only through a tap, a load state allowing
  // playthrough, a file starting to play or a style change.
  if (!showing_) {
    if (completion) completion();
    return;
  }
  cancelAutomaticHiding();
  auto top = usesFullscreenLayout() ? topBar_ : nullptr;
  auto bottom = bottomBar_;
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  UIView::animateWithDuration_delay_options_animations_completion(
      kControlsFadeSeconds, 0, UIViewAnimationOptionCurveEaseInOut,
      [top, bottom] {
        if (top) top->setAlpha(0.0);
        if (bottom) bottom->setAlpha(0.0);
      },
      [weak, completion](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->showing_ = false;
        if (completion) completion();
      });
}

void DRQMoviePlayerControls::showLoadingIndicators() { activityIndicator_->startAnimating(); }

void DRQMoviePlayerControls::hideLoadingIndicators() { activityIndicator_->stopAnimating(); }

void DRQMoviePlayerControls::setState(int state) {
  // Idle leaves the spinner as it is; movieFinished stops it itself for a failed stream.
  if (state == state_) return;
  state_ = state;
  if (state == DRQMoviePlayerControlsStateLoading) showLoadingIndicators();
  if (state == DRQMoviePlayerControlsStateReady) hideLoadingIndicators();
}

// ---------------------------------------------------------------- playback timer

void DRQMoviePlayerControls::startDurationTimer() {
  // Only the latest timer is kept, so an earlier one is stopped first.
  stopDurationTimer();
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  // Repeats every second on the default run-loop mode; its block holds the controls weakly.
  durationTimer_ = NSTimer::scheduledTimer(
      1.0, true,
      [weak](NSTimer&) {
        if (auto self = weak.lock()) self->monitorMoviePlayback();
      },
      RunLoopMode::Default);
}

void DRQMoviePlayerControls::stopDurationTimer() {
  if (durationTimer_) durationTimer_->invalidate();
}

void DRQMoviePlayerControls::monitorMoviePlayback() {
  // Returns with no player or no slider; otherwise runs each second from the timer and again on
  // finish.
  auto player = moviePlayer();
  if (!player || !durationSlider_) return;
  // Times are floored to whole seconds, so 83.7 s shows as 1:23 and the slider moves in one-second
  // steps.
  const double current = std::floor(player->currentPlaybackTime());
  const double total = std::floor(player->duration());
  setTimeLabelValues_totalTime(current, total);
  // The timer is stopped while the slider is held, so this does not move the thumb under the
  // finger.
  durationSlider_->setValue(current);
}

void DRQMoviePlayerControls::setDurationSliderMaxMinValues() {
  auto player = moviePlayer();
  if (!player || !durationSlider_) return;
  durationSlider_->setMinimumValue(0);
  durationSlider_->setMaximumValue(static_cast<float>(player->duration()));
}

void DRQMoviePlayerControls::setTimeLabelValues_totalTime(double current, double total) {
  if (!timeElapsedLabel_ || !timeRemainingLabel_) return;
  // A time the player does not know (NaN, a live stream's infinity) or one
  // below zero reads as 0, and the remaining time never goes below 0.
  auto seconds = [](double value) { return std::isfinite(value) && value > 0 ? std::floor(value) : 0.0; };
  const double c = seconds(current);
  const double T = seconds(total);
  char text[64];
  // Minutes, then seconds in two digits: 125 s gives 2:05.
  std::snprintf(text, sizeof text, "%.0f:%02.0f", std::floor(c / 60), std::fmod(c, 60));
  timeElapsedLabel_->setText(text);
  // Decrementing mode shows the remaining time with a minus sign (total 300, elapsed 125 gives
  // -2:55); otherwise the total shows, 5:00.
  if (timeRemainingDecrements_) {
    const double remaining = std::max(0.0, T - c);
    std::snprintf(text, sizeof text, "-%.0f:%02.0f", std::floor(remaining / 60), std::fmod(remaining, 60));
  } else {
    std::snprintf(text, sizeof text, "%.0f:%02.0f", std::floor(T / 60), std::floor(std::fmod(T, 60)));
  }
  timeRemainingLabel_->setText(text);
}

// ---------------------------------------------------------------- notifications

void DRQMoviePlayerControls::addNotifications() {
  // Every subscription is kept in observers_, which the destructor clears; each handler reaches
  // the controls through a weak pointer.
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  auto& center = NSNotificationCenter::defaultCenter();
  auto observe = [&](const char* name, const NSObject* sender,
                     void (DRQMoviePlayerControls::*handler)(const NSNotification&)) {
    observers_.push_back(center.addObserverForName(name, sender, [weak, handler](const NSNotification& note) {
      if (auto self = weak.lock()) ((*self).*handler)(note);
    }));
  };
  // Only this controls view's own player: another player's notifications
  // (a popup clip beside the TV page) leave these controls alone.
  const NSObject* player = moviePlayer().get();
  if (!player) return;
  observe(MPMoviePlayerPlaybackStateDidChangeNotification, player,
          &DRQMoviePlayerControls::moviePlaybackStateDidChange);
  observe(MPMoviePlayerPlaybackDidFinishNotification, player, &DRQMoviePlayerControls::movieFinished);
  observe(DRQMoviePlayerContentURLDidChangeNotification, player, &DRQMoviePlayerControls::movieContentURLDidChange);
  observe(MPMovieDurationAvailableNotification, player, &DRQMoviePlayerControls::movieDurationAvailable);
  observe(MPMoviePlayerLoadStateDidChangeNotification, player, &DRQMoviePlayerControls::movieLoadStateDidChange);
}

namespace {

// True only when the content URL's scheme is exactly file; no player, URL or scheme counts as not
// a file.
bool controlsURLIsFile(const std::shared_ptr<DRQMoviePlayer>& player) {
  auto url = player ? player->contentURL() : nullptr;
  return url && url->scheme() && *url->scheme() == "file";
}

}  // namespace

void DRQMoviePlayerControls::moviePlaybackStateDidChange(const NSNotification&) {
  auto player = moviePlayer();
  if (!player) return;
  switch (player->playbackState()) {
    case MPMoviePlaybackStateStopped:
    case MPMoviePlaybackStatePaused:
      setState(DRQMoviePlayerControlsStateIdle);
      if (playPauseButton_) playPauseButton_->setSelected(true);
      stopDurationTimer();
      break;
    case MPMoviePlaybackStatePlaying:
      if (failureLabel_) failureLabel_->setHidden(true);
      if (playPauseButton_) playPauseButton_->setSelected(false);
      // A start offset on the player is applied at the first play and then cleared, so it applies
      // only once.
      if (player->initialPlaybackTime() > 0) {
        player->setCurrentPlaybackTime(player->initialPlaybackTime());
        player->setInitialPlaybackTime(0);
      }
      startDurationTimer();
      // A local file is ready as soon as it plays, so its slider range is set and the bars shown
      // here; other URLs wait for the load state.
      if (controlsURLIsFile(player)) {
        setDurationSliderMaxMinValues();
        showControls(nullptr);
      }
      break;
    case MPMoviePlaybackStateInterrupted:
    case MPMoviePlaybackStateSeekingForward:
    case MPMoviePlaybackStateSeekingBackward:
      setState(DRQMoviePlayerControlsStateLoading);
      break;
  }
}

void DRQMoviePlayerControls::movieFinished(const NSNotification& notification) {
  // The delegate may stop or release the player: keep the controls meanwhile.
  auto self = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  auto player = moviePlayer();
  // A stream that failed is not loading any more: the spinner stops and the
  // controls say so, until another URL is given.
  if (notification.userInfoInteger(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey) ==
      MPMovieFinishReasonPlaybackError) {
    // Only the error reason stops the spinner and shows the failure text.
    hideLoadingIndicators();
    if (!failureLabel_) {
      // Made at the first failure, under the indicator.
      failureLabel_ = std::make_shared<UILabel>();
      failureLabel_->setBackgroundColor(UIColor::clearColor());
      failureLabel_->setTextColor(UIColor::whiteColor());
      failureLabel_->setFont(UIFont::systemFontOfSize(15));
      failureLabel_->setTextAlignment(NSTextAlignmentCenter);
      failureLabel_->setText(kPlaybackFailedText);
      failureLabel_->setUserInteractionEnabled(false);
      addSubview(failureLabel_);
      if (activityIndicator_) bringSubviewToFront(activityIndicator_);
      setNeedsLayout();
    }
    failureLabel_->setHidden(false);
  }
  // What follows runs for every finish reason: play icon back, timer stopped, position set to 0
  // and the labels refreshed from it, bars hidden, state Idle.
  if (playPauseButton_) playPauseButton_->setSelected(true);
  if (durationTimer_) durationTimer_->invalidate();
  if (player) player->setCurrentPlaybackTime(0);
  monitorMoviePlayback();
  hideControls(nullptr);
  setState(DRQMoviePlayerControlsStateIdle);
  if (!player) return;
  // The delegate hears movieTimedOut for every finish, whatever its reason.
  if (auto delegate = player->delegate()) delegate->movieTimedOut();
}

void DRQMoviePlayerControls::movieContentURLDidChange(const NSNotification&) {
  if (failureLabel_) failureLabel_->setHidden(true);
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  // Each URL change raises urlChanges_ and notes loadStateChanges_, and the fade's completion
  // compares both: change 4 taken at load count 7 sets a state only if no change 5 and no eighth
  // load state came meanwhile.
  const unsigned long urlChange = ++urlChanges_;
  const unsigned long loadStates = loadStateChanges_;
  hideControls([weak, urlChange, loadStates] {
    auto self = weak.lock();
    if (!self) return;
    // Once a newer URL came, or the player told how this one loads while the
    // bars faded (a quick stream is ready within the fade), that state holds:
    // the spinner does not come back over a stream that already plays.
    if (urlChange != self->urlChanges_ || loadStates != self->loadStateChanges_) return;
    // A file URL goes straight to Ready; any other URL starts the spinner as Loading.
    self->setState(controlsURLIsFile(self->moviePlayer()) ? DRQMoviePlayerControlsStateReady
                                                          : DRQMoviePlayerControlsStateLoading);
  });
}

void DRQMoviePlayerControls::movieDurationAvailable(const NSNotification&) { setDurationSliderMaxMinValues(); }

void DRQMoviePlayerControls::movieLoadStateDidChange(const NSNotification&) {
  auto player = moviePlayer();
  if (!player) return;
  // Counted first, so a URL change still waiting on its fade sees that a load state has come.
  ++loadStateChanges_;
  // Playthrough-OK shows the bars and stops the spinner; any other load state counts as loading.
  if (player->loadState() & MPMovieLoadStatePlaythroughOK) {
    showControls(nullptr);
    setState(DRQMoviePlayerControlsStateReady);
  } else {
    setState(DRQMoviePlayerControlsStateLoading);
  }
}

// ---------------------------------------------------------------- slider and buttons

void DRQMoviePlayerControls::durationSliderTouchBegan(const std::shared_ptr<NSObject>&) {
  if (isLive_) return;
  // Holding the slider keeps the bars up and pauses playback and the timer until release.
  cancelAutomaticHiding();
  if (auto player = moviePlayer()) player->pause();
  stopDurationTimer();
}

void DRQMoviePlayerControls::durationSliderValueChanged(const std::shared_ptr<NSObject>&) {
  if (isLive_ || !durationSlider_) return;
  auto player = moviePlayer();
  // While dragging only the labels follow the thumb; the player is not sought until release.
  setTimeLabelValues_totalTime(std::floor(durationSlider_->value()), std::floor(player ? player->duration() : 0));
}

void DRQMoviePlayerControls::durationSliderTouchEnded(const std::shared_ptr<NSObject>&) {
  if (isLive_ || !durationSlider_) return;
  if (auto player = moviePlayer()) {
    // Seeks to the whole second under the thumb and always plays, since touch down paused it; the
    // countdown restarts after.
    player->setCurrentPlaybackTime(std::floor(durationSlider_->value()));
    player->play();
  }
  scheduleAutomaticHiding();
}

void DRQMoviePlayerControls::playPausePressed(const std::shared_ptr<NSObject>&) {
  if (auto player = moviePlayer()) {
    if (player->playbackState() == MPMoviePlaybackStatePlaying) {
      player->pause();
    } else {
      player->play();
    }
  }
  scheduleAutomaticHiding();
}

void DRQMoviePlayerControls::fullscreenPressed(const std::shared_ptr<NSObject>&) {
  // The press may rebuild the bars holding this button: keep the controls for the handler.
  auto self = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  auto player = moviePlayer();
  if (!player) return;
  // A Default controls view rebuilds for the other layout first, judged by the player's state
  // before the toggle below; other styles keep their layout.
  if (style_ == DRQMoviePlayerControlsStyleDefault) {
    setStyle(player->isFullscreen() ? DRQMoviePlayerControlsStyleEmbedded : DRQMoviePlayerControlsStyleFullscreen);
  }
  if (player->currentPlaybackRate() != 1.0) player->setCurrentPlaybackRate(1.0);
  player->setFullscreen_animated(!player->isFullscreen(), true);
  scheduleAutomaticHiding();
}

void DRQMoviePlayerControls::scalePressed(const std::shared_ptr<NSObject>&) {
  if (!scaleButton_) return;
  scaleButton_->setSelected(!scaleButton_->isSelected());
  if (auto player = moviePlayer()) {
    player->setScalingMode(scaleButton_->isSelected() ? MPMovieScalingModeAspectFill : MPMovieScalingModeAspectFit);
  }
}

// A selected button means seeking its way: pressing it again returns to rate 1 and restarts the
// countdown, while pressing it unselected sets seekRate_ or its negative and deselects the
// opposite button, leaving the bars up while seeking.
void DRQMoviePlayerControls::seekPressed(const std::shared_ptr<DRQButton>& button,
                                         const std::shared_ptr<DRQButton>& other, float rate) {
  if (isLive_ || !button) return;
  if (auto player = moviePlayer()) player->setCurrentPlaybackRate(button->isSelected() ? 1.0 : rate);
  button->setSelected(!button->isSelected());
  if (other) other->setSelected(false);
  if (!button->isSelected()) scheduleAutomaticHiding();
}

void DRQMoviePlayerControls::seekForwardPressed(const std::shared_ptr<NSObject>&) {
  seekPressed(seekForwardButton_, seekBackwardButton_, seekRate_);
}

void DRQMoviePlayerControls::seekBackwardPressed(const std::shared_ptr<NSObject>&) {
  seekPressed(seekBackwardButton_, seekForwardButton_, -seekRate_);
}

// ---------------------------------------------------------------- touches on the controls

void DRQMoviePlayerControls::buttonTouchedDown(const std::shared_ptr<DRQButton>&) { cancelAutomaticHiding(); }
// A touch going down on a button stops the hide countdown; one ending outside or cancelled
// restarts it.
void DRQMoviePlayerControls::buttonTouchedUpOutside(const std::shared_ptr<DRQButton>&) { scheduleAutomaticHiding(); }
void DRQMoviePlayerControls::buttonTouchCancelled(const std::shared_ptr<DRQButton>&) { scheduleAutomaticHiding(); }

void DRQMoviePlayerControls::touchesBegan_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {}

void DRQMoviePlayerControls::touchesEnded_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
  // Only taps that reach the controls view itself, not its buttons, toggle the bars.
  if (style_ == DRQMoviePlayerControlsStyleNone) return;
  if (showing_) {
    hideControls(nullptr);
  } else {
    showControls(nullptr);
  }
}

// ---------------------------------------------------------------- the AirPlay route picker

void DRQMoviePlayerControls::airplayButtonTouchedDown() { cancelAutomaticHiding(); }
// Like the buttons, the AirPlay view stops the countdown on touch down and restarts it when the
// touch ends outside or fails.
void DRQMoviePlayerControls::airplayButtonTouchedUpOutside() { scheduleAutomaticHiding(); }
void DRQMoviePlayerControls::airplayButtonTouchFailed() { scheduleAutomaticHiding(); }

// A tap inside opens the route picker, so hiding stays off until the picker is seen to close, by a
// different test on tablet and phone.
void DRQMoviePlayerControls::airplayButtonTouchedUpInside() {
  cancelAutomaticHiding();
  auto window = UIApplication::sharedApplication()->delegateWindowOrFirst();
  if (!window) return;
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad) {
    // The tablet's picker is a popover layer on the window: it has closed
    // when the window's layer is back to the sublayers it has now.
    windowSubviews_ = window->layer()->sublayers().size();
    // The window is held weakly, and the observer fires on each change of the window layer's
    // sublayers.
    watchedWindow_ = window;
    sublayersObserver_ = window->layer()->addSublayersObserver([weak] {
      auto self = weak.lock();
      auto window = self ? self->watchedWindow_.lock() : nullptr;
      if (window) {
        self->observeValueForKeyPath_ofObject_change_context("layer.sublayers", window, window->layer()->sublayers(),
                                                             nullptr);
      }
    });
  } else {
    // The phone's picker is a sheet in a window of its own that becomes key.
    keyWindowObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(UIWindowDidBecomeKeyNotification,
                                                                                  [weak](const NSNotification& note) {
                                                                                    if (auto self = weak.lock())
                                                                                      self->windowDidBecomeKey(note);
                                                                                  });
  }
}

void DRQMoviePlayerControls::observeValueForKeyPath_ofObject_change_context(
    const std::string& keyPath, const std::shared_ptr<UIWindow>& window, const std::vector<std::shared_ptr<CALayer>>&,
    void*) {
  if (keyPath != "layer.sublayers" || !window) return;
  // A count other than the one saved means the picker is still open, e.g. 3 saved, 4 while open,
  // back to 3 on close.
  if (window->layer()->sublayers().size() != windowSubviews_) return;
  // The observer ends at the first close, so later sublayer changes do not restart the countdown.
  sublayersObserver_.cancel();
  watchedWindow_.reset();
  scheduleAutomaticHiding();
}

void DRQMoviePlayerControls::windowDidBecomeKey(const NSNotification& notification) {
  // Only a key window showing a visible sheet counts as the picker; then the become-key
  // subscription in keyWindowObserver_ is replaced by one for resign-key.
  if (!isAirplayShowingInView(notification.objectAs<UIView>())) return;
  std::weak_ptr<DRQMoviePlayerControls> weak = std::static_pointer_cast<DRQMoviePlayerControls>(shared_from_this());
  keyWindowObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(UIWindowDidResignKeyNotification,
                                                                                [weak](const NSNotification& note) {
                                                                                  if (auto self = weak.lock())
                                                                                    self->windowDidResignKey(note);
                                                                                });
}

void DRQMoviePlayerControls::windowDidResignKey(const NSNotification& notification) {
  // The picker's window giving up key status means it closed: the observer ends and the countdown
  // restarts.
  if (!isAirplayShowingInView(notification.objectAs<UIView>())) return;
  keyWindowObserver_.cancel();
  scheduleAutomaticHiding();
}

bool DRQMoviePlayerControls::isAirplayShowingInView(const std::shared_ptr<UIView>& view) {
  if (!view) return false;
  // A sheet shows as a subview of the view it is shown in.
  for (const auto& sheet : UIActionSheet::visibleSheets()) {
    // Walks up from each visible sheet's host view, so a sheet shown in any view under the given
    // one counts.
    for (auto shown = sheet->shownInView(); shown; shown = shown->superview()) {
      if (shown == view) return true;
    }
  }
  return false;
}
