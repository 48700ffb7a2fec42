#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"
#include "kits/TTGifFrames.h"
#include "kits/TTImageAttrDelegate.h"

class NSURL;
class UIImage;

// Base image-attribute handler of the attributed label: splits a text at
// bracketed keywords ("[微笑]"), takes "[微笑]" for an image keyword, and
// gives every keyword the same inline GIF. Decoded images, raw file data and
// GIF descriptions are kept in a memory cache under the MD5 text of their
// keys until a memory warning empties it.
class TTImageAttrHandler : public NSObject, public TTImageAttrDelegate {
 public:
  TTImageAttrHandler();
  ~TTImageAttrHandler() override;

  // Empties the cache (also on the platform's memory warning).
  void clearMemory();

  // TTImageAttrDelegate:
  std::optional<std::vector<std::string>> splitStringWithImageKeywords(const std::string& text) override;
  bool isImageKeyword(const std::string& text) override;
  std::optional<TTImageAttr> getImageAttrWithKeyword(const std::string& keyword) override;
  std::optional<std::shared_ptr<UIImage>> getImageWithFileURL(const std::shared_ptr<NSURL>& url) override;
  std::optional<std::shared_ptr<const TTGifAttr>> getGifAttrWithFileURL(const std::shared_ptr<NSURL>& url) override;

  // Number of cache entries (for tests and diagnostics).
  std::size_t cacheCount() const { return cache.size(); }

 protected:
  // The file URL of an application resource of a name and type, or nullptr.
  static std::shared_ptr<NSURL> resourceURL(const std::string& name, const std::string& type);

 private:
  using Entry = std::variant<std::shared_ptr<UIImage>, std::string, std::shared_ptr<const TTGifAttr>>;
  std::map<std::string, Entry> cache;
  // Declared last: ends the observation before anything else goes.
  Subscription memoryWarning_;
};
