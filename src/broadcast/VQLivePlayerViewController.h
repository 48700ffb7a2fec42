#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"
#include "broadcast/DRQMoviePlayerDelegate.h"

class DRQMoviePlayer;
class VQDateObj;
class VQLiveObj;
class VQPagedPlayBillViewController;

// One TV channel: a 4:3 movie player with live controls over the channel's
// schedule of the last seven days. The schedule lists decide what plays and
// keep the play state here (the day and row being played, live or not).
class VQLivePlayerViewController : public KDBaseViewController, public DRQMoviePlayerDelegate {
 public:
  VQLivePlayerViewController() = default;
  // Stops the player.
  ~VQLivePlayerViewController() override;

  // --- Set by the creator ---
  const std::shared_ptr<VQLiveObj>& liveObj() const { return liveObj_; }
  void setLiveObj(std::shared_ptr<VQLiveObj> liveObj) { liveObj_ = std::move(liveObj); }
  // 1: per-programme schedule pages; anything else: live schedule pages.
  std::int32_t channeltype() const { return channeltype_; }
  void setChanneltype(std::int32_t type) { channeltype_ = type; }

  // --- Play state, written by the schedule lists ---
  // The stream text last played.
  const std::optional<std::string>& playurl() const { return playurl_; }
  // The day of the programme being played (nullptr until one plays).
  const std::shared_ptr<VQDateObj>& playdate() const { return playdate_; }
  void setPlaydate(std::shared_ptr<VQDateObj> date) { playdate_ = std::move(date); }
  // Its row in that day's schedule.
  long playIndex() const { return playIndex_; }
  void setPlayIndex(long index) { playIndex_ = index; }
  // True while the programme on air plays; also switches the controls'
  // live mode.
  bool isPlayLive() const { return isPlayLive_; }
  void setIsPlayLive(bool live);

  const std::shared_ptr<DRQMoviePlayer>& moviePlayer() const { return moviePlayer_; }
  const CGRect& defaultFrame() const { return defaultFrame_; }
  // The schedule pager (made on first use with the channel, this screen and
  // the schedule kind).
  std::shared_ptr<VQPagedPlayBillViewController> playbillView();

  // Plays a stream from its start (again when it already plays). A text that
  // is not an http or https address gives the player no URL.
  void play(const std::optional<std::string>& url);
  // The same from `start` seconds into the stream.
  void play_start(const std::optional<std::string>& url, double start);
  // The player's embedded frame: the width, 3 / 4 of it high.
  void configureViewForOrientation(long orientation);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // DRQMoviePlayerDelegate:
  void moviePlayerWillMoveFromWindow() override;
  void movieTimedOut() override {}

 private:
  void playFrom(const std::optional<std::string>& url, std::optional<double> start);

  std::shared_ptr<VQLiveObj> liveObj_;
  std::int32_t channeltype_ = 0;
  std::optional<std::string> playurl_;
  std::shared_ptr<VQDateObj> playdate_;
  long playIndex_ = 0;
  bool isPlayLive_ = false;
  std::shared_ptr<DRQMoviePlayer> moviePlayer_;
  CGRect defaultFrame_{};
  std::shared_ptr<VQPagedPlayBillViewController> playbillView_;
};
