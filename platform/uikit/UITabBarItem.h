#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uikit/UIBarItem.h"

// An item of a tab bar: title, image, selected image, tag and badge. Title
// attributes set on UITabBarItem::appearance() apply to every item that has
// none of its own for that state.
class UITabBarItem : public UIBarItem {
 public:
  UITabBarItem() = default;
  UITabBarItem(std::optional<std::string> title, std::shared_ptr<UIImage> image, long tag);
  UITabBarItem(std::optional<std::string> title, std::shared_ptr<UIImage> image,
               std::shared_ptr<UIImage> selectedImage);

  const std::shared_ptr<UIImage>& selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::shared_ptr<UIImage> image);

  // The attributes for a state: the item's own, else the appearance's.
  std::optional<NSAttributes> effectiveTitleTextAttributesForState(unsigned state) const;

  // The shared appearance of every tab bar item.
  static std::shared_ptr<UITabBarItem> appearance();
  // Forgets the appearance's attributes (tests).
  static void resetAppearanceForTesting();

  // Used by the tab bar that shows the item.
  void setChangeObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 protected:
  void itemDidChange() override;

 private:
  std::shared_ptr<UIImage> selectedImage_;
  std::function<void()> observer_;
};
