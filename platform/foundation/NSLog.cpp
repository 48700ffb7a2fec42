#include "foundation/NSLog.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/StringText.h"

namespace {
std::mutex gLogMutex;
bool gCapturing = false;
std::vector<std::string> gLines;
}  // namespace

void NSLog(const std::string& text) {
  const std::string line = Log::withoutCredentials(text);
  std::lock_guard lock(gLogMutex);
  if (gCapturing) {
    gLines.push_back(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

namespace Log {
namespace {
constexpr const char* kHidden = "****";

bool logEndsValue(char c) {
  return c == '&' || c == '#' || c == ';' || c == '"' || c == '\'' || c == '<' || c == '>' ||
         std::isspace(static_cast<unsigned char>(c));
}

bool logStartsItem(const std::string& text, std::size_t at) {
  return at == 0 || std::strchr("?&;\"' \t\n", text[at - 1]) != nullptr;
}
}  // namespace

std::string withoutCredentials(const std::string& text) {
  const std::string lower = StringText::lowercase(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // A query item: password=VALUE or pwd=VALUE.
    bool item = false;
    for (const char* key : {"password=", "pwd="}) {
      const std::size_t length = std::strlen(key);
      if (lower.compare(at, length, key) == 0 && logStartsItem(text, at)) {
        std::size_t end = at + length;
        while (end < text.size() && !logEndsValue(text[end])) ++end;
        out += text.substr(at, length);
        if (end > at + length) out += kHidden;
        at = end;
        item = true;
        break;
      }
    }
    if (item) continue;
    // A URL's user information: scheme://user:password@host.
    if (text.compare(at, 3, "://") == 0) {
      std::size_t end = at + 3;
      while (end < text.size() && !std::strchr("/?#@ \t\n\"'<>", text[end])) ++end;
      const std::size_t colon = text.find(':', at + 3);
      if (end < text.size() && text[end] == '@' && colon < end) {
        out += text.substr(at, colon + 1 - at) + kHidden + "@";
        at = end + 1;
        continue;
      }
    }
    out += text[at++];
  }
  return out;
}

void beginCapture() {
  std::lock_guard lock(gLogMutex);
  gCapturing = true;
  gLines.clear();
}
std::vector<std::string> endCapture() {
  std::lock_guard lock(gLogMutex);
  gCapturing = false;
  return std::move(gLines);
}
std::vector<std::string> captured() {
  std::lock_guard lock(gLogMutex);
  return gLines;
}
}  // namespace Log
