#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

class UIImage;

// Keys of the now-playing information.
inline constexpr const char* MPMediaItemPropertyTitle = "title";
inline constexpr const char* MPMediaItemPropertyArtist = "artist";
inline constexpr const char* MPMediaItemPropertyArtwork = "artwork";

// A picture for the lock screen.
class MPMediaItemArtwork : public NSObject {
 public:
  explicit MPMediaItemArtwork(std::shared_ptr<UIImage> image) : image_(std::move(image)) {}
  static std::shared_ptr<MPMediaItemArtwork> initWithImage(std::shared_ptr<UIImage> image) {
    return std::make_shared<MPMediaItemArtwork>(std::move(image));
  }
  const std::shared_ptr<UIImage>& image() const { return image_; }

 private:
  std::shared_ptr<UIImage> image_;
};

// What the lock screen and control centre show of the playing item. Values
// are strings for the title and artist, shared_ptr<MPMediaItemArtwork> for
// the artwork.
using MPNowPlayingInfo = std::map<std::string, std::any>;

// Stand-in for the now-playing centre: it keeps the information and every
// assignment made (nil ones too), so a test sees the order of changes. A
// switch makes the platform offer no centre. Main thread only.
class MPNowPlayingInfoCenter : public NSObject {
 public:
  // The centre, or nullptr while the platform offers none.
  static std::shared_ptr<MPNowPlayingInfoCenter> defaultCenter();

  const std::optional<MPNowPlayingInfo>& nowPlayingInfo() const { return info_; }
  void setNowPlayingInfo(std::optional<MPNowPlayingInfo> info);

  // Every assignment, oldest first.
  const std::vector<std::optional<MPNowPlayingInfo>>& assignments() const { return assignments_; }
  // A string value of the information shown, or nothing.
  std::optional<std::string> stringValue(const std::string& key) const;
  // The artwork shown, or nullptr.
  std::shared_ptr<MPMediaItemArtwork> artwork() const;

  // Whether the platform offers the centre (default yes).
  static void setAvailableForTesting(bool available);
  // Forgets the information and the assignments; offered again.
  static void resetForTesting();

 private:
  std::optional<MPNowPlayingInfo> info_;
  std::vector<std::optional<MPNowPlayingInfo>> assignments_;
};
