/*
 * Plays one item's stream. The rate is remembered so a new item starts at once if the player was
 * playing. Each item is attached, which opens its stream, while it is current, and detached when
 * it is replaced or the player dies.
 */
#include "media/AVPlayer.h"

#include "foundation/NSURL.h"
#include "media/AVPlayerItem.h"
#include "media/MediaBackend.h"

AVPlayer::~AVPlayer() {
  if (item_) item_->detach();
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
  auto player = std::make_shared<AVPlayer>();
  player->replaceCurrentItemWithPlayerItem(std::move(item));
  return player;
}

void AVPlayer::replaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item) {
  // Replacing with the same item does nothing, not even a call record.
  if (item == item_) return;
  if (item_) item_->detach();
  item_ = std::move(item);
  calls_.add("replace " + (item_ && item_->URL() ? item_->URL()->absoluteString() : std::string("nil")));
  if (!item_) return;
  item_->attach();
  if (rate_ != 0 && item_->stream()) item_->stream()->playAtRate(rate_);
}

void AVPlayer::play() {
  rate_ = 1;
  calls_.add("play");
  if (item_ && item_->stream()) item_->stream()->playAtRate(1);
}

void AVPlayer::pause() {
  rate_ = 0;
  calls_.add("pause");
  if (item_ && item_->stream()) item_->stream()->pause();
}
