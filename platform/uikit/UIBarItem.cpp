/*
 * Stores a bar item's title, image, enabled flag and per-state title attributes; each setter here
 * ends by calling itemDidChange so the showing bar can refresh, while setTag does not.
 */
#include "uikit/UIBarItem.h"

#include "graphics/UIImage.h"

void UIBarItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  itemDidChange();
}

void UIBarItem::setImage(std::shared_ptr<UIImage> image) {
  image_ = std::move(image);
  itemDidChange();
}

void UIBarItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  itemDidChange();
}

void UIBarItem::setTitleTextAttributes_forState(const NSAttributes& attributes, unsigned state) {
  titleAttributes_[state] = attributes;
  itemDidChange();
}

std::optional<NSAttributes> UIBarItem::titleTextAttributesForState(unsigned state) const {
  auto it = titleAttributes_.find(state);
  // Exact match only: a state with no entry gives nothing, with no fallback to the normal state.
  if (it == titleAttributes_.end()) return std::nullopt;
  return it->second;
}

void UIBarItem::clearTitleTextAttributes() {
  titleAttributes_.clear();
  itemDidChange();
}
