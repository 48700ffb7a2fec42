/*
 * Builds tab bar items and resolves their title attributes: an item's own attributes for a state
 * come first, else those of one shared appearance item created on first use. Changing the selected
 * image calls itemDidChange, which runs the observer the showing tab bar installed.
 */
#include "uikit/UITabBarItem.h"

#include "graphics/UIImage.h"

UITabBarItem::UITabBarItem(std::optional<std::string> title, std::shared_ptr<UIImage> image, long tag) {
  UIBarItem::setTitle(std::move(title));
  UIBarItem::setImage(std::move(image));
  setTag(tag);
}

UITabBarItem::UITabBarItem(std::optional<std::string> title, std::shared_ptr<UIImage> image,
                           std::shared_ptr<UIImage> selectedImage)
    : selectedImage_(std::move(selectedImage)) {
  UIBarItem::setTitle(std::move(title));
  UIBarItem::setImage(std::move(image));
}

void UITabBarItem::setSelectedImage(std::shared_ptr<UIImage> image) {
  selectedImage_ = std::move(image);
  itemDidChange();
}

std::shared_ptr<UITabBarItem> UITabBarItem::appearance() {
  static const auto shared = std::make_shared<UITabBarItem>();
  return shared;
}

void UITabBarItem::resetAppearanceForTesting() { appearance()->clearTitleTextAttributes(); }

std::optional<NSAttributes> UITabBarItem::effectiveTitleTextAttributesForState(unsigned state) const {
  if (auto own = titleTextAttributesForState(state)) return own;
  auto shared = appearance();
  if (shared.get() != this) return shared->titleTextAttributesForState(state);
  return std::nullopt;
}

void UITabBarItem::itemDidChange() {
  if (observer_) {
    // The observer is copied before the call so the running function stays alive even if it
    // replaces or clears observer_ while it runs.
    auto observer = observer_;
    observer();
  }
}
