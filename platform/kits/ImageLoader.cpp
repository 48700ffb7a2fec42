#include "kits/ImageLoader.h"

#include <filesystem>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "foundation/DispatchQueue.h"
#include "foundation/HexText.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "kits/CryptoLibrary.h"
#include "net/HTTPOperationQueue.h"
#include "net/HTTPRequestOperation.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"

namespace {

constexpr const char* kCacheFolder = "ImageCache";
constexpr const char* kImageViewLoadKey = "ImageLoader.load";
constexpr const char* kImageViewURLKey = "ImageLoader.url";
// About five screens of pixels (17 pictures of 640 × 360): pictures a
// screen shows are held by its views anyway, the rest come back from disk.
constexpr std::uint64_t kDefaultMemoryLimit = 16ull * 1024 * 1024;

std::string md5Hex(const std::string& text) {
  // Fetched once: EVP_md5() given to EVP_Digest is looked up again among the
  // providers at every call.
  static const EVP_MD* const md5 = [] {
    const EVP_MD* fetched = cryptoLibrary().EVP_MD_fetch(nullptr, "MD5", nullptr);
    return fetched ? fetched : cryptoLibrary().EVP_md5();
  }();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  cryptoLibrary().EVP_Digest(text.data(), text.size(), digest, &length, md5, nullptr);
  return HexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// One load into one view (or button state). It ends when the picture is
// applied, when it fails, or when it is cancelled.
struct Ticket {
  std::shared_ptr<NSURL> url;
  std::string key;
  ImageLoadCompletion completion;
  // Shows the picture; answers false when the view is gone or its image
  // was replaced meanwhile.
  std::function<bool(const std::shared_ptr<UIImage>&)> apply;
  // Whether the view still shows what the load put there.
  std::function<bool()> stillOwnsView;
  std::function<void()> forget;  // drops the view's link to this ticket
  bool cancelled = false;
};

// One picture in flight, shared by every ticket of its URL.
struct Download {
  std::string key;
  std::shared_ptr<NSURL> url;
  std::vector<std::shared_ptr<Ticket>> waiters;
  std::shared_ptr<HTTPRequestOperation> operation;
};

struct LoaderState {
  std::map<std::string, std::shared_ptr<Download>> downloads;
  // Least recently used first.
  std::list<std::pair<std::string, std::shared_ptr<UIImage>>> memory;
  std::unordered_map<std::string, decltype(memory)::iterator> memoryIndex;
  std::uint64_t memoryBytes = 0;
  std::uint64_t memoryLimit = kDefaultMemoryLimit;
  // Keeps each transfer alive until its completion has run.
  std::shared_ptr<HTTPOperationQueue> queue = std::make_shared<HTTPOperationQueue>();
};

LoaderState& loader() {
  static auto* state = new LoaderState();  // lives for the process
  return *state;
}

std::uint64_t costOf(const UIImage& image) {
  const std::uint64_t frames = std::max<std::size_t>(1, image.images().size());
  return static_cast<std::uint64_t>(std::max(1, image.pixelWidth())) * std::max(1, image.pixelHeight()) * 4 * frames;
}

void memoryStore(const std::string& key, const std::shared_ptr<UIImage>& image) {
  auto& s = loader();
  if (auto it = s.memoryIndex.find(key); it != s.memoryIndex.end()) {
    s.memoryBytes -= costOf(*it->second->second);
    s.memory.erase(it->second);
    s.memoryIndex.erase(it);
  }
  const std::uint64_t cost = costOf(*image);
  if (cost > s.memoryLimit) return;
  s.memory.emplace_back(key, image);
  s.memoryIndex[key] = std::prev(s.memory.end());
  s.memoryBytes += cost;
  while (s.memoryBytes > s.memoryLimit && !s.memory.empty()) {
    auto& oldest = s.memory.front();
    s.memoryBytes -= costOf(*oldest.second);
    s.memoryIndex.erase(oldest.first);
    s.memory.pop_front();
  }
}

std::shared_ptr<UIImage> memoryLookup(const std::string& key) {
  auto& s = loader();
  auto it = s.memoryIndex.find(key);
  if (it == s.memoryIndex.end()) return nullptr;
  s.memory.splice(s.memory.end(), s.memory, it->second);  // now the most recent
  return it->second->second;
}

std::string cacheFileForKey(const std::string& key) {
  return FileUtil::join(ImageLoader::diskCachePath(), md5Hex(key));
}

void finishTicket(const std::shared_ptr<Ticket>& ticket, const std::shared_ptr<UIImage>& image,
                  const std::shared_ptr<NSError>& error, ImageCacheType type) {
  if (ticket->cancelled) return;
  ticket->cancelled = true;
  if (ticket->forget) ticket->forget();
  if (image) {
    if (!ticket->apply(image)) return;
  } else if (!ticket->stillOwnsView()) {
    return;
  }
  if (ticket->completion) ticket->completion(image, error, type, ticket->url);
}

// Ends a download: every waiting ticket gets the outcome.
void finishDownload(const std::shared_ptr<Download>& download, const std::shared_ptr<UIImage>& image,
                    const std::shared_ptr<NSError>& error, ImageCacheType type) {
  auto& s = loader();
  auto it = s.downloads.find(download->key);
  if (it == s.downloads.end() || it->second != download) return;  // cancelled or reset
  s.downloads.erase(it);
  if (image) memoryStore(download->key, image);
  auto waiters = std::move(download->waiters);
  for (auto& ticket : waiters) finishTicket(ticket, image, error, type);
}

// The queue that reads and decodes pictures, so that the main run loop
// never waits for a decoder (a large or many-framed picture takes long).
// Jobs run one at a time, in order; each posts its outcome to the main run
// loop, where it is applied only if its download is still wanted.
DispatchQueue& decodeQueue() {
  static auto* queue = new DispatchQueue("ImageLoader.decode");  // never destroyed: its thread runs until exit
  return *queue;
}

// Whether the download is still the one running for its key (not cancelled,
// superseded or reset meanwhile).
bool isCurrentDownload(const std::shared_ptr<Download>& download) {
  auto& s = loader();
  auto it = s.downloads.find(download->key);
  return it != s.downloads.end() && it->second == download;
}

void startNetworkLoad(const std::shared_ptr<Download>& download) {
  HTTPRequest request;
  request.method = "GET";
  request.URLString = download->url->absoluteString();
  request.maximumResponseBytes = kHTTPMaximumPictureBytes;
  auto operation = std::make_shared<HTTPRequestOperation>(std::move(request));
  std::weak_ptr<Download> weak = download;
  operation->setCompletionBlockWithSuccess_failure(
      [weak](const std::shared_ptr<HTTPRequestOperation>& op, const nlohmann::json*) {
        auto download = weak.lock();
        if (!download || !isCurrentDownload(download)) return;
        // Decoded and kept on disk off the main thread. The job holds no
        // strong reference to the download: the download, its tickets and
        // what they capture are only ever released on the main thread.
        const std::string key = download->key;
        // The transfer is over but the download is not: later loads of the
        // URL join it while it decodes.
        download->operation = nullptr;
        decodeQueue().async([weak, key, data = op->responseData()] {
          std::shared_ptr<UIImage> image = UIImage::imageWithData(data);
          if (image && FileUtil::createDirectories(ImageLoader::diskCachePath())) {
            FileUtil::writeFileAtomically(cacheFileForKey(key), data);
          }
          RunLoop::main().post([weak, image = std::move(image)] {
            auto download = weak.lock();
            if (!download) return;
            if (!image) {
              finishDownload(download, nullptr,
                             NSError::withDescription(NSURLErrorDomain, NSURLErrorCannotDecodeContentData,
                                                      "The picture could not be decoded."),
                             ImageCacheTypeNone);
              return;
            }
            finishDownload(download, image, nullptr, ImageCacheTypeNone);
          });
        });
      },
      [weak](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>& error) {
        if (auto download = weak.lock()) finishDownload(download, nullptr, error, ImageCacheTypeNone);
      });
  download->operation = operation;
  loader().queue->addOperation(operation);
}

// Looks on disk (read and decoded on the decode thread), then on the network.
void startDownload(const std::shared_ptr<Download>& download) {
  std::weak_ptr<Download> weak = download;
  const std::string file = cacheFileForKey(download->key);
  decodeQueue().async([weak, file] {
    std::shared_ptr<UIImage> image;
    std::string data;
    if (FileUtil::readFile(file, data)) image = UIImage::imageWithData(data);
    RunLoop::main().post([weak, image = std::move(image)] {
      auto download = weak.lock();
      if (!download || !isCurrentDownload(download)) return;
      if (image) {
        finishDownload(download, image, nullptr, ImageCacheTypeDisk);
      } else {
        startNetworkLoad(download);
      }
    });
  });
}

void cancelTicket(const std::shared_ptr<Ticket>& ticket) {
  if (!ticket || ticket->cancelled) return;
  ticket->cancelled = true;
  auto& s = loader();
  auto it = s.downloads.find(ticket->key);
  if (it == s.downloads.end()) return;
  auto download = it->second;
  auto& waiters = download->waiters;
  waiters.erase(std::remove(waiters.begin(), waiters.end(), ticket), waiters.end());
  if (waiters.empty()) {
    s.downloads.erase(it);
    if (download->operation) download->operation->cancel();
  }
}

std::shared_ptr<NSError> unsupportedURLError(const std::shared_ptr<NSURL>& url) {
  return NSError::withDescription(NSURLErrorDomain, url ? NSURLErrorUnsupportedURL : NSURLErrorBadURL,
                                  url ? "Only http and https pictures are loaded." : "No picture URL.");
}

// The common road of views and buttons. The placeholder is already shown.
void load(const std::shared_ptr<Ticket>& ticket, const std::shared_ptr<UIResponder>& owner) {
  if (!ticket->url || !ticket->url->isHTTPURL()) {
    ticket->cancelled = true;
    if (ticket->forget) ticket->forget();
    if (!ticket->completion) return;
    std::weak_ptr<UIResponder> weakOwner = owner;
    auto error = unsupportedURLError(ticket->url);
    RunLoop::main().post([ticket, weakOwner, error] {
      if (weakOwner.lock() && ticket->stillOwnsView())
        ticket->completion(nullptr, error, ImageCacheTypeNone, ticket->url);
    });
    return;
  }
  if (auto image = memoryLookup(ticket->key)) {
    ticket->cancelled = true;
    if (ticket->forget) ticket->forget();
    if (ticket->apply(image) && ticket->completion) {
      ticket->completion(image, nullptr, ImageCacheTypeMemory, ticket->url);
    }
    return;
  }
  auto& s = loader();
  auto& download = s.downloads[ticket->key];
  // Join the download in flight; one whose transfer ended without a word
  // (its callbacks dropped) is started over.
  const bool ended =
      download && download->operation && (download->operation->isFinished() || download->operation->isCancelled());
  if (download && !ended) {
    download->waiters.push_back(ticket);
    return;
  }
  download = std::make_shared<Download>();
  download->key = ticket->key;
  download->url = ticket->url;
  download->waiters.push_back(ticket);
  startDownload(download);
}

std::string buttonLoadKey(unsigned state) { return std::string(kImageViewLoadKey) + "." + std::to_string(state); }

std::shared_ptr<Ticket> ticketOf(UIResponder& owner, const std::string& key) {
  auto* held = owner.associatedValueAs<std::shared_ptr<Ticket>>(key);
  return held ? *held : nullptr;
}

// A forget function that drops the owner's link only while it is still this ticket.
std::function<void()> forgetter(const std::shared_ptr<UIResponder>& owner, const std::string& key,
                                const std::weak_ptr<Ticket>& ticket) {
  std::weak_ptr<UIResponder> weakOwner = owner;
  return [weakOwner, key, ticket] {
    auto o = weakOwner.lock();
    if (!o) return;
    auto* held = o->associatedValueAs<std::shared_ptr<Ticket>>(key);
    if (held && *held == ticket.lock()) o->setAssociatedValue(key, std::any());
  };
}

}  // namespace

namespace ImageLoader {

void setImageWithURL_placeholderImage_completed(const std::shared_ptr<UIImageView>& imageView,
                                                const std::shared_ptr<NSURL>& url,
                                                const std::shared_ptr<UIImage>& placeholder,
                                                ImageLoadCompletion completed) {
  if (!imageView) return;
  cancelTicket(ticketOf(*imageView, kImageViewLoadKey));
  imageView->setAssociatedValue(kImageViewURLKey, url);
  imageView->setImage(placeholder);

  auto ticket = std::make_shared<Ticket>();
  ticket->url = url;
  ticket->key = url ? url->absoluteString() : "";
  ticket->completion = std::move(completed);
  std::weak_ptr<UIImageView> weakView = imageView;
  std::shared_ptr<UIImage> shown = placeholder;
  ticket->stillOwnsView = [weakView, shown] {
    auto view = weakView.lock();
    return view && view->image() == shown;
  };
  ticket->apply = [weakView, shown](const std::shared_ptr<UIImage>& image) {
    auto view = weakView.lock();
    if (!view || view->image() != shown) return false;
    view->setImage(image);
    return true;
  };
  ticket->forget = forgetter(imageView, kImageViewLoadKey, ticket);
  imageView->setAssociatedValue(kImageViewLoadKey, ticket);
  load(ticket, imageView);
}

void cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& imageView) {
  if (!imageView) return;
  cancelTicket(ticketOf(*imageView, kImageViewLoadKey));
  imageView->setAssociatedValue(kImageViewLoadKey, std::any());
}

std::shared_ptr<NSURL> imageURL(const std::shared_ptr<UIImageView>& imageView) {
  if (!imageView) return nullptr;
  auto* url = imageView->associatedValueAs<std::shared_ptr<NSURL>>(kImageViewURLKey);
  return url ? *url : nullptr;
}

void setImageWithURL_forState_placeholderImage_completed(const std::shared_ptr<UIButton>& button,
                                                         const std::shared_ptr<NSURL>& url, unsigned state,
                                                         const std::shared_ptr<UIImage>& placeholder,
                                                         ImageLoadCompletion completed) {
  if (!button) return;
  const std::string key = buttonLoadKey(state);
  cancelTicket(ticketOf(*button, key));
  button->setImage_forState(placeholder, state);

  auto ticket = std::make_shared<Ticket>();
  ticket->url = url;
  ticket->key = url ? url->absoluteString() : "";
  ticket->completion = std::move(completed);
  std::weak_ptr<UIButton> weakButton = button;
  std::shared_ptr<UIImage> shown = placeholder;
  ticket->stillOwnsView = [weakButton, shown, state] {
    auto b = weakButton.lock();
    return b && b->imageForState(state) == shown;
  };
  ticket->apply = [weakButton, shown, state](const std::shared_ptr<UIImage>& image) {
    auto b = weakButton.lock();
    if (!b || b->imageForState(state) != shown) return false;
    b->setImage_forState(image, state);
    return true;
  };
  ticket->forget = forgetter(button, key, ticket);
  button->setAssociatedValue(key, ticket);
  load(ticket, button);
}

void cancelImageLoadForState(const std::shared_ptr<UIButton>& button, unsigned state) {
  if (!button) return;
  const std::string key = buttonLoadKey(state);
  cancelTicket(ticketOf(*button, key));
  button->setAssociatedValue(key, std::any());
}

std::string diskCachePath() { return FileUtil::join(Sandbox::cachesDirectory(), kCacheFolder); }

std::string cachePathForURL(const std::shared_ptr<NSURL>& url) {
  return url ? cacheFileForKey(url->absoluteString()) : std::string();
}

std::uint64_t diskCacheSize() {
  std::uint64_t total = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(diskCachePath(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      const auto size = it->file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  return total;
}

std::size_t diskCacheCount() {
  std::size_t count = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(diskCachePath(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) ++count;
  }
  return count;
}

std::shared_ptr<UIImage> imageFromMemoryCache(const std::shared_ptr<NSURL>& url) {
  return url ? memoryLookup(url->absoluteString()) : nullptr;
}

void clearMemory() {
  auto& s = loader();
  s.memory.clear();
  s.memoryIndex.clear();
  s.memoryBytes = 0;
}

void clearDiskOnCompletion(std::function<void()> completion) {
  std::error_code ec;
  std::filesystem::remove_all(diskCachePath(), ec);
  FileUtil::createDirectories(diskCachePath());
  if (completion) RunLoop::main().post(std::move(completion));
}

void setMemoryCacheLimit(std::uint64_t bytes) {
  auto& s = loader();
  s.memoryLimit = bytes;
  while (s.memoryBytes > s.memoryLimit && !s.memory.empty()) {
    auto& oldest = s.memory.front();
    s.memoryBytes -= costOf(*oldest.second);
    s.memoryIndex.erase(oldest.first);
    s.memory.pop_front();
  }
}

void setDecodingSuspendedForTesting(bool suspended) { decodeQueue().setSuspended(suspended); }

std::size_t pendingDecodeCountForTesting() { return decodeQueue().pendingCount(); }

void resetForTesting() {
  auto& s = loader();
  auto downloads = std::move(s.downloads);
  s.downloads.clear();
  for (auto& [key, download] : downloads) {
    for (auto& ticket : download->waiters) ticket->cancelled = true;
    if (download->operation) download->operation->cancel();
  }
  clearMemory();
  s.memoryLimit = kDefaultMemoryLimit;
}

}  // namespace ImageLoader
