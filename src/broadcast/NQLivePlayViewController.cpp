/*
 * Plays a live stream in a 16:9 player across the top of the page, with the channel grid below it.
 * The grid reports a choice through play(url), which stores it in playurl_, stops the player and
 * loads the new stream. viewWillAppear loads the stored stream again and viewWillDisappear stops
 * it, so the choice survives leaving and returning. The closure given to the player recomputes
 * defaultFrame_ through configureViewForOrientation, and moviePlayerWillMoveFromWindow puts the
 * movie view back at that frame.
 */
#include "broadcast/NQLivePlayViewController.h"

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/LiveMoviePlayer.h"
#include "broadcast/NQLiveGridListViewController.h"
#include "foundation/NSURL.h"
#include "portal/FCUtil.h"
#include "uikit/UIApplication.h"

NQLivePlayViewController::~NQLivePlayViewController() {
  // The delegate is cleared before stopping so the player no longer calls back into this page
  // while it is being destroyed.
  if (moviePlayer_) {
    moviePlayer_->setDelegate({});
    moviePlayer_->stop();
  }
  if (auto app = UIApplication::sharedApplication()) app->setNetworkActivityIndicatorVisible(false);
}

std::shared_ptr<NQLiveGridListViewController> NQLivePlayViewController::livegridview() {
  if (!livegridview_) {
    livegridview_ = std::make_shared<NQLiveGridListViewController>();
    // The grid gets only a weak pointer to the page, so the page owning the grid makes no
    // reference cycle.
    livegridview_->setDelegate(std::weak_ptr<LivePlayerDelegate>(self<NQLivePlayViewController>()));
  }
  return livegridview_;
}

void NQLivePlayViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  auto root = view();
  const CGSize size = root->frame().size;
  // A 320-point-wide view gives a player 320 × 9 / 16 = 180 points high.
  const double playerHeight = size.width * 9 / 16;

  // The player keeps this closure, so it captures the page weakly and does nothing once the page
  // is gone.
  auto weak = weakSelf<NQLivePlayViewController>();
  moviePlayer_ = LiveMoviePlayer::addToHost(
      self<NQLivePlayViewController>(), std::weak_ptr<DRQMoviePlayerDelegate>(self<NQLivePlayViewController>()),
      CGRectMake(0, 0, size.width, playerHeight), [weak] {
        if (auto page = weak.lock())
          page->configureViewForOrientation(UIApplication::sharedApplication()->statusBarOrientation());
      });

  auto grid = livegridview();
  addChildViewController(grid);
  // The grid takes the height left below the player less 145 points (64 + 49 + 32): a 320 × 568
  // view leaves 568 − 180 − 145 = 243.
  grid->view()->setFrame(CGRectMake(0, playerHeight, size.width, size.height - playerHeight - 64 - 49 - 32));
  grid->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  root->addSubview(grid->view());
  // The grid's view was added after the player, so the player's view is raised back above it.
  root->bringSubviewToFront(moviePlayer_->view());
}

void NQLivePlayViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  play();
}

void NQLivePlayViewController::viewWillDisappear(bool animated) {
  stopPlay();
  KDBaseViewController::viewWillDisappear(animated);
}

void NQLivePlayViewController::play() {
  if (!moviePlayer_) return;
  // Nothing loads while no stream URL can be made from playurl_, as before the grid's first
  // choice.
  if (auto url = LivePlayerStreamURL(playurl_)) moviePlayer_->setContentURL(url);
}

void NQLivePlayViewController::play(const std::optional<std::string>& url) {
  // An unchanged choice returns before touching the player, so tapping the channel already playing
  // does not restart it; an empty stored value never counts as a match.
  if (playurl_ && playurl_ == url) return;
  // Stored even when it cannot be played or the player does not exist yet, so the next
  // viewWillAppear uses it.
  playurl_ = url;
  auto stream = LivePlayerStreamURL(url);
  if (!stream) {
    FCUtil::showTopInfo("直播的url为空，请检查");
    return;
  }
  if (!moviePlayer_) return;
  moviePlayer_->stop();
  moviePlayer_->setContentURL(stream);
}

void NQLivePlayViewController::stopPlay() {
  if (moviePlayer_) moviePlayer_->stop();
  if (auto app = UIApplication::sharedApplication()) app->setNetworkActivityIndicatorVisible(false);
}

void NQLivePlayViewController::configureViewForOrientation(long) {
  const double width = view()->frame().size.width;
  defaultFrame_ = CGRectMake(0, 0, width, width * 9 / 16);
  // In full screen the player keeps its frame, but defaultFrame_ is still updated for when it
  // comes back.
  if (!moviePlayer_->isFullscreen()) moviePlayer_->setFrame(defaultFrame_);
}

void NQLivePlayViewController::moviePlayerWillMoveFromWindow() {
  auto movie = moviePlayer_->view();
  // The movie view is put back under this page when full screen moved it elsewhere, then set to
  // the embedded frame.
  if (movie->superview() != view()) view()->addSubview(movie);
  moviePlayer_->setFrame(defaultFrame_);
}
