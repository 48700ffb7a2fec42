#include "broadcast/CustomPlayer.h"

#include <any>

#include "foundation/NSNotificationCenter.h"
#include "uikit/UIApplication.h"

std::shared_ptr<CustomPlayer> CustomPlayer::sharedInstance() {
  static auto* player = new std::shared_ptr<CustomPlayer>(std::make_shared<CustomPlayer>());
  return *player;
}

CustomPlayer::CustomPlayer() {
  auto& center = NSNotificationCenter::defaultCenter();
  statusObserver_ = center.addObserverForName(DRQRadioViewStatusNotifiation, [this](const NSNotification& note) {
    if (auto status = note.userInfoString(DRQRadioKeyStatus)) statusChanged(*status);
  });
  songObserver_ = center.addObserverForName(DRQRadioViewSetSongInformationNotification,
                                            [this](const NSNotification&) { songInformation(); });
}

void CustomPlayer::pause() {
  isPlaying_ = false;
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}

void CustomPlayer::clearLockPlay() {
  lockScreenTitle_.reset();
  ignoringStatus_ = true;
}

void CustomPlayer::setIsApplicationEnterBackground(bool background) { background_ = background; }

void CustomPlayer::playChannelAtIndex(std::size_t index) {
  if (index >= channels_.size()) return;
  current_ = index;
  isPlaying_ = true;
  if (background_) publishLockScreen();
}

std::optional<std::string> CustomPlayer::currentChannel() const {
  if (!current_ || *current_ >= channels_.size()) return std::nullopt;
  return channels_[*current_];
}

void CustomPlayer::statusChanged(const std::string& status) {
  if (ignoringStatus_) return;
  if (status == "UIEventSubtypeRemoteControlPause") {
    isPlaying_ = false;
  } else if (status == "UIEventSubtypeRemoteControlPlay") {
    isPlaying_ = true;
  } else if (status == "UIEventSubtypeRemoteControlPreviousTrack" || status == "UIEventSubtypeRemoteControlNextTrack") {
    if (channels_.empty()) return;
    const std::size_t count = channels_.size();
    const std::size_t at = current_.value_or(0);
    playChannelAtIndex(status == "UIEventSubtypeRemoteControlNextTrack" ? (at + 1) % count : (at + count - 1) % count);
  }
}

void CustomPlayer::songInformation() {
  if (!currentChannel()) return;
  ignoringStatus_ = false;
  publishLockScreen();
}

void CustomPlayer::publishLockScreen() { lockScreenTitle_ = currentChannel(); }

void CustomPlayer::resetForTesting() {
  isPlaying_ = false;
  background_ = false;
  ignoringStatus_ = true;
  channels_.clear();
  current_.reset();
  lockScreenTitle_.reset();
}
