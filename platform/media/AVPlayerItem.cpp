/*
 * Turns events from a network media stream into the item's status, buffer flags, duration and
 * loaded range. It then tells key-path observers and, at the end of playback, posts the
 * played-to-end notification. attach opens the stream with a callback that holds the item weakly;
 * detach and the destructor close it. Fields are read and written under mutex_, but observers are
 * called with the mutex released.
 */
#include "media/AVPlayerItem.h"

#include <cmath>

#include "foundation/NSError.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "media/MediaBackend.h"
#include "media/NetworkMediaStream.h"

namespace {
// The loaded range is kept in microseconds.
constexpr std::int32_t kRangeTimescale = 1000000;
}  // namespace

AVPlayerItem::AVPlayerItem(std::shared_ptr<NSURL> url) : url_(std::move(url)) {}

AVPlayerItem::~AVPlayerItem() {
  if (stream_) stream_->close();
}

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithURL(std::shared_ptr<NSURL> url) {
  return std::make_shared<AVPlayerItem>(std::move(url));
}

AVPlayerItemStatus AVPlayerItem::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::shared_ptr<NSError> AVPlayerItem::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool AVPlayerItem::isPlaybackBufferEmpty() const {
  std::lock_guard lock(mutex_);
  return bufferEmpty_;
}

bool AVPlayerItem::isPlaybackLikelyToKeepUp() const {
  std::lock_guard lock(mutex_);
  return likelyToKeepUp_;
}

double AVPlayerItem::duration() const {
  std::lock_guard lock(mutex_);
  return duration_;
}

std::vector<CMTimeRange> AVPlayerItem::loadedTimeRanges() const {
  std::lock_guard lock(mutex_);
  return ranges_;
}

Subscription AVPlayerItem::addObserver_forKeyPath(const std::string& keyPath, Observer observer) {
  std::lock_guard lock(mutex_);
  // Each subscription takes a new id, so cancelling one erases only its own entry.
  const unsigned long id = nextObserver_++;
  (*observers_)[id] = {keyPath, std::move(observer)};
  std::weak_ptr<std::map<unsigned long, std::pair<std::string, Observer>>> weak = observers_;
  auto self = std::static_pointer_cast<AVPlayerItem>(shared_from_this());
  std::weak_ptr<AVPlayerItem> weakItem = self;
  // The cancel block holds item and map weakly: it does not keep the item alive, and cancelling
  // after the item died does nothing.
  return Subscription([weak, weakItem, id] {
    auto item = weakItem.lock();
    auto observers = weak.lock();
    if (!item || !observers) return;
    std::lock_guard lock(item->mutex_);
    observers->erase(id);
  });
}

// Observers are copied out under the lock and called after it is released, so an observer may read
// the item's getters or cancel its subscription without taking mutex_ while it is held.
void AVPlayerItem::changed(const std::vector<std::string>& keyPaths) {
  for (const auto& keyPath : keyPaths) {
    std::vector<std::pair<unsigned long, Observer>> toCall;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [id, entry] : *observers_)
        if (entry.first == keyPath) toCall.emplace_back(id, entry.second);
    }
    for (auto& [id, observer] : toCall) {
      {
        // An observer removed by an earlier one is not called.
        std::lock_guard lock(mutex_);
        if (!observers_->count(id)) continue;
      }
      observer(*this, keyPath);
    }
  }
}

void AVPlayerItem::handleMediaEvent(const MediaEvent& event) {
  std::vector<std::string> keyPaths;
  bool ended = false;
  {
    std::lock_guard lock(mutex_);
    auto setBuffer = [&](bool empty, bool keepUp) {
      // Only real changes push a key path. A second Stalled while the buffer is already empty and
      // not keeping up reports nothing.
      if (bufferEmpty_ != empty) bufferEmpty_ = empty, keyPaths.push_back("playbackBufferEmpty");
      if (likelyToKeepUp_ != keepUp) likelyToKeepUp_ = keepUp, keyPaths.push_back("playbackLikelyToKeepUp");
    };
    switch (event.kind) {
      case MediaEventKind::Loading:
        break;
      case MediaEventKind::Playable:
      case MediaEventKind::Playthrough: {
        // Status leaves unknown only once, and "status" goes to the front so observers hear it
        // before buffer and range changes.
        if (status_ == AVPlayerItemStatusUnknown) {
          status_ = AVPlayerItemStatusReadyToPlay;
          keyPaths.insert(keyPaths.begin(), "status");
        }
        // Playable keeps likelyToKeepUp as it was; Playthrough sets it.
        setBuffer(false, event.kind == MediaEventKind::Playthrough || likelyToKeepUp_);
        // The position only when it is the range's end: an engine may have to ask another process for it.
        const bool whole = event.kind == MediaEventKind::Playthrough && duration_ > 0;
        // With Playthrough and a duration of 12.5, the range ends at 12.5 s, or 12500000 at the
        // microsecond timescale. Otherwise it ends at the stream position, or 0 without a stream.
        ranges_ = {CMTimeRangeMake(kCMTimeZero, CMTimeMakeWithSeconds(whole ? duration_ : stream_ ? stream_->position() : 0,
                                                           kRangeTimescale))};
        keyPaths.push_back("loadedTimeRanges");
        break;
      }
      case MediaEventKind::Stalled:
        setBuffer(true, false);
        break;
      case MediaEventKind::Duration:
        // Non-finite or non-positive values become NaN, which keeps the whole-range case above
        // false; no key path is reported for a duration.
        duration_ = std::isfinite(event.duration) && event.duration > 0 ? event.duration
                                                                        : std::numeric_limits<double>::quiet_NaN();
        break;
      case MediaEventKind::Ended:
        ended = true;
        break;
      case MediaEventKind::Failed:
        // Failure sticks: later Failed events keep the first error and notify nothing.
        if (status_ != AVPlayerItemStatusFailed) {
          status_ = AVPlayerItemStatusFailed;
          error_ = NSError::withDescription("AVFoundationErrorDomain", -11800,
                                            event.error.empty() ? "The operation could not be completed" : event.error);
          keyPaths.insert(keyPaths.begin(), "status");
        }
        break;
    }
  }
  // Runs after the lock is released; the end notification is posted only after the observers ran.
  changed(keyPaths);
  if (ended) {
    NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemDidPlayToEndTimeNotification,
                                                               shared_from_this());
  }
}

void AVPlayerItem::attach() {
  // Does nothing while a stream is open, and an item without a URL never opens one.
  if (stream_ || !url_) return;
  std::weak_ptr<AVPlayerItem> weak = std::static_pointer_cast<AVPlayerItem>(shared_from_this());
  stream_ = NetworkMediaStream::open(url_->absoluteString(), [weak](const MediaEvent& event) {
    if (auto item = weak.lock()) item->handleMediaEvent(event);
  });
}

void AVPlayerItem::detach() {
  if (stream_) stream_->close();
  stream_.reset();
}
