/*
 * Runs one channel screen: a 4:3 movie player at the top and the schedule pager below, which
 * writes the play state back through the setters and starts streams through play and play_start.
 * Both entries go through playFrom, which stops the player, sets the start time and the new URL.
 */
#include "broadcast/VQLivePlayerViewController.h"

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "broadcast/LivePlayerDelegate.h"
#include "broadcast/LiveMoviePlayer.h"
#include "broadcast/VQPagedPlayBillViewController.h"
#include "foundation/NSURL.h"
#include "portal/VQLiveObj.h"
#include "uikit/UIApplication.h"

VQLivePlayerViewController::~VQLivePlayerViewController() {
  if (moviePlayer_) {
    // The delegate is cleared before stopping, so no callback reaches the screen while it is
    // destroyed.
    moviePlayer_->setDelegate({});
    moviePlayer_->stop();
  }
  if (auto app = UIApplication::sharedApplication()) app->setNetworkActivityIndicatorVisible(false);
}

std::shared_ptr<VQPagedPlayBillViewController> VQLivePlayerViewController::playbillView() {
  // The pager is made only once; later changes to liveObj or channeltype do not reach it.
  if (!playbillView_) {
    playbillView_ = std::make_shared<VQPagedPlayBillViewController>();
    playbillView_->setLiveObj(liveObj_);
    playbillView_->setPlayer(weakSelf<VQLivePlayerViewController>());
    playbillView_->setChanneltype(channeltype_);
  }
  return playbillView_;
}

void VQLivePlayerViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  auto root = view();
  const CGSize size = root->frame().size;
  // The 4:3 height: a width of 320 gives 240.
  const double playerHeight = size.width * 3 / 4;

  auto weak = weakSelf<VQLivePlayerViewController>();
  moviePlayer_ = LiveMoviePlayer::addToHost(
      self<VQLivePlayerViewController>(), std::weak_ptr<DRQMoviePlayerDelegate>(self<VQLivePlayerViewController>()),
      CGRectMake(0, 0, size.width, playerHeight), [weak] {
        // The layout callback recomputes the embedded frame from the current status bar
        // orientation; the weak capture lets the screen go away first.
        if (auto screen = weak.lock())
          screen->configureViewForOrientation(UIApplication::sharedApplication()->statusBarOrientation());
      });

  auto pager = playbillView();
  addChildViewController(pager);
  // The pager takes the rest of the height below the player.
  pager->view()->setFrame(CGRectMake(0, playerHeight, size.width, size.height - playerHeight));
  pager->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
  root->addSubview(pager->view());
}

void VQLivePlayerViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  if (liveObj_ && liveObj_->name) setTitle(*liveObj_->name);
}

void VQLivePlayerViewController::setIsPlayLive(bool live) {
  isPlayLive_ = live;
  if (moviePlayer_ && moviePlayer_->controls()) moviePlayer_->controls()->setIsLive(live);
}

void VQLivePlayerViewController::play(const std::optional<std::string>& url) { playFrom(url, std::nullopt); }

void VQLivePlayerViewController::play_start(const std::optional<std::string>& url, double start) {
  playFrom(url, start);
}

void VQLivePlayerViewController::playFrom(const std::optional<std::string>& url, std::optional<double> start) {
  // The URL is kept even when there is no player yet.
  playurl_ = url;
  if (!moviePlayer_) return;
  moviePlayer_->stop();
  // A start time is set each time: one left from an earlier programme would
  // make the next stream begin part-way.
  moviePlayer_->setInitialPlaybackTime(start.value_or(0));
  moviePlayer_->setContentURL(LivePlayerStreamURL(url));
}

void VQLivePlayerViewController::configureViewForOrientation(long) {
  const double width = view()->frame().size.width;
  // The orientation argument is unused; only the view's width counts.
  defaultFrame_ = CGRectMake(0, 0, width, width * 3 / 4);
  if (moviePlayer_ && !moviePlayer_->isFullscreen()) moviePlayer_->setFrame(defaultFrame_);
}

void VQLivePlayerViewController::moviePlayerWillMoveFromWindow() {
  if (!moviePlayer_) return;
  auto movie = moviePlayer_->view();
  // The movie view is put back under this screen's view, unless it already is, and given the
  // embedded frame.
  if (movie->superview() != view()) view()->addSubview(movie);
  moviePlayer_->setFrame(defaultFrame_);
}
