/*
 * Drives the process-wide radio. play() resets the restart count, and startCurrentStation turns
 * playobj_'s liveurl into an http or https URL, swaps in a new AVPlayerItem, observes it and shows
 * the floating view. Item key-path changes and the end-of-item notification are posted to the main
 * run loop, where any that concern an item no longer current are dropped. A failed item, an
 * unplayable station or too many consecutive empty buffers end in stopForFailure. Lock-screen
 * commands arrive by notification and, while now-playing information is published, pause, play or
 * step through datalist_.
 */
#include "broadcast/CustomPlayer.h"

#include <cmath>

#include "broadcast/DrqFloatView.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "graphics/UIImage.h"
#include "media/AVPlayer.h"
#include "media/AVPlayerItem.h"
#include "media/MPNowPlayingInfoCenter.h"
#include "portal/VQLiveObj.h"
#include "uikit/UIApplication.h"

namespace {

// The stream URL of a station when it is one the player may open.
std::shared_ptr<NSURL> customPlayerStreamURL(const std::shared_ptr<VQLiveObj>& station) {
  // A missing station, a missing liveurl or an empty one gives no URL.
  if (!station || !station->liveurl || station->liveurl->empty()) return nullptr;
  // An address written raw (a space, Chinese characters) is escaped as a browser would.
  auto url = NSURL::URLWithString_encodingInvalidCharacters(*station->liveurl, true);
  // A URL without a scheme, or with any scheme other than http or https, is refused as well.
  if (!url || !url->scheme()) return nullptr;
  if (*url->scheme() != "http" && *url->scheme() != "https") return nullptr;
  return url;
}

}  // namespace

std::shared_ptr<CustomPlayer> CustomPlayer::sharedInstance() {
  // The shared_ptr is allocated on the heap and never deleted, so the instance lives until the
  // process exits and is not destroyed by static destruction.
  static auto* player = new std::shared_ptr<CustomPlayer>(std::make_shared<CustomPlayer>());
  return *player;
}

CustomPlayer::CustomPlayer() { setup(); }

CustomPlayer::~CustomPlayer() { removeObserverCustom(); }

void CustomPlayer::setup() {
  player_ = std::make_shared<AVPlayer>();
  isPlaying_ = false;
  isApplicationEnterBackground_ = false;
  isBackgroudClear_ = true;
  auto& center = NSNotificationCenter::defaultCenter();
  // These two observers capture this, not a weak pointer, and last as long as the subscriptions
  // held in statusObserver_ and songObserver_.
  statusObserver_ = center.addObserverForName(DRQRadioViewStatusNotifiation, [this](const NSNotification& note) {
    applicationDidEnterBackgroundControlRadioStatus(note);
  });
  songObserver_ = center.addObserverForName(
      DRQRadioViewSetSongInformationNotification,
      [this](const NSNotification& note) { applicationDidEnterBackgroundSetSongInformation(&note); });
}

void CustomPlayer::play() {
  // Only play() resets the count; restarts from bufferRanEmpty go straight to startCurrentStation
  // and keep it.
  bufferRestarts_ = 0;
  startCurrentStation();
}

void CustomPlayer::startCurrentStation() {
  // Observations of the old item are released before it is replaced, so its later changes are not
  // routed here.
  removeObserverCustom();
  auto url = customPlayerStreamURL(playobj_);
  if (!url) {
    // Nothing that could play: no item is made and the radio stops.
    stopForFailure();
    return;
  }
  auto item = AVPlayerItem::playerItemWithURL(url);
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true);
  player_->replaceCurrentItemWithPlayerItem(item);
  addObserverCustom();
  isPlaying_ = true;
  player_->play();
  // When the application is already in the background, the lock screen shows the new station at
  // once.
  if (isApplicationEnterBackground_) applicationDidEnterBackgroundSetSongInformation(nullptr);
  DrqFloatView::sharedInstance()->showFloatView();
}

void CustomPlayer::addObserverCustom() {
  auto item = player_->currentItem();
  if (!item) return;
  // shared_from_this requires the player to be owned by a shared_ptr already, as the one from
  // sharedInstance is.
  std::weak_ptr<CustomPlayer> weak = std::static_pointer_cast<CustomPlayer>(shared_from_this());
  std::weak_ptr<AVPlayerItem> weakItem = item;
  // The item reports on the engine's thread; the player answers on the main one.
  auto observer = [weak, weakItem](AVPlayerItem&, const std::string& keyPath) {
    RunLoop::main().post([weak, weakItem, keyPath] {
      auto self = weak.lock();
      auto item = weakItem.lock();
      if (self && item) self->observeValueForKeyPath_ofObject(keyPath, item);
    });
  };
  itemObservers_.push_back(item->addObserver_forKeyPath("status", observer));
  // One end-of-item observer serves every item. It is made on the first play and is not released
  // by removeObserverCustom; the item it carries is checked against the current one in
  // bufferRanEmpty.
  if (!endObserver_) {
    endObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
        AVPlayerItemDidPlayToEndTimeNotification, [weak](const NSNotification& note) {
          auto item = note.objectAs<AVPlayerItem>();
          RunLoop::main().post([weak, item] {
            auto self = weak.lock();
            if (!self || !item) return;
            NSNotification ended(AVPlayerItemDidPlayToEndTimeNotification, item);
            self->playerItemDidReachEnd(ended);
          });
        });
  }
  itemObservers_.push_back(item->addObserver_forKeyPath("playbackBufferEmpty", observer));
  itemObservers_.push_back(item->addObserver_forKeyPath("playbackLikelyToKeepUp", observer));
}

void CustomPlayer::removeObserverCustom() { itemObservers_.clear(); }

void CustomPlayer::observeValueForKeyPath_ofObject(const std::string& keyPath,
                                                   const std::shared_ptr<AVPlayerItem>& item) {
  // Callbacks are posted, so one for an item that has since been replaced may still arrive; it is
  // ignored.
  if (!item || item != player_->currentItem()) return;  // an item replaced since
  if (keyPath == "status") {
    if (item->status() == AVPlayerItemStatusReadyToPlay) {
      UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
    } else if (item->status() == AVPlayerItemStatusFailed && isPlaying_) {
      stopForFailure();
    }
  } else if (keyPath == "playbackBufferEmpty") {
    if (item->isPlaybackBufferEmpty()) bufferRanEmpty(item);
  } else if (keyPath == "playbackLikelyToKeepUp") {
    // Recovery resets the count, so only consecutive empty buffers count toward the limit.
    if (item->isPlaybackLikelyToKeepUp()) bufferRestarts_ = 0;
  }
}

void CustomPlayer::bufferRanEmpty(const std::shared_ptr<AVPlayerItem>& item) {
  if (!isPlaying_ || item != player_->currentItem()) return;
  // A station that is a file of known length waits for its data and plays on
  // from where it stopped; started again, it would start from its beginning.
  // A stream without a length (a live station) reconnects at its live point.
  if (std::isfinite(item->duration())) return;
  // With the limit of 3, restarts 1, 2 and 3 are made and the fourth empty buffer in a row stops
  // the radio.
  if (bufferRestarts_ >= kMaxBufferRestarts) {
    stopForFailure();
    return;
  }
  ++bufferRestarts_;
  startCurrentStation();
}

void CustomPlayer::playerItemDidReachEnd(const NSNotification& notification) {
  // Reaching the end is handled like an empty buffer: a file of known length stays stopped there,
  // and a live stream reconnects.
  bufferRanEmpty(notification.objectAs<AVPlayerItem>());
}

void CustomPlayer::stopForFailure() {
  player_->pause();
  isPlaying_ = false;
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
  DrqFloatView::sharedInstance()->hideFloatView();
  // Unlike pause, a failure also posts FloatButtonCloseBroadcast so the pages show the radio as
  // stopped.
  NSNotificationCenter::defaultCenter().postNotificationName(FloatButtonCloseBroadcast);
}

void CustomPlayer::pause() {
  player_->pause();
  isPlaying_ = false;
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
  DrqFloatView::sharedInstance()->hideFloatView();
}

void CustomPlayer::applicationDidEnterBackgroundSetSongInformation(const NSNotification*) {
  auto center = MPNowPlayingInfoCenter::defaultCenter();
  if (!playobj_ || !center) return;
  // Publishing makes the player accept lock-screen commands again; clearLockPlay turns them off.
  isBackgroudClear_ = false;
  MPNowPlayingInfo info;
  info[MPMediaItemPropertyTitle] = playobj_->name.value_or("");
  info[MPMediaItemPropertyArtist] = std::string("Orbenta");
  info[MPMediaItemPropertyArtwork] = MPMediaItemArtwork::initWithImage(UIImage::imageNamed("playing.png"));
  center->setNowPlayingInfo(std::nullopt);
  center->setNowPlayingInfo(std::move(info));
}

void CustomPlayer::clearLockPlay() {
  auto center = MPNowPlayingInfoCenter::defaultCenter();
  if (!center) return;
  isBackgroudClear_ = true;
  center->setNowPlayingInfo(std::nullopt);
}

void CustomPlayer::applicationDidEnterBackgroundControlRadioStatus(const NSNotification& notification) {
  // Commands are ignored while the lock-screen information is cleared.
  if (isBackgroudClear_) return;
  auto status = notification.userInfoString(DRQRadioKeyStatus);
  if (!status) return;
  if (*status == "UIEventSubtypeRemoteControlPause") {
    pause();
    isPlaying_ = false;
  } else if (*status == "UIEventSubtypeRemoteControlPlay") {
    play();
  } else if (*status == "UIEventSubtypeRemoteControlPreviousTrack" ||
             *status == "UIEventSubtypeRemoteControlNextTrack") {
    // Next steps +1 and previous steps -1; at either end of the list nothing changes.
    if (auto station = findNextItem(*status == "UIEventSubtypeRemoteControlNextTrack" ? 1 : -1)) {
      playobj_ = station;
      play();
    }
  }
}

std::shared_ptr<VQLiveObj> CustomPlayer::findNextItem(long step) const {
  if (datalist_.empty() || !playobj_) return nullptr;
  // Searching from the end finds the last occurrence of the current station. For the list A, B, C
  // with B current, step 1 gives C and step -1 gives A; with C current, step 1 gives nullptr.
  for (long i = static_cast<long>(datalist_.size()) - 1; i >= 0; --i) {
    if (!datalist_[i] || !datalist_[i]->isEqual(playobj_.get())) continue;
    const long target = i + step;
    if (target < 0 || target >= static_cast<long>(datalist_.size())) return nullptr;
    return datalist_[target];
  }
  return nullptr;
}

double CustomPlayer::availableDuration() const {
  auto item = player_->currentItem();
  if (!item) return 0;
  auto ranges = item->loadedTimeRanges();
  if (ranges.empty()) return 0;
  // The end of the first range is its start plus its duration, each passed through float: a range
  // starting at 2 s and lasting 10 s gives 12.
  return static_cast<double>(static_cast<float>(CMTimeGetSeconds(ranges.front().start)) +
                             static_cast<float>(CMTimeGetSeconds(ranges.front().duration)));
}

void CustomPlayer::resetForTesting() {
  removeObserverCustom();
  // The end observer is cancelled here as well, so the next play makes a new one.
  endObserver_.cancel();
  player_ = std::make_shared<AVPlayer>();
  playobj_.reset();
  datalist_.clear();
  isPlaying_ = false;
  isApplicationEnterBackground_ = false;
  isBackgroudClear_ = true;
  bufferRestarts_ = 0;
  DrqFloatView::resetForTesting();
}
