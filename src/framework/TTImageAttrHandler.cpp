#include "framework/TTImageAttrHandler.h"

#include <utility>

#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "portal/NSString+XB.h"
#include "uikit/UIApplication.h"

namespace {

// The next keyword at or after `from`: "[", one or more characters that are
// neither bracket, "]" (the leftmost match, as a search with the pattern
// \[[^\[\]]+\] finds it). UTF-8 continuation bytes are never brackets, so
// scanning bytes scans characters. Answers the start and length, or npos.
std::pair<std::size_t, std::size_t> nextKeyword(const std::string& text, std::size_t from) {
  for (std::size_t start = text.find('[', from); start != std::string::npos; start = text.find('[', start + 1)) {
    const std::size_t end = text.find_first_of("[]", start + 1);
    if (end == std::string::npos) break;  // no closing bracket anywhere after
    if (text[end] == ']' && end > start + 1) return {start, end - start + 1};
  }
  return {std::string::npos, 0};
}

// The file's bytes when the URL is a file URL that can be read.
std::optional<std::string> readFileURL(const std::shared_ptr<NSURL>& url) {
  if (!url || !url->isFileURL()) return std::nullopt;
  std::string data;
  if (!FileUtil::readFile(url->path(), data)) return std::nullopt;
  return data;
}

}  // namespace

TTImageAttrHandler::TTImageAttrHandler() {
  // The token ends the registration when this handler goes, so `this` is
  // never reached after destruction.
  memoryWarning_ = NSNotificationCenter::defaultCenter().addObserverForName(
      UIApplicationDidReceiveMemoryWarningNotification, [this](const NSNotification&) { clearMemory(); });
}

TTImageAttrHandler::~TTImageAttrHandler() { memoryWarning_.cancel(); }

void TTImageAttrHandler::clearMemory() { cache.clear(); }

std::optional<std::vector<std::string>> TTImageAttrHandler::splitStringWithImageKeywords(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::vector<std::string> pieces;
  std::size_t cursor = 0;
  while (true) {
    const auto [start, length] = nextKeyword(text, cursor);
    if (start == std::string::npos) break;
    if (start > cursor) pieces.push_back(text.substr(cursor, start - cursor));
    pieces.push_back(text.substr(start, length));
    cursor = start + length;
  }
  if (cursor < text.size()) pieces.push_back(text.substr(cursor));
  return pieces;
}

bool TTImageAttrHandler::isImageKeyword(const std::string& text) { return text == "[微笑]"; }

std::optional<TTImageAttr> TTImageAttrHandler::getImageAttrWithKeyword(const std::string& keyword) {
  auto url = resourceURL("002", "gif");
  if (!url) return std::nullopt;  // the artwork is missing: the keyword stays text
  return TTImageAttr{"18", "16", "2", url};
}

std::optional<std::shared_ptr<UIImage>> TTImageAttrHandler::getImageWithFileURL(const std::shared_ptr<NSURL>& url) {
  if (!url) return std::shared_ptr<UIImage>();
  const std::string key = NSString_XB::md5Hash(url->path());
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto* image = std::get_if<std::shared_ptr<UIImage>>(&it->second)) return *image;
  }
  auto data = readFileURL(url);
  std::shared_ptr<UIImage> image = data ? UIImage::imageWithData(*data) : nullptr;
  if (image) cache[key] = image;
  return image;
}

std::optional<std::shared_ptr<const TTGifAttr>> TTImageAttrHandler::getGifAttrWithFileURL(
    const std::shared_ptr<NSURL>& url) {
  if (!url) return std::shared_ptr<const TTGifAttr>();
  const std::string path = url->path();
  const std::string gifKey = NSString_XB::md5Hash("gif" + path);
  if (auto it = cache.find(gifKey); it != cache.end()) {
    if (auto* gif = std::get_if<std::shared_ptr<const TTGifAttr>>(&it->second)) return *gif;
  }
  const std::string dataKey = NSString_XB::md5Hash("data" + path);
  std::optional<std::string> data;
  if (auto it = cache.find(dataKey); it != cache.end()) {
    if (auto* bytes = std::get_if<std::string>(&it->second)) data = *bytes;
  }
  if (!data) {
    data = readFileURL(url);
    if (data) cache[dataKey] = *data;
  }
  if (!data) return std::shared_ptr<const TTGifAttr>();
  auto gif = std::make_shared<TTGifAttr>();
  TTGetGifFramesFromData(*data, gif->frames, gif->delays, gif->totalDuration, &gif->width, &gif->height);
  std::shared_ptr<const TTGifAttr> answer = gif;
  cache[gifKey] = answer;
  return answer;
}

std::shared_ptr<NSURL> TTImageAttrHandler::resourceURL(const std::string& name, const std::string& type) {
  auto path = UIImage::pathForResource(name + "." + type);
  if (!path) return nullptr;
  return NSURL::fileURLWithPath(*path);
}
