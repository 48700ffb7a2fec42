#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "broadcast/DRQAirplayViewDelegate.h"
#include "broadcast/DRQButtonDelegate.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/Subscription.h"
#include "uikit/UIView.h"

class DRQAirplayView;
class DRQButton;
class DRQMoviePlayer;
class DRQMoviePlayerControlsBar;
class NSTimer;
class CALayer;
class UIActivityIndicatorView;
class UIColor;
class UILabel;
class UISlider;
class UIWindow;

// Styles of the movie controls.
enum DRQMoviePlayerControlsStyle {
  DRQMoviePlayerControlsStyleEmbedded = 0,
  DRQMoviePlayerControlsStyleFullscreen = 1,
  DRQMoviePlayerControlsStyleDefault = 2,  // follows the player's full-screen state
  DRQMoviePlayerControlsStyleNone = 3,
};

// Loading states of the movie controls.
enum DRQMoviePlayerControlsState {
  DRQMoviePlayerControlsStateIdle = 0,
  DRQMoviePlayerControlsStateLoading = 1,
  DRQMoviePlayerControlsStateReady = 2,
};

// The controls laid over the movie: two translucent bars holding the
// position slider, the elapsed and remaining time, play/pause, full screen,
// in the full-screen layout scale and the two seek buttons, the AirPlay
// route button, and a loading indicator in the middle.
class DRQMoviePlayerControls : public UIView, public DRQAirplayViewDelegate, public DRQButtonDelegate {
 public:
  DRQMoviePlayerControls();
  ~DRQMoviePlayerControls() override;

  // Controls for the player (held weakly) in a style; live controls keep the
  // slider and the seek buttons inert.
  static std::shared_ptr<DRQMoviePlayerControls> initWithMoviePlayer_live_style(
      const std::shared_ptr<DRQMoviePlayer>& moviePlayer, bool live, int style);

  std::shared_ptr<DRQMoviePlayer> moviePlayer() const { return moviePlayer_.lock(); }
  int style() const { return style_; }
  // Rebuilds the views for another style (the same style does nothing); a
  // default-style view goes back to reporting style 2 once rebuilt.
  void setStyle(int style);
  int state() const { return state_; }
  void setState(int state);
  const std::shared_ptr<UIColor>& barColor() const { return barColor_; }
  void setBarColor(std::shared_ptr<UIColor> color);
  double barHeight() const { return barHeight_; }
  void setBarHeight(double height) { barHeight_ = height; }
  double fadeDelay() const { return fadeDelay_; }
  void setFadeDelay(double seconds) { fadeDelay_ = seconds; }
  float seekRate() const { return seekRate_; }
  void setSeekRate(float rate) { seekRate_ = rate; }
  bool timeRemainingDecrements() const { return timeRemainingDecrements_; }
  void setTimeRemainingDecrements(bool decrements) { timeRemainingDecrements_ = decrements; }
  bool isShowing() const { return showing_; }
  void setShowing(bool showing) { showing_ = showing; }
  bool isLive() const { return isLive_; }
  void setIsLive(bool live) { isLive_ = live; }
  unsigned long windowSubviews() const { return windowSubviews_; }

  const std::shared_ptr<NSTimer>& durationTimer() const { return durationTimer_; }
  const std::shared_ptr<UIActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  // The line that says the stream could not be played (hidden until it fails).
  const std::shared_ptr<UILabel>& failureLabel() const { return failureLabel_; }
  const std::shared_ptr<DRQMoviePlayerControlsBar>& topBar() const { return topBar_; }
  const std::shared_ptr<DRQMoviePlayerControlsBar>& bottomBar() const { return bottomBar_; }
  const std::shared_ptr<UISlider>& durationSlider() const { return durationSlider_; }
  const std::shared_ptr<UILabel>& timeElapsedLabel() const { return timeElapsedLabel_; }
  const std::shared_ptr<UILabel>& timeRemainingLabel() const { return timeRemainingLabel_; }
  const std::shared_ptr<DRQButton>& playPauseButton() const { return playPauseButton_; }
  const std::shared_ptr<DRQButton>& fullscreenButton() const { return fullscreenButton_; }
  const std::shared_ptr<DRQButton>& scaleButton() const { return scaleButton_; }
  const std::shared_ptr<DRQButton>& seekForwardButton() const { return seekForwardButton_; }
  const std::shared_ptr<DRQButton>& seekBackwardButton() const { return seekBackwardButton_; }
  const std::shared_ptr<DRQAirplayView>& airplayView() const { return airplayView_; }

  // Builds the views of the current style (none in style 3).
  void setup();
  // Stops the playback timer, clears the buttons' delegates and removes both bars.
  void resetViews();
  void nilDelegates();
  void layoutSubviews() override;

  // --- Showing and hiding the bars (0.3 s fades) ---
  void showControls(std::function<void()> completion);
  void hideControls(std::function<void()> completion);
  void showLoadingIndicators();
  void hideLoadingIndicators();

  // --- Playback timer and time labels ---
  void startDurationTimer();
  void stopDurationTimer();
  void monitorMoviePlayback();
  void setDurationSliderMaxMinValues();
  void setTimeLabelValues_totalTime(double current, double total);

  // --- Handlers of the slider and buttons ---
  void durationSliderTouchBegan(const std::shared_ptr<NSObject>& slider);
  void durationSliderValueChanged(const std::shared_ptr<NSObject>& slider);
  void durationSliderTouchEnded(const std::shared_ptr<NSObject>& slider);
  void playPausePressed(const std::shared_ptr<NSObject>& button);
  void fullscreenPressed(const std::shared_ptr<NSObject>& button);
  void scalePressed(const std::shared_ptr<NSObject>& button);
  void seekForwardPressed(const std::shared_ptr<NSObject>& button);
  void seekBackwardPressed(const std::shared_ptr<NSObject>& button);

  // --- Player notifications ---
  void addNotifications();
  void moviePlaybackStateDidChange(const NSNotification& notification);
  void movieFinished(const NSNotification& notification);
  void movieContentURLDidChange(const NSNotification& notification);
  void movieDurationAvailable(const NSNotification& notification);
  void movieLoadStateDidChange(const NSNotification& notification);

  // DRQButtonDelegate:
  void buttonTouchedDown(const std::shared_ptr<DRQButton>& button) override;
  void buttonTouchedUpOutside(const std::shared_ptr<DRQButton>& button) override;
  void buttonTouchCancelled(const std::shared_ptr<DRQButton>& button) override;
  // DRQAirplayViewDelegate:
  void airplayButtonTouchedDown() override;
  void airplayButtonTouchedUpInside() override;
  void airplayButtonTouchedUpOutside() override;
  void airplayButtonTouchFailed() override;

  // --- The AirPlay route picker (the bars stay while it is open) ---
  // The tablet's picker: the window's layer changed its sublayers (the
  // change: the new sublayers; no context is used).
  void observeValueForKeyPath_ofObject_change_context(const std::string& keyPath,
                                                      const std::shared_ptr<UIWindow>& window,
                                                      const std::vector<std::shared_ptr<CALayer>>& change,
                                                      void* context);
  // The phone's picker: its window became key, then resigned.
  void windowDidBecomeKey(const NSNotification& notification);
  void windowDidResignKey(const NSNotification& notification);
  // Whether an action sheet shows in the view or in a view below it.
  static bool isAirplayShowingInView(const std::shared_ptr<UIView>& view);

  // Touches on the controls view itself (not passed on).
  void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

 private:
  // Whether the full-screen layout is in use (style 1, or 2 in full screen).
  bool usesFullscreenLayout() const;
  std::shared_ptr<DRQButton> makeButton(void (DRQMoviePlayerControls::*action)(const std::shared_ptr<NSObject>&));
  void scheduleAutomaticHiding();
  // A seek button: toggles between the rate and normal speed.
  void seekPressed(const std::shared_ptr<DRQButton>& button, const std::shared_ptr<DRQButton>& other, float rate);
  void cancelAutomaticHiding();

  std::weak_ptr<DRQMoviePlayer> moviePlayer_;
  int style_ = DRQMoviePlayerControlsStyleDefault;
  int state_ = DRQMoviePlayerControlsStateIdle;
  // Counts of content URL changes and of load-state notifications, so that
  // the end of the bars' fade after a URL change knows whether it is stale.
  unsigned long urlChanges_ = 0;
  unsigned long loadStateChanges_ = 0;
  std::shared_ptr<UIColor> barColor_;
  double barHeight_ = 40.0;
  double fadeDelay_ = 5.0;
  float seekRate_ = 3.0f;
  bool timeRemainingDecrements_ = false;
  bool showing_ = false;
  bool isLive_ = false;
  unsigned long windowSubviews_ = 0;

  std::shared_ptr<NSTimer> durationTimer_;
  std::shared_ptr<UIActivityIndicatorView> activityIndicator_;
  std::shared_ptr<UILabel> failureLabel_;
  std::shared_ptr<DRQMoviePlayerControlsBar> topBar_;
  std::shared_ptr<DRQMoviePlayerControlsBar> bottomBar_;
  std::shared_ptr<UISlider> durationSlider_;
  std::shared_ptr<UILabel> timeElapsedLabel_;
  std::shared_ptr<UILabel> timeRemainingLabel_;
  std::shared_ptr<DRQButton> playPauseButton_;
  std::shared_ptr<DRQButton> fullscreenButton_;
  std::shared_ptr<DRQButton> scaleButton_;
  std::shared_ptr<DRQButton> seekForwardButton_;
  std::shared_ptr<DRQButton> seekBackwardButton_;
  std::shared_ptr<DRQAirplayView> airplayView_;
  std::vector<Subscription> observers_;
  // While the route picker is open: the phone's key-window observation, or
  // the tablet's watch on the window's sublayers. Both end with the controls.
  Subscription keyWindowObserver_;
  Subscription sublayersObserver_;
  std::weak_ptr<UIWindow> watchedWindow_;
};
