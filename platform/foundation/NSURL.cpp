#include "foundation/NSURL.h"

#include <sys/xattr.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "foundation/NSError.h"

namespace {

// The pieces of a reference (RFC 3986, appendix B). Absent pieces stay nullopt.
struct Parts {
  std::optional<std::string> scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Characters a URL text may hold anywhere (besides "%XX" escapes); "[" and "]"
// only inside the authority, "#" only once. A table: every picture URL of a
// list page passes through here.
struct URLCharTable {
  bool allowed[256] = {};
  constexpr URLCharTable() {
    for (int c = 'a'; c <= 'z'; ++c) allowed[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) allowed[c] = true;
    for (int c = '0'; c <= '9'; ++c) allowed[c] = true;
    for (const char* p = "-._~:/?#@!$&'()*+,;="; *p; ++p) allowed[static_cast<unsigned char>(*p)] = true;
  }
};
constexpr URLCharTable kURLChars;

bool isURLChar(unsigned char c) { return kURLChars.allowed[c]; }

bool validEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
    i += 2;
  }
  return true;
}

bool validChars(std::string_view text, bool allowBrackets) {
  bool escapes = false;
  for (unsigned char c : text) {
    if (c == '%') {
      escapes = true;
      continue;
    }
    if (allowBrackets && (c == '[' || c == ']')) continue;
    if (c == '#') return false;  // checked by the caller before splitting
    if (!isURLChar(c)) return false;
  }
  return !escapes || validEscapes(text);
}

std::optional<Parts> split(std::string_view text) {
  Parts parts;
  std::string_view rest = text;
  // scheme ":" — a scheme starts with a letter and comes before any "/?#".
  const std::size_t colon = rest.find(':');
  std::size_t delimiter = 0;
  while (delimiter < rest.size() && rest[delimiter] != '/' && rest[delimiter] != '?' && rest[delimiter] != '#') ++delimiter;
  if (delimiter == rest.size()) delimiter = std::string_view::npos;
  if (colon != std::string_view::npos && colon > 0 && (delimiter == std::string_view::npos || colon < delimiter)) {
    std::string_view scheme = rest.substr(0, colon);
    bool ok = std::isalpha(static_cast<unsigned char>(scheme[0])) != 0;
    for (unsigned char c : scheme) ok = ok && (std::isalnum(c) || c == '+' || c == '-' || c == '.');
    if (!ok) return std::nullopt;
    parts.scheme = std::string(scheme);
    rest.remove_prefix(colon + 1);
  }
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    std::string_view fragment = rest.substr(hash + 1);
    if (fragment.find('#') != std::string_view::npos || !validChars(fragment, false)) return std::nullopt;
    parts.fragment = std::string(fragment);
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    std::string_view query = rest.substr(question + 1);
    if (!validChars(query, false)) return std::nullopt;
    parts.query = std::string(query);
    rest = rest.substr(0, question);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (!validChars(authority, true)) return std::nullopt;
    parts.authority = std::string(authority);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  if (!validChars(rest, false)) return std::nullopt;
  // A relative path must not look like a scheme in its first segment.
  parts.path = std::string(rest);
  return parts;
}

// RFC 3986, section 5.2.4.
std::string removeDotSegments(std::string input) {
  std::string output;
  while (!input.empty()) {
    if (input.rfind("../", 0) == 0) {
      input.erase(0, 3);
    } else if (input.rfind("./", 0) == 0) {
      input.erase(0, 2);
    } else if (input.rfind("/./", 0) == 0) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.rfind("/../", 0) == 0 || input == "/..") {
      input = input == "/.." ? "/" : input.substr(3);
      const std::size_t last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      const std::size_t next = input.find('/', input[0] == '/' ? 1 : 0);
      output += input.substr(0, next);
      input.erase(0, next == std::string::npos ? input.size() : next);
    }
  }
  return output;
}

std::string recompose(const Parts& p) {
  std::string out;
  if (p.scheme) out += *p.scheme + ":";
  if (p.authority) out += "//" + *p.authority;
  out += p.path;
  if (p.query) out += "?" + *p.query;
  if (p.fragment) out += "#" + *p.fragment;
  return out;
}

// RFC 3986, section 5.2.2 (strict: a reference with a scheme is absolute).
Parts resolve(const Parts& base, const Parts& r) {
  Parts t;
  if (r.scheme) {
    t.scheme = r.scheme;
    t.authority = r.authority;
    t.path = removeDotSegments(r.path);
    t.query = r.query;
  } else {
    if (r.authority) {
      t.authority = r.authority;
      t.path = removeDotSegments(r.path);
      t.query = r.query;
    } else {
      if (r.path.empty()) {
        t.path = base.path;
        t.query = r.query ? r.query : base.query;
      } else {
        if (r.path[0] == '/') {
          t.path = removeDotSegments(r.path);
        } else {
          // Merge (section 5.2.3).
          std::string merged;
          if (base.authority && base.path.empty()) {
            merged = "/" + r.path;
          } else {
            const std::size_t last = base.path.rfind('/');
            merged = (last == std::string::npos ? std::string() : base.path.substr(0, last + 1)) + r.path;
          }
          t.path = removeDotSegments(merged);
        }
        t.query = r.query;
      }
      t.authority = base.authority;
    }
    t.scheme = base.scheme;
  }
  t.fragment = r.fragment;
  return t;
}

}  // namespace

bool NSURL::assign(std::string_view absoluteText) {
  auto parts = split(absoluteText);
  if (!parts) return false;
  absolute_ = std::string(absoluteText);
  scheme_ = std::move(parts->scheme);
  authority_ = std::move(parts->authority);
  path_ = std::move(parts->path);
  query_ = std::move(parts->query);
  fragment_ = std::move(parts->fragment);
  host_.reset();
  port_.reset();
  user_.reset();
  password_.reset();
  if (authority_) {
    std::string_view authority = *authority_;
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view userinfo = authority.substr(0, at);
      authority.remove_prefix(at + 1);
      const std::size_t colon = userinfo.find(':');
      user_ = percentDecode(userinfo.substr(0, colon));
      if (colon != std::string_view::npos) password_ = percentDecode(userinfo.substr(colon + 1));
    }
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority[0] == '[') {
      const std::size_t close = authority.find(']');
      if (close == std::string_view::npos) return false;
      host = authority.substr(0, close + 1);
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return false;
        port = after.substr(1);
      }
    } else {
      for (char c : authority) {
        if (c == '[' || c == ']') return false;
      }
      if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
      }
    }
    if (port.size() > 5) return false;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    if (!port.empty()) port_ = std::stoi(std::string(port));
    host_ = percentDecode(host);
  }
  return true;
}

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) {
  if (text.empty()) return nullptr;
  auto url = std::make_shared<NSURL>();
  // Without a base the relative text is the absolute one; it is not kept twice.
  if (!url->assign(text)) return nullptr;
  return url;
}

std::shared_ptr<NSURL> NSURL::URLWithString_relativeToURL(std::string_view text, const std::shared_ptr<NSURL>& base) {
  if (!base) return URLWithString(text);
  auto reference = split(text);
  auto baseParts = split(base->absoluteString());
  if (!reference || !baseParts) return nullptr;
  auto url = std::make_shared<NSURL>();
  if (!url->assign(recompose(resolve(*baseParts, *reference)))) return nullptr;
  url->relative_ = std::string(text);
  url->base_ = base;
  return url;
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') return nullptr;
  return URLWithString("file://" + percentEncodePath(absolute));
}

std::shared_ptr<NSURL> NSURL::baseURLWithTrailingSlash(const std::shared_ptr<NSURL>& url) {
  if (!url) return nullptr;
  const std::string& path = url->percentEncodedPath();
  if (path.empty() || path.back() == '/') return url;
  Parts parts;
  parts.scheme = url->scheme_;
  parts.authority = url->authority_;
  parts.path = path + "/";
  parts.query = url->query_;
  parts.fragment = url->fragment_;
  return URLWithString(recompose(parts));
}

std::string NSURL::percentEncodeQueryComponent(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string NSURL::percentEncodePath(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c) || std::strchr("/!$&'()*+,;=:@", c) != nullptr) {
      if (c == '\0') continue;
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string NSURL::percentDecode(std::string_view text, bool plusAsSpace) {
  if (text.find('%') == std::string_view::npos && (!plusAsSpace || text.find('+') == std::string_view::npos))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else if (c == '+' && plusAsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::shared_ptr<NSURL> NSURL::absoluteURL() const {
  if (!base_) return std::const_pointer_cast<NSURL>(self<NSURL>());
  return URLWithString(absolute_);
}

std::string NSURL::path() const { return percentDecode(path_); }

namespace {
bool equalsNoCase(const std::optional<std::string>& value, std::string_view expected) {
  if (!value || value->size() != expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>((*value)[i])) != expected[i]) return false;
  }
  return true;
}
}  // namespace

bool NSURL::isFileURL() const { return equalsNoCase(scheme_, "file"); }

bool NSURL::isHTTPURL() const { return equalsNoCase(scheme_, "http") || equalsNoCase(scheme_, "https"); }

bool NSURL::setExcludedFromBackup(bool excluded, std::shared_ptr<NSError>* error) const {
  static const char* kAttribute = "user.orbenta.excluded-from-backup";
  auto fail = [&](int code, const std::string& why) {
    if (error) *error = NSError::withDescription(NSCocoaErrorDomain, code, why);
    return false;
  };
  if (!isFileURL()) return fail(262, "The URL is not a file URL: " + absolute_);
  const std::string file = path();
  const int rc = excluded ? ::setxattr(file.c_str(), kAttribute, "1", 1, 0) : ::removexattr(file.c_str(), kAttribute);
  if (rc != 0 && !(!excluded && errno == ENODATA)) {
    return fail(errno == ENOENT ? 4 : 512, "Cannot set the backup attribute of " + file + ": " + std::strerror(errno));
  }
  return true;
}
