#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class NSError;
class NSURL;
class UIButton;
class UIImage;
class UIImageView;

// Where a loaded picture came from.
enum ImageCacheType {
  ImageCacheTypeNone = 0,  // downloaded
  ImageCacheTypeDisk = 1,
  ImageCacheTypeMemory = 2,
};

// Told once a load ends (not when it is cancelled or superseded): the
// picture, or nullptr and the error. Always on the main run loop.
using ImageLoadCompletion =
    std::function<void(const std::shared_ptr<UIImage>& image, const std::shared_ptr<NSError>& error,
                       ImageCacheType cacheType, const std::shared_ptr<NSURL>& imageURL)>;

// Pictures of image views and buttons loaded from http and https URLs, with
// a memory cache and a disk cache (the downloaded bytes, one file per URL in
// Library/Caches/ImageCache).
//
// Loading into a view shows the placeholder at once; a picture in the memory
// cache is shown at once too, one on disk or on the network once it has
// arrived (the same URL asked for by several views is downloaded once).
// Files are read and pictures decoded on a thread of their own, never on the
// main run loop; the outcome comes back to the main run loop. A
// newer load into the same view (or the same button state) cancels the older
// one, and so does a plain image set on the view meanwhile: the older
// picture is then never shown. A URL that is missing or not http(s), or a
// picture that cannot be decoded, leaves the placeholder and reports an
// error. A view that is gone gets nothing.
namespace ImageLoader {

void setImageWithURL_placeholderImage_completed(const std::shared_ptr<UIImageView>& imageView,
                                                const std::shared_ptr<NSURL>& url,
                                                const std::shared_ptr<UIImage>& placeholder,
                                                ImageLoadCompletion completed = {});
inline void setImageWithURL_placeholderImage(const std::shared_ptr<UIImageView>& imageView,
                                             const std::shared_ptr<NSURL>& url,
                                             const std::shared_ptr<UIImage>& placeholder) {
  setImageWithURL_placeholderImage_completed(imageView, url, placeholder);
}
// Cancels the view's running load (its completion is not called).
void cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& imageView);
// The URL of the view's last load, or nullptr.
std::shared_ptr<NSURL> imageURL(const std::shared_ptr<UIImageView>& imageView);

// The same for a button's image of one control state.
void setImageWithURL_forState_placeholderImage_completed(const std::shared_ptr<UIButton>& button,
                                                         const std::shared_ptr<NSURL>& url, unsigned state,
                                                         const std::shared_ptr<UIImage>& placeholder,
                                                         ImageLoadCompletion completed = {});
inline void setImageWithURL_forState_placeholderImage(const std::shared_ptr<UIButton>& button,
                                                      const std::shared_ptr<NSURL>& url, unsigned state,
                                                      const std::shared_ptr<UIImage>& placeholder) {
  setImageWithURL_forState_placeholderImage_completed(button, url, state, placeholder);
}
void cancelImageLoadForState(const std::shared_ptr<UIButton>& button, unsigned state);

// --- The cache ---
// The folder of the disk cache.
std::string diskCachePath();
// The cache file of a URL (MD5 of its absolute text).
std::string cachePathForURL(const std::shared_ptr<NSURL>& url);
// Bytes of all files in the disk cache, and their count.
std::uint64_t diskCacheSize();
std::size_t diskCacheCount();
// The picture of a URL in the memory cache, or nullptr.
std::shared_ptr<UIImage> imageFromMemoryCache(const std::shared_ptr<NSURL>& url);
// Empties the memory cache.
void clearMemory();
// Empties the disk cache; the completion then runs on the main run loop.
void clearDiskOnCompletion(std::function<void()> completion);
// Bytes of decoded pixels the memory cache may hold (least recently used
// pictures leave first). 16 MB unless set.
void setMemoryCacheLimit(std::uint64_t bytes);

// Forgets the memory cache and every running load (tests; the disk cache
// follows the sandbox).
void resetForTesting();
// Holds (or lets go) the decode thread before its next job, and the number of
// reads and decodes queued or running on it (tests).
void setDecodingSuspendedForTesting(bool suspended);
std::size_t pendingDecodeCountForTesting();

}  // namespace ImageLoader
