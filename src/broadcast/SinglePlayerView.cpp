/*
 * Plays one clip in a popup: a title bar with a close button above a movie player that fills the
 * rest. It is made through initWithFrame, which calls build after construction because build needs
 * shared_from_this for the close target, the player's delegate and a weak callback. The clip is
 * read from title_ and playurl_ in layoutSubviews, and the URL is handed to the player only when
 * it has changed. The player calls back when its view leaves the window and on timeout; close
 * stops it and dismisses the popup from parentVC.
 */
#include "broadcast/SinglePlayerView.h"

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "framework/UIViewController+PopupViewController.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace {

constexpr double kSinglePlayerTitleHeight = 30;
constexpr double kSinglePlayerFadeSeconds = 0.3;

// The player's URL for the clip's text: only an http or https address plays.
std::shared_ptr<NSURL> singlePlayerClipURL(const std::string& text) {
  // An address written raw (a space, Chinese characters) is escaped as a browser would.
  auto url = NSURL::URLWithString_encodingInvalidCharacters(text, true);
  // Text with no scheme or no host, such as a relative path, gives no URL, so the player receives
  // nullptr.
  if (!url || !url->scheme() || !url->host()) return nullptr;
  const std::string& scheme = *url->scheme();
  return scheme == "http" || scheme == "https" ? url : nullptr;
}

}  // namespace

SinglePlayerView::SinglePlayerView() = default;

SinglePlayerView::SinglePlayerView(const CGRect& frame) : UIView(frame) {}

SinglePlayerView::~SinglePlayerView() {
  // Clears the delegate so the player no longer calls into this view once it is gone.
  if (moviePlayer_) moviePlayer_->setDelegate({});
}

std::shared_ptr<SinglePlayerView> SinglePlayerView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<SinglePlayerView>(frame);
  // build runs after make_shared because shared_from_this cannot be used inside the constructor.
  view->build();
  return view;
}

void SinglePlayerView::build() {
  auto self = std::static_pointer_cast<SinglePlayerView>(shared_from_this());
  const double width = frame().size.width;
  const double height = frame().size.height;

  // The title takes the width left of the square close button: a 300-point-wide view gives a 270 ×
  // 30 label.
  titleLabel_ = std::make_shared<UILabel>(CGRect{0, 0, width - kSinglePlayerTitleHeight, kSinglePlayerTitleHeight});
  titleLabel_->setBackgroundColor(UIColor_QELA::sliderGrayColor());
  titleLabel_->setTextColor(UIColor::whiteColor());
  titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  titleLabel_->setNumberOfLines(1);
  titleLabel_->setLineBreakMode(NSLineBreakByTruncatingTail);
  titleLabel_->setFont(UIFont::systemFontOfSize(18));
  titleLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
  addSubview(titleLabel_);

  closeBtn_ = std::make_shared<UIButton>(
      CGRect{width - kSinglePlayerTitleHeight, 0, kSinglePlayerTitleHeight, kSinglePlayerTitleHeight});
  closeBtn_->setImage_forState(
      FCUtil::scaleToSize_size(UIImage::imageNamed("close.png"), {kSinglePlayerTitleHeight, kSinglePlayerTitleHeight}),
      UIControlStateNormal);
  closeBtn_->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(40 / 255.0, 40 / 255.0, 40 / 255.0, 1));
  closeBtn_->addTarget_action_forControlEvents(self, &SinglePlayerView::close, UIControlEventTouchUpInside);
  addSubview(closeBtn_);

  moviePlayer_ =
      std::make_shared<DRQMoviePlayer>(CGRect{0, kSinglePlayerTitleHeight, width, height - kSinglePlayerTitleHeight});
  // The movie view starts invisible and fades in after the delay below.
  moviePlayer_->view()->setAlpha(0);
  moviePlayer_->setDelegate(self);

  auto controls =
      DRQMoviePlayerControls::initWithMoviePlayer_live_style(moviePlayer_, false, DRQMoviePlayerControlsStyleDefault);
  controls->setBarColor(UIColor::colorWithRed_green_blue_alpha(195 / 255.0, 29 / 255.0, 29 / 255.0, 0.5));
  controls->setTimeRemainingDecrements(true);
  moviePlayer_->setControls(controls);

  addSubview(moviePlayer_->view());

  std::weak_ptr<SinglePlayerView> weak = self;
  // After 0.3 s the player's frame is set and the movie view fades in over another 0.3 s; the weak
  // capture skips both if the view is already gone.
  RunLoop::main().dispatchAfter(kSinglePlayerFadeSeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->configureViewForOrientation(UIApplication::sharedApplication()->statusBarOrientation());
    auto movie = self->moviePlayer_->view();
    UIView::animateWithDuration_delay_options_animations_completion(
        kSinglePlayerFadeSeconds, 0, UIViewAnimationOptionCurveEaseInOut, [movie] { movie->setAlpha(1.0); }, nullptr);
  });
}

void SinglePlayerView::close() {
  // Holds a strong reference so the view stays alive while the dismissal removes it from its
  // parent.
  auto keep = shared_from_this();
  moviePlayer_->stop();
  if (auto parent = parentVC()) UIViewController_PopupViewController::my_dismissPopupView(parent);
}

void SinglePlayerView::stopplay() { moviePlayer_->stop(); }

void SinglePlayerView::configureViewForOrientation(long) {
  // Recomputed from the current size: a 300 × 200 view gives {0, 30, 300, 170}.
  defaultFrame_ = {0, kSinglePlayerTitleHeight, frame().size.width, frame().size.height - kSinglePlayerTitleHeight};
  if (!moviePlayer_->isFullscreen()) moviePlayer_->setFrame(defaultFrame_);
}

void SinglePlayerView::moviePlayerWillMoveFromWindow() {
  auto movie = moviePlayer_->view();
  // Puts the movie view back under this view when full screen moved it elsewhere.
  if (movie->superview().get() != this) addSubview(movie);
  moviePlayer_->setFrame(defaultFrame_);
}

void SinglePlayerView::movieTimedOut() { moviePlayer_->stop(); }

void SinglePlayerView::layoutSubviews() {
  titleLabel_->setText(title_);
  // A new layout pass (the movie view leaving for or coming back from full
  // screen) does not start the clip again: only a new clip URL is handed over.
  if (givenPlayurl_ == playurl_) return;
  // Recorded before the hand-over, so a URL that does not play is not handed over again on later
  // layouts either.
  givenPlayurl_ = playurl_;
  // Text that is not an http or https address hands nullptr to the player.
  moviePlayer_->setContentURL(singlePlayerClipURL(playurl_));
}
