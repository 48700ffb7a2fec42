#pragma once

#include <memory>
#include <optional>
#include <string>

#include "broadcast/DRQMoviePlayerDelegate.h"
#include "uikit/UIView.h"

class DRQMoviePlayer;
class UIButton;
class UILabel;
class UIViewController;

// The popup clip player: a dark title bar with the clip's text and a close
// button over a movie player with non-live controls, shown through the popup
// presenter. The host sets the title, the clip's URL and itself as parent,
// presents it, and stops the player when the popup has been dismissed.
class SinglePlayerView : public UIView, public DRQMoviePlayerDelegate {
 public:
  SinglePlayerView();
  explicit SinglePlayerView(const CGRect& frame);
  ~SinglePlayerView() override;

  // Builds the popup; the movie fades in from 0.3 s later.
  static std::shared_ptr<SinglePlayerView> initWithFrame(const CGRect& frame);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& playurl() const { return playurl_; }
  void setPlayurl(std::string playurl) { playurl_ = std::move(playurl); }
  std::shared_ptr<UIViewController> parentVC() const { return parentVC_.lock(); }
  void setParentVC(std::weak_ptr<UIViewController> controller) { parentVC_ = std::move(controller); }
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UIButton>& closeBtn() const { return closeBtn_; }
  const std::shared_ptr<DRQMoviePlayer>& moviePlayer() const { return moviePlayer_; }
  const CGRect& defaultFrame() const { return defaultFrame_; }

  // The close button: stops the player and dismisses the popup of parentVC.
  void close();
  // Stops the player (the host's dismissed callback).
  void stopplay();
  // Stores the embedded frame below the title bar and gives it to the
  // player unless it is in full screen.
  void configureViewForOrientation(long orientation);

  // DRQMoviePlayerDelegate:
  void moviePlayerWillMoveFromWindow() override;
  void movieTimedOut() override;

  // Shows the title and hands the player the clip (once per clip URL).
  void layoutSubviews() override;

 private:
  void build();

  std::string title_;
  std::string playurl_;
  std::weak_ptr<UIViewController> parentVC_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIButton> closeBtn_;
  std::shared_ptr<DRQMoviePlayer> moviePlayer_;
  CGRect defaultFrame_{};
  // The clip URL last handed to the player (none yet: nullopt).
  std::optional<std::string> givenPlayurl_;
};
