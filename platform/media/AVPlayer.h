#pragma once

#include <memory>

#include "foundation/NSObject.h"
#include "media/CallRecord.h"

class AVPlayerItem;

// Stand-in for the audio-visual player: it plays one item at a time on the
// process's media engine. Replacing the item closes the old item's stream and
// opens the new one's; play and pause drive the current stream. What it was
// asked is recorded in calls() ("replace URL", "play", "pause").
class AVPlayer : public NSObject {
 public:
  AVPlayer() = default;
  ~AVPlayer() override;
  static std::shared_ptr<AVPlayer> playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item);

  const std::shared_ptr<AVPlayerItem>& currentItem() const { return item_; }
  void replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item);
  void play();
  void pause();

  CallRecord& callRecord() { return calls_; }

 private:
  std::shared_ptr<AVPlayerItem> item_;
  double rate_ = 0;
  CallRecord calls_;
};
