#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"
#include "uikit/NSAttributedString.h"

class UIImage;

// Common part of bar button items and tab bar items: title, image, tag,
// enabled, and title attributes per control state.
class UIBarItem : public NSObject {
 public:
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // Title attributes for a control state (UIControlState values).
  void setTitleTextAttributes_forState(const NSAttributes& attributes, unsigned state);
  void clearTitleTextAttributes();
  // The attributes set for the state, or nothing.
  std::optional<NSAttributes> titleTextAttributesForState(unsigned state) const;

 protected:
  // Tells whoever shows the item that it changed.
  virtual void itemDidChange() {}

 private:
  std::optional<std::string> title_;
  std::shared_ptr<UIImage> image_;
  long tag_ = 0;
  bool enabled_ = true;
  std::map<unsigned, NSAttributes> titleAttributes_;
};
