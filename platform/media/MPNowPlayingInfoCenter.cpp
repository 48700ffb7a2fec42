/*
 * Keeps one process-wide now-playing centre in a slot that defaultCenter hands out, or withholds
 * while the slot is switched off. Every setNowPlayingInfo stores the current information and
 * appends it to a history, and the readers pick typed values out of the current map.
 */
#include "media/MPNowPlayingInfoCenter.h"

namespace {

struct NowPlayingCentreSlot {
  std::shared_ptr<MPNowPlayingInfoCenter> centre = std::make_shared<MPNowPlayingInfoCenter>();
  bool available = true;
};

NowPlayingCentreSlot& nowPlayingCentreSlot() {
  // The slot is allocated on the heap and never freed, so it is not destroyed at exit.
  static auto* slot = new NowPlayingCentreSlot;
  return *slot;
}

}  // namespace

std::shared_ptr<MPNowPlayingInfoCenter> MPNowPlayingInfoCenter::defaultCenter() {
  auto& slot = nowPlayingCentreSlot();
  return slot.available ? slot.centre : nullptr;
}

void MPNowPlayingInfoCenter::setNowPlayingInfo(std::optional<MPNowPlayingInfo> info) {
  // Copying into info_ must come before the move, which leaves info empty.
  info_ = info;
  assignments_.push_back(std::move(info));
}

std::optional<std::string> MPNowPlayingInfoCenter::stringValue(const std::string& key) const {
  if (!info_) return std::nullopt;
  auto it = info_->find(key);
  if (it == info_->end()) return std::nullopt;
  // The pointer form of any_cast yields null for a value of another type, so a non-string value
  // reads as nothing.
  if (auto* text = std::any_cast<std::string>(&it->second)) return *text;
  return std::nullopt;
}

std::shared_ptr<MPMediaItemArtwork> MPNowPlayingInfoCenter::artwork() const {
  if (!info_) return nullptr;
  auto it = info_->find(MPMediaItemPropertyArtwork);
  if (it == info_->end()) return nullptr;
  if (auto* art = std::any_cast<std::shared_ptr<MPMediaItemArtwork>>(&it->second)) return *art;
  return nullptr;
}

void MPNowPlayingInfoCenter::setAvailableForTesting(bool available) { nowPlayingCentreSlot().available = available; }

void MPNowPlayingInfoCenter::resetForTesting() {
  auto& slot = nowPlayingCentreSlot();
  // A fresh centre replaces the old one, and callers still holding the old pointer keep the old
  // object with its history.
  slot.centre = std::make_shared<MPNowPlayingInfoCenter>();
  slot.available = true;
}
