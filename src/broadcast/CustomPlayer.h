#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"

// Names of the radio's notifications and of its status texts.
inline constexpr const char* DRQRadioViewStatusNotifiation = "DRQRadioViewStatusNotifiation";
inline constexpr const char* DRQRadioViewSetSongInformationNotification = "DRQRadioViewSetSongInformationNotification";
inline constexpr const char* DRQRadioKeyStatus = "keyStatus";

// The one radio player of the process. It follows the lock-screen commands
// relayed as status notifications and publishes its channel on the lock
// screen when asked. Playback itself (the stream) comes with the full player;
// this one keeps the channel list, the channel and the playing state.
class CustomPlayer : public NSObject {
 public:
  // The player, made on first use and kept for the life of the process.
  static std::shared_ptr<CustomPlayer> sharedInstance();

  bool isPlaying() const { return isPlaying_; }
  // Pauses: not playing, network-activity indicator off.
  void pause();
  // Clears the lock-screen information and ignores status notifications
  // until the next song-information notification.
  void clearLockPlay();
  void setIsApplicationEnterBackground(bool background);
  bool isApplicationEnterBackground() const { return background_; }
  bool isIgnoringStatusNotifications() const { return ignoringStatus_; }

  // The channels the previous and next commands move through.
  void setChannels(std::vector<std::string> channels) { channels_ = std::move(channels); }
  const std::vector<std::string>& channels() const { return channels_; }
  // Starts a channel of the list (by index); ignored past the end.
  void playChannelAtIndex(std::size_t index);
  // The channel set (its name), or nothing.
  std::optional<std::string> currentChannel() const;
  // What the lock screen shows (channel name), or nothing.
  const std::optional<std::string>& lockScreenTitle() const { return lockScreenTitle_; }

  // Back to a fresh player: not playing, no channels, ignoring status.
  void resetForTesting();

  CustomPlayer();

 private:
  void statusChanged(const std::string& status);
  void songInformation();
  void publishLockScreen();

  bool isPlaying_ = false;
  bool background_ = false;
  bool ignoringStatus_ = true;
  std::vector<std::string> channels_;
  std::optional<std::size_t> current_;
  std::optional<std::string> lockScreenTitle_;
  Subscription statusObserver_;
  Subscription songObserver_;
};
