#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"

class AVPlayer;
class AVPlayerItem;
class NSNotification;
class VQLiveObj;

// Names of the radio's notifications and of its status key.
inline constexpr const char* DRQRadioViewStatusNotifiation = "DRQRadioViewStatusNotifiation";
inline constexpr const char* DRQRadioViewSetSongInformationNotification = "DRQRadioViewSetSongInformationNotification";
inline constexpr const char* DRQRadioKeyStatus = "keyStatus";
// Posted when the radio stops by itself or by the floating button.
inline constexpr const char* FloatButtonCloseBroadcast = "FloatButtonCloseBroadcast";

// The one radio player of the process: it plays the live stream of the
// current station, keeps the radio page's station list for the lock screen's
// previous and next, publishes the station on the lock screen while the
// application is in the background and shows the floating radio button while
// it plays.
//
// A station that cannot be played (no http or https stream URL, a stream that
// fails, or a buffer that keeps running empty) stops the radio as a tap on the
// floating button does, so the pages show it as paused.
class CustomPlayer : public NSObject {
 public:
  // The player, made on first use and kept for the life of the process.
  static std::shared_ptr<CustomPlayer> sharedInstance();

  CustomPlayer();
  ~CustomPlayer() override;

  const std::shared_ptr<AVPlayer>& player() const { return player_; }
  const std::shared_ptr<VQLiveObj>& playobj() const { return playobj_; }
  void setPlayobj(std::shared_ptr<VQLiveObj> station) { playobj_ = std::move(station); }
  const std::vector<std::shared_ptr<VQLiveObj>>& datalist() const { return datalist_; }
  void setDatalist(std::vector<std::shared_ptr<VQLiveObj>> stations) { datalist_ = std::move(stations); }
  bool isPlaying() const { return isPlaying_; }
  void setIsPlaying(bool playing) { isPlaying_ = playing; }
  bool isApplicationEnterBackground() const { return isApplicationEnterBackground_; }
  void setIsApplicationEnterBackground(bool background) { isApplicationEnterBackground_ = background; }
  bool isBackgroudClear() const { return isBackgroudClear_; }
  void setIsBackgroudClear(bool clear) { isBackgroudClear_ = clear; }

  // Starts playobj's stream from a new item.
  void play();
  // Pauses; the item stays until the next play.
  void pause();
  // Removes the radio's lock-screen information.
  void clearLockPlay();
  // The station `step` places after the current one (its last occurrence) in
  // datalist, or nullptr; the list does not wrap.
  std::shared_ptr<VQLiveObj> findNextItem(long step) const;
  // Publishes playobj on the lock screen (the notification is not read).
  void applicationDidEnterBackgroundSetSongInformation(const NSNotification* notification);
  // Carries out one lock-screen or headset command ("keyStatus").
  void applicationDidEnterBackgroundControlRadioStatus(const NSNotification& notification);
  // Seconds to the end of the current item's first loaded range; 0 without.
  double availableDuration() const;
  // The current item played to its end: a live stream ran dry.
  void playerItemDidReachEnd(const NSNotification& notification);

  // A value change of an observed item (main thread).
  void observeValueForKeyPath_ofObject(const std::string& keyPath, const std::shared_ptr<AVPlayerItem>& item);

  // How many times in a row an empty buffer may restart the station.
  static constexpr int kMaxBufferRestarts = 3;

  // Back to a fresh player: new AVPlayer, no station, no list, flags at start.
  void resetForTesting();

 private:
  void setup();
  void addObserverCustom();
  void removeObserverCustom();
  void startCurrentStation();
  void bufferRanEmpty(const std::shared_ptr<AVPlayerItem>& item);
  void stopForFailure();

  std::shared_ptr<AVPlayer> player_;
  std::shared_ptr<VQLiveObj> playobj_;
  std::vector<std::shared_ptr<VQLiveObj>> datalist_;
  bool isPlaying_ = false;
  bool isApplicationEnterBackground_ = false;
  bool isBackgroudClear_ = true;
  int bufferRestarts_ = 0;
  std::vector<Subscription> itemObservers_;
  Subscription endObserver_;
  Subscription statusObserver_;
  Subscription songObserver_;
};
