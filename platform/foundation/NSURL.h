#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/NSObject.h"

class NSError;

// A URL: an absolute URL or a reference relative to a base URL. Made only
// from well-formed texts (RFC 3986 syntax, ASCII, percent escapes complete);
// every maker answers nullptr for a text that is not a URL.
class NSURL : public NSObject {
 public:
  // The URL of a text, or nullptr when the text is not a well-formed URL or
  // relative reference.
  static std::shared_ptr<NSURL> URLWithString(std::string_view text);
  // With encode, a text that is not a URL as it is written is made one the
  // way a browser makes an address typed or pasted: spaces and control
  // characters around it are dropped, and spaces, bytes beyond ASCII (UTF-8
  // text such as Chinese), characters a URL never holds and a "%" that starts
  // no escape are percent-encoded. nullptr when even that is no URL.
  static std::shared_ptr<NSURL> URLWithString_encodingInvalidCharacters(std::string_view text, bool encode);
  // The reference resolved against base (RFC 3986, section 5); without a base
  // it is URLWithString. nullptr when either is not a URL or the base has no
  // scheme. The result keeps its base and relative text.
  static std::shared_ptr<NSURL> URLWithString_relativeToURL(std::string_view text, const std::shared_ptr<NSURL>& base);
  // A file URL for an absolute file-system path ("file:///a%20b/c"); nullptr
  // for a relative path or one holding a NUL byte.
  static std::shared_ptr<NSURL> fileURLWithPath(const std::string& path);

  // The rule for base URLs of an HTTP client: a base whose path is not empty
  // and does not end in "/" gets a "/" appended to its path, so that relative
  // names resolve under it ("http://h/do/myapi" + "login.php" gives
  // "http://h/do/myapi/login.php"). Answers nullptr for nullptr.
  static std::shared_ptr<NSURL> baseURLWithTrailingSlash(const std::shared_ptr<NSURL>& url);

  // Percent-encodes a text for use as a query key or value: every byte but the
  // unreserved ones (letters, digits, "-", ".", "_", "~") becomes %XX, so
  // plain letters and digits are unchanged and "&", "=", "+", "/" and spaces
  // cannot change the shape of a query.
  static std::string percentEncodeQueryComponent(std::string_view text);
  // Escapes what may not stand in an address, the way old pages and old
  // code write addresses by hand: every byte but the unreserved and reserved
  // ASCII characters (letters, digits, "-._~:/?#[]@!$&'()*+,;=") becomes %XX,
  // and so does a "%" that does not start a complete escape (complete ones
  // are kept). With oneAddress the text is one address: "[" and "]" stand
  // only in its host (right after "SCHEME://") and a "#" only once; without,
  // the text may hold several addresses and every reserved character stands.
  static std::string percentEscapeAddress(std::string_view text, bool oneAddress);
  // Decodes %XX escapes (an incomplete escape is kept as it is). With
  // plusAsSpace, "+" becomes a space (form bodies). The one decoder of the
  // program: every other place calls it.
  static std::string percentDecode(std::string_view text, bool plusAsSpace = false);

  // The whole URL as text (resolved against the base when there is one).
  const std::string& absoluteString() const { return absolute_; }
  // The text as it was given (relative to baseURL when there is one).
  const std::string& relativeString() const { return base_ ? relative_ : absolute_; }
  const std::shared_ptr<NSURL>& baseURL() const { return base_; }

  // Components of the absolute URL. Absent components are std::nullopt;
  // scheme and host are lower-cased only as far as the text has them.
  const std::optional<std::string>& scheme() const { return scheme_; }
  const std::optional<std::string>& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  const std::optional<std::string>& user() const { return user_; }
  const std::optional<std::string>& password() const { return password_; }
  // The path with its percent escapes as written ("" when there is none).
  const std::string& percentEncodedPath() const { return path_; }
  // The path with its escapes decoded (a trailing "/" is kept).
  std::string path() const;
  // The query without "?" (escapes kept), absent without a "?".
  const std::optional<std::string>& query() const { return query_; }
  // The fragment without "#" (escapes kept), absent without a "#".
  const std::optional<std::string>& fragment() const { return fragment_; }

  bool isFileURL() const;
  // Scheme is http or https (compared without case).
  bool isHTTPURL() const;

  // Sets or clears the "excluded from backup" resource value of the file at
  // this file URL (kept as an extended attribute). Answers success; on failure
  // *error (when given) describes it.
  bool setExcludedFromBackup(bool excluded, std::shared_ptr<NSError>* error = nullptr) const;

  std::string description() const override { return absolute_; }
  bool operator==(const NSURL& other) const { return absolute_ == other.absolute_; }

  // Use the makers above; public for make_shared.
  NSURL() = default;

 private:
  bool assign(std::string_view absoluteText);

  std::string absolute_;
  std::string relative_;  // only with a base; otherwise absolute_ serves
  std::shared_ptr<NSURL> base_;
  std::optional<std::string> scheme_;
  std::optional<std::string> host_;
  std::optional<int> port_;
  std::optional<std::string> user_;
  std::optional<std::string> password_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};
