#include "foundation/NSURL.h"

#include <glib.h>
#include <sys/xattr.h>

#include <uriparser/Uri.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "foundation/NSError.h"
#include "foundation/StringText.h"

namespace {

// A text parsed by uriparser (RFC 3986). Its ranges point into the text, which
// must outlive it.
struct ParsedURI {
  UriUriA uri{};
  bool ok = false;
  explicit ParsedURI(std::string_view text) {
    const char* first = text.empty() ? "" : text.data();
    const char* error = nullptr;
    ok = uriParseSingleUriExA(&uri, first, first + text.size(), &error) == URI_SUCCESS;
  }
  ~ParsedURI() {
    if (ok) uriFreeUriMembersA(&uri);
  }
  ParsedURI(const ParsedURI&) = delete;
  ParsedURI& operator=(const ParsedURI&) = delete;
};

std::optional<std::string> textOf(const UriTextRangeA& range) {
  if (range.first == nullptr) return std::nullopt;
  return std::string(range.first, range.afterLast);
}

// The text of a resolved URI, every piece as its own text wrote it: an IP
// literal host is written as in the text ("[::1]"), not in uriparser's full
// form.
std::optional<std::string> textOf(UriUriA& uri) {
  UriIp6* ip6 = uri.hostData.ip6;
  const UriTextRangeA ipFuture = uri.hostData.ipFuture;
  if (ip6 != nullptr) {
    uri.hostData.ip6 = nullptr;
    uri.hostData.ipFuture = uri.hostText;
  }
  int size = 0;
  std::string out;
  bool ok = uriToStringCharsRequiredA(&uri, &size) == URI_SUCCESS;
  if (ok) {
    out.resize(static_cast<std::size_t>(size) + 1);
    ok = uriToStringA(out.data(), &uri, size + 1, nullptr) == URI_SUCCESS;
    out.resize(static_cast<std::size_t>(size));
  }
  uri.hostData.ip6 = ip6;
  uri.hostData.ipFuture = ipFuture;
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

bool NSURL::assign(std::string_view absoluteText) {
  std::string text(absoluteText);
  ParsedURI parsed(text);
  if (!parsed.ok) return false;
  const UriUriA& uri = parsed.uri;
  // uriparser tells which pieces there are; their text is taken from the text
  // itself (an empty host's range points elsewhere), split at the delimiters
  // its grammar keeps out of each piece.
  const char* pathBegin = uri.scheme.first != nullptr ? uri.scheme.afterLast + 1 : text.data();
  std::optional<std::string> host;
  std::optional<int> port;
  std::optional<std::string> user;
  std::optional<std::string> password;
  if (uri.hostText.first != nullptr) {
    pathBegin += 2;  // "//"
    const std::string_view rest(pathBegin, static_cast<std::size_t>(text.data() + text.size() - pathBegin));
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    pathBegin += authority.size();
    if (uri.userInfo.first != nullptr) {
      const std::size_t at = authority.find('@');
      const std::string_view userinfo = authority.substr(0, at);
      const std::size_t colon = userinfo.find(':');
      user = percentDecode(userinfo.substr(0, colon));
      if (colon != std::string_view::npos) password = percentDecode(userinfo.substr(colon + 1));
      authority.remove_prefix(at + 1);
    }
    if (uri.portText.first != nullptr) {
      const std::size_t colon = authority.rfind(':');
      const std::string_view digits = authority.substr(colon + 1);
      if (digits.size() > 5) return false;
      if (!digits.empty()) port = std::stoi(std::string(digits));
      authority = authority.substr(0, colon);
    }
    host = percentDecode(authority);  // an IP literal keeps its brackets
  }
  const char* pathEnd = uri.query.first != nullptr      ? uri.query.first - 1
                        : uri.fragment.first != nullptr ? uri.fragment.first - 1
                                                        : text.data() + text.size();
  scheme_ = textOf(uri.scheme);
  host_ = std::move(host);
  port_ = port;
  user_ = std::move(user);
  password_ = std::move(password);
  path_.assign(pathBegin, pathEnd);
  query_ = textOf(uri.query);
  fragment_ = textOf(uri.fragment);
  absolute_ = std::move(text);
  return true;
}

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) {
  if (text.empty()) return nullptr;
  auto url = std::make_shared<NSURL>();
  // Without a base the relative text is the absolute one; it is not kept twice.
  if (!url->assign(text)) return nullptr;
  return url;
}

std::shared_ptr<NSURL> NSURL::URLWithString_encodingInvalidCharacters(std::string_view text, bool encode) {
  if (auto url = URLWithString(text); url || !encode) return url;
  auto outside = [](unsigned char c) { return c <= 0x20 || c == 0x7F; };
  while (!text.empty() && outside(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && outside(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Brackets belong to an IPv6 host only: past the authority they are encoded.
  const std::size_t scheme = text.find("://");
  const std::size_t authorityEnd =
      scheme == std::string_view::npos ? 0 : std::min(text.size(), text.find_first_of("/?#", scheme + 3));
  std::string encoded;
  bool inFragment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool bracketInPath = (c == '[' || c == ']') && i >= authorityEnd;
    const bool escape = c == '%' && i + 2 < text.size() && hex(text[i + 1]) && hex(text[i + 2]);
    // Only the first "#" starts the fragment; a later one is a character of it.
    const bool fragmentMark = c == '#' && !inFragment;
    const bool keep =
        escape || fragmentMark ||
        (c > 0x20 && c < 0x7F && c != '%' && c != '#' && !bracketInPath && !std::strchr("\"<>\\^`{|}", c));
    if (fragmentMark) inFragment = true;
    if (keep) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kDigits[c >> 4];
      encoded += kDigits[c & 0xF];
    }
  }
  return URLWithString(encoded);
}

// RFC 3986, section 5.2, strictly: a reference with a scheme is absolute. The
// base must have a scheme.
std::shared_ptr<NSURL> NSURL::URLWithString_relativeToURL(std::string_view text, const std::shared_ptr<NSURL>& base) {
  if (!base) return URLWithString(text);
  ParsedURI reference(text);
  ParsedURI baseURI(base->absoluteString());
  if (!reference.ok || !baseURI.ok) return nullptr;
  UriUriA resolved;
  if (uriAddBaseUriExA(&resolved, &reference.uri, &baseURI.uri, URI_RESOLVE_STRICTLY) != URI_SUCCESS) return nullptr;
  const auto absolute = textOf(resolved);
  uriFreeUriMembersA(&resolved);
  auto url = std::make_shared<NSURL>();
  if (!absolute || !url->assign(*absolute)) return nullptr;
  url->relative_ = std::string(text);
  url->base_ = base;
  return url;
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return nullptr;
  std::string text(std::string_view("file://").size() + 3 * path.size() + 1, '\0');
  if (uriUnixFilenameToUriStringA(path.c_str(), text.data()) != URI_SUCCESS) return nullptr;
  text.resize(std::strlen(text.c_str()));
  return URLWithString(text);
}

std::shared_ptr<NSURL> NSURL::baseURLWithTrailingSlash(const std::shared_ptr<NSURL>& url) {
  if (!url) return nullptr;
  const std::string& path = url->percentEncodedPath();
  if (path.empty() || path.back() == '/') return url;
  // The path ends where the query or the fragment starts.
  std::string text = url->absolute_;
  const std::size_t pathEnd =
      text.size() - (url->query_ ? url->query_->size() + 1 : 0) - (url->fragment_ ? url->fragment_->size() + 1 : 0);
  text.insert(pathEnd, "/");
  return URLWithString(text);
}

std::string NSURL::percentEncodeQueryComponent(std::string_view text) {
  if (text.empty()) return {};
  std::string out(3 * text.size() + 1, '\0');
  const char* end = uriEscapeExA(text.data(), text.data() + text.size(), out.data(), URI_FALSE, URI_FALSE);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

std::string NSURL::percentEscapeAddress(std::string_view text, bool oneAddress) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Where the host may stand: right after the scheme's "://", up to the next "/", "?" or "#".
  std::size_t hostStart = std::string_view::npos, hostEnd = std::string_view::npos;
  if (const std::size_t colon = text.find(':'); oneAddress && colon != std::string_view::npos &&
                                                text.compare(colon, 3, "://") == 0 &&
                                                text.find_first_of("/?#") == colon + 1) {
    hostStart = colon + 3;
    hostEnd = text.find_first_of("/?#", hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = text.size();
  }
  std::string escaped;
  escaped.reserve(text.size());
  bool fragment = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    bool keep = c > 0x20 && c < 0x7F && !std::strchr("\"<>\\^`{|}", c);
    if (c == '%') keep = i + 2 < text.size() && g_ascii_isxdigit(text[i + 1]) && g_ascii_isxdigit(text[i + 2]);
    if (oneAddress && (c == '[' || c == ']'))
      keep = hostStart != std::string_view::npos && i >= hostStart && i < hostEnd;
    if (oneAddress && c == '#') {
      keep = !fragment;
      fragment = true;
    }
    if (keep) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  return escaped;
}

std::string NSURL::percentDecode(std::string_view text, bool plusAsSpace) {
  if (text.find('%') == std::string_view::npos && (!plusAsSpace || text.find('+') == std::string_view::npos))
    return std::string(text);
  std::string out(text);
  const char* end = uriUnescapeInPlaceExA(out.data(), plusAsSpace ? URI_TRUE : URI_FALSE, URI_BR_DONT_TOUCH);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

std::string NSURL::path() const { return percentDecode(path_); }

bool NSURL::isFileURL() const { return scheme_ && StringText::equalsNoCase(*scheme_, "file"); }

bool NSURL::isHTTPURL() const {
  return scheme_ && (StringText::equalsNoCase(*scheme_, "http") || StringText::equalsNoCase(*scheme_, "https"));
}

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
