#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"
#include "broadcast/DRQMoviePlayerDelegate.h"
#include "broadcast/LivePlayerDelegate.h"

class DRQMoviePlayer;
class NQLiveGridListViewController;

// The TV page: a 16:9 live player over the grid of channels. The grid's
// choice plays in the player; the page stops when it disappears and plays
// the last channel again when it appears.
class NQLivePlayViewController : public KDBaseViewController, public LivePlayerDelegate, public DRQMoviePlayerDelegate {
 public:
  NQLivePlayViewController() = default;
  // Stops the player and hides the network-activity indicator.
  ~NQLivePlayViewController() override;

  // The stream last asked for.
  const std::optional<std::string>& playurl() const { return playurl_; }
  const std::shared_ptr<DRQMoviePlayer>& moviePlayer() const { return moviePlayer_; }
  const CGRect& defaultFrame() const { return defaultFrame_; }
  // The channel grid (made on first use, this page its delegate).
  std::shared_ptr<NQLiveGridListViewController> livegridview();

  // Plays the stored stream again (the player is not stopped first).
  void play();
  // LivePlayerDelegate: plays a new stream; the same one again does nothing;
  // none shows a toast.
  void play(const std::optional<std::string>& url) override;
  // Stops the player and hides the network-activity indicator.
  void stopPlay();
  // The player's embedded frame: the view's width at 16:9.
  void configureViewForOrientation(long orientation);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // DRQMoviePlayerDelegate:
  void moviePlayerWillMoveFromWindow() override;
  void movieTimedOut() override {}

 private:
  std::optional<std::string> playurl_;
  std::shared_ptr<DRQMoviePlayer> moviePlayer_;
  CGRect defaultFrame_{};
  std::shared_ptr<NQLiveGridListViewController> livegridview_;
};
