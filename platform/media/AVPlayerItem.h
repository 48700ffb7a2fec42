#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"
#include "media/CMTime.h"

class MediaStream;
class NSError;
class NSURL;
struct MediaEvent;

// Posted (object: the item) when an item has played to its end.
inline constexpr const char* AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

enum AVPlayerItemStatus {
  AVPlayerItemStatusUnknown = 0,
  AVPlayerItemStatusReadyToPlay = 1,
  AVPlayerItemStatusFailed = 2,
};

// One URL to be played by an AVPlayer. The item opens its stream on the
// media engine when a player takes it and follows the engine's reports:
// status (unknown, ready, failed with an error), an empty buffer, "likely to
// keep up" and the loaded range. Observers of a key path ("status",
// "playbackBufferEmpty", "playbackLikelyToKeepUp", "loadedTimeRanges") are
// called after the value changed, on the thread the engine reported on; the
// registration lasts as long as its token.
class AVPlayerItem : public NSObject {
 public:
  using Observer = std::function<void(AVPlayerItem& item, const std::string& keyPath)>;

  explicit AVPlayerItem(std::shared_ptr<NSURL> url);
  ~AVPlayerItem() override;
  static std::shared_ptr<AVPlayerItem> playerItemWithURL(std::shared_ptr<NSURL> url);

  const std::shared_ptr<NSURL>& URL() const { return url_; }
  AVPlayerItemStatus status() const;
  std::shared_ptr<NSError> error() const;
  bool isPlaybackBufferEmpty() const;
  bool isPlaybackLikelyToKeepUp() const;
  std::vector<CMTimeRange> loadedTimeRanges() const;
  // The length in seconds once the engine has told it; NaN before and for a
  // stream without one (a live stream).
  double duration() const;

  [[nodiscard]] Subscription addObserver_forKeyPath(const std::string& keyPath, Observer observer);

  // What the engine reports, applied to the item (the player passes its
  // stream's reports here; a test may call it from any thread).
  void handleMediaEvent(const MediaEvent& event);

  // --- Used by AVPlayer ---
  // Opens the stream (once); nothing for an item without URL.
  void attach();
  // Closes the stream.
  void detach();
  const std::shared_ptr<MediaStream>& stream() const { return stream_; }

 private:
  void changed(const std::vector<std::string>& keyPaths);

  std::shared_ptr<NSURL> url_;
  std::shared_ptr<MediaStream> stream_;
  mutable std::recursive_mutex mutex_;
  AVPlayerItemStatus status_ = AVPlayerItemStatusUnknown;
  std::shared_ptr<NSError> error_;
  bool bufferEmpty_ = false;
  bool likelyToKeepUp_ = false;
  double duration_ = std::numeric_limits<double>::quiet_NaN();
  std::vector<CMTimeRange> ranges_;
  std::shared_ptr<std::map<unsigned long, std::pair<std::string, Observer>>> observers_ =
      std::make_shared<std::map<unsigned long, std::pair<std::string, Observer>>>();
  unsigned long nextObserver_ = 1;
};
