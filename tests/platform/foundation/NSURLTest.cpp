/*
 * A URL type parses text into scheme, user, password, host, port, path, query and fragment while
 * keeping the text as written. It refuses invalid text unless asked to percent-encode it as a
 * browser would, and it resolves references against a base URL. Helpers add a trailing slash to a
 * base, encode and decode query components, escape whole addresses and build file URLs from paths.
 */
#include "foundation/NSURL.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(NSURLTest, ParsesComponents) {
  // The host keeps its capital letter, and path() decodes %20 while percentEncodedPath and query
  // keep their escapes.
  auto url = NSURL::URLWithString("http://user:pw@Example.com:8080/do/my%20api/a.php?id=5&x=%26#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->absoluteString(), "http://user:pw@Example.com:8080/do/my%20api/a.php?id=5&x=%26#top");
  EXPECT_EQ(url->scheme(), "http");
  EXPECT_EQ(url->host(), "Example.com");
  EXPECT_EQ(url->port(), 8080);
  EXPECT_EQ(url->user(), "user");
  EXPECT_EQ(url->password(), "pw");
  EXPECT_EQ(url->percentEncodedPath(), "/do/my%20api/a.php");
  EXPECT_EQ(url->path(), "/do/my api/a.php");
  EXPECT_EQ(url->query(), "id=5&x=%26");
  EXPECT_EQ(url->fragment(), "top");
  EXPECT_TRUE(url->isHTTPURL());

  // With no path the percent-encoded path is empty, and an absent query or port is nullopt rather
  // than empty or 0.
  auto bare = NSURL::URLWithString("https://h");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->percentEncodedPath(), "");
  EXPECT_FALSE(bare->query());
  EXPECT_FALSE(bare->port());
  EXPECT_TRUE(bare->isHTTPURL());

  // Text with no scheme still parses, as a relative URL that is not HTTP.
  auto relative = NSURL::URLWithString("login.php");
  ASSERT_TRUE(relative);
  EXPECT_FALSE(relative->scheme());
  EXPECT_FALSE(relative->isHTTPURL());
}

TEST(NSURLTest, RefusesTextsThatAreNotURLs) {
  struct Case {
    const char* name;
    const char* text;
  };
  // Strict parsing refuses any character that must be escaped, a malformed escape, a second '#', a
  // non-numeric port and brackets outside the host.
  const Case cases[] = {
      {"empty", ""},
      {"space", "http://h/a b"},
      {"non-ASCII", "http://h/\xE6\x96\xB0\xE9\x97\xBB"},
      {"incomplete escape", "http://h/a%2"},
      {"bad escape", "http://h/a%zz"},
      {"two fragments", "http://h/a#b#c"},
      {"quote", "http://h/\"a\""},
      {"port not a number", "http://h:80a/"},
      {"bracket in path", "http://h/a[1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(NSURL::URLWithString(c.text));
  }
  EXPECT_TRUE(NSURL::URLWithString("http://[::1]:8080/a"));
}

// An address written raw (a portal's stream address with a space or Chinese
// characters) is made a URL as a browser makes it; a URL stays as it is, and
// what cannot be one stays nothing.
TEST(NSURLTest, EncodesInvalidCharactersAsABrowserDoes) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;  // nullptr: no URL
  };
  // Only what cannot stand is escaped. Valid escapes remain, and a '%' not followed by two hex
  // digits becomes %25, so '100%/' gives '100%25/' and a trailing '%2' gives '%252'. Each '#'
  // after the first becomes %23, and blanks around the text are trimmed first. A bad port, or
  // nothing left after trimming, still gives no URL.
  const Case cases[] = {
      {"a URL", "http://h/a%20b?x=1#f", "http://h/a%20b?x=1#f"},
      {"space", "http://h/live/ch 1.m3u8", "http://h/live/ch%201.m3u8"},
      {"Chinese", "http://h/\xE7\x9B\xB4\xE6\x92\xAD/1.mp3", "http://h/%E7%9B%B4%E6%92%AD/1.mp3"},
      {"in the query", "http://h/a?name=\xE6\x96\xB0 1", "http://h/a?name=%E6%96%B0%201"},
      {"spaces around it", "  http://h/a\t\n", "http://h/a"},
      {"a lone percent", "http://h/100%/a%2", "http://h/100%25/a%252"},
      {"two fragments", "http://h/a#b#c", "http://h/a#b%23c"},
      {"quote and braces", "http://h/\"a\"{b}", "http://h/%22a%22%7Bb%7D"},
      {"brackets in the path", "http://[::1]:8080/a[1]", "http://[::1]:8080/a%5B1%5D"},
      {"port not a number", "http://h:80a/", nullptr},
      {"empty", "", nullptr},
      {"only spaces", "   ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto url = NSURL::URLWithString_encodingInvalidCharacters(c.text, true);
    if (!c.expected) {
      EXPECT_FALSE(url) << url->absoluteString();
      continue;
    }
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), c.expected);
  }
  // With the flag false the call is as strict as URLWithString.
  EXPECT_FALSE(NSURL::URLWithString_encodingInvalidCharacters("http://h/a b", false));
  const auto chinese = NSURL::URLWithString_encodingInvalidCharacters("http://h/\xE7\x9B\xB4\xE6\x92\xAD", true);
  ASSERT_TRUE(chinese);
  EXPECT_EQ(chinese->path(), "/\xE7\x9B\xB4\xE6\x92\xAD") << "the path reads as written";
}

// The examples of RFC 3986, section 5.4, against its base: the normal ones
// (5.4.1) and the abnormal ones (5.4.2).
TEST(NSURLTest, ResolvesReferencesAgainstABase) {
  auto base = NSURL::URLWithString("http://a/b/c/d;p?q");
  ASSERT_TRUE(base);
  struct Case {
    const char* reference;
    const char* expected;
  };
  const Case cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    auto url = NSURL::URLWithString_relativeToURL(c.reference, base);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), c.expected);
    // Each result keeps the reference text as its relativeString and the very base object as its
    // baseURL.
    EXPECT_EQ(url->relativeString(), c.reference);
    EXPECT_EQ(url->baseURL(), base);
  }
}

// A URL keeps its pieces as written, resolved or not: case, escapes and an IP
// literal host are not normalised.
TEST(NSURLTest, KeepsTheTextAsWritten) {
  // The upper-case scheme, the escaped password and the IPv6 host keep their form in every
  // accessor except password and path, which decode.
  auto base = NSURL::URLWithString("HTTP://User:p%40w@[::1]:8080/do/my%7eapi/");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->host(), "[::1]");
  EXPECT_EQ(base->password(), "p@w");
  auto url = NSURL::URLWithString_relativeToURL("a%2Fb.php?x=%41#F", base);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->absoluteString(), "HTTP://User:p%40w@[::1]:8080/do/my%7eapi/a%2Fb.php?x=%41#F");
  EXPECT_EQ(url->scheme(), "HTTP");
  EXPECT_TRUE(url->isHTTPURL());
  EXPECT_EQ(url->host(), "[::1]");
  EXPECT_EQ(url->port(), 8080);
  EXPECT_EQ(url->user(), "User");
  EXPECT_EQ(url->percentEncodedPath(), "/do/my%7eapi/a%2Fb.php");
  // path() decodes %7e to '~' and %2F to '/', so 'a%2Fb.php' reads as two segments here though the
  // encoded path holds one.
  EXPECT_EQ(url->path(), "/do/my~api/a/b.php");
  EXPECT_EQ(url->query(), "x=%41");
  EXPECT_EQ(url->fragment(), "F");

  struct Case {
    const char* text;
    std::optional<std::string> host;
    std::optional<int> port;
    std::string path;
  };
  const Case cases[] = {
      {"file:///tmp/a", "", std::nullopt, "/tmp/a"},
      {"http://:@h:/x", "h", std::nullopt, "/x"},
      {"http://h?q", "h", std::nullopt, ""},
      {"mailto:a@b", std::nullopt, std::nullopt, "a@b"},
      {"//g/x", "g", std::nullopt, "/x"},
      {"a/b?c", std::nullopt, std::nullopt, "a/b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = NSURL::URLWithString(c.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->absoluteString(), c.text);
    EXPECT_EQ(parsed->host(), c.host);
    EXPECT_EQ(parsed->port(), c.port);
    EXPECT_EQ(parsed->percentEncodedPath(), c.path);
  }
  // A base must be absolute (RFC 3986, section 5.2.1); a port has five digits at most.
  EXPECT_FALSE(NSURL::URLWithString_relativeToURL("g", NSURL::URLWithString("b/c")));
  EXPECT_FALSE(NSURL::URLWithString("http://h:123456/"));
}

TEST(NSURLTest, BaseURLGetsATrailingSlashWhenItsPathLacksOne) {
  struct Case {
    const char* base;
    const char* expectedBase;
    const char* resolvedLogin;  // "login.php" against the adjusted base
  };
  // A slash is added only after a non-empty path that lacks one, placed before any query and
  // fragment, which are kept. A host-only base stays as it is yet still resolves login.php at the
  // root.
  const Case cases[] = {
      {"http://portal.example/do/myapi", "http://portal.example/do/myapi/", "http://portal.example/do/myapi/login.php"},
      {"http://portal.example/do/myapi/", "http://portal.example/do/myapi/",
       "http://portal.example/do/myapi/login.php"},
      {"http://portal.example", "http://portal.example", "http://portal.example/login.php"},
      {"http://portal.example/", "http://portal.example/", "http://portal.example/login.php"},
      {"http://portal.example/a?x=1#top", "http://portal.example/a/?x=1#top", "http://portal.example/a/login.php"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    auto base = NSURL::baseURLWithTrailingSlash(NSURL::URLWithString(c.base));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->absoluteString(), c.expectedBase);
    EXPECT_EQ(NSURL::URLWithString_relativeToURL("login.php", base)->absoluteString(), c.resolvedLogin);
  }
  // A null base gives a null result.
  EXPECT_FALSE(NSURL::baseURLWithTrailingSlash(nullptr));
  // Without the rule the last segment would be replaced.
  EXPECT_EQ(
      NSURL::URLWithString_relativeToURL("login.php", NSURL::URLWithString("http://h/do/myapi"))->absoluteString(),
      "http://h/do/login.php");
}

TEST(NSURLTest, PercentEncodesQueryComponents) {
  struct Case {
    const char* name;
    std::string text;
    std::string encoded;
  };
  // Only letters, digits and '-._~' pass. Every other byte, query delimiters and UTF-8 bytes
  // alike, becomes %XX in upper-case hex, and decoding each result gives the text back.
  const Case cases[] = {
      {"letters and digits unchanged", "abcXYZ0189", "abcXYZ0189"},
      {"unreserved marks unchanged", "-._~", "-._~"},
      {"query delimiters", "a&b=c+d", "a%26b%3Dc%2Bd"},
      {"space, slash, question, hash", "a b/c?d#e", "a%20b%2Fc%3Fd%23e"},
      {"percent", "100%", "100%25"},
      {"UTF-8 bytes", "\xE6\x96\xB0", "%E6%96%B0"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string encoded = NSURL::percentEncodeQueryComponent(c.text);
    EXPECT_EQ(encoded, c.encoded);
    EXPECT_EQ(NSURL::percentDecode(encoded), c.text);
  }
  // '+' becomes a space only when the second argument is true, and a '%' without two hex digits
  // after it is kept as it is.
  EXPECT_EQ(NSURL::percentDecode("a+b", true), "a b");
  EXPECT_EQ(NSURL::percentDecode("a+b"), "a+b");
  EXPECT_EQ(NSURL::percentDecode("50%"), "50%");
}

TEST(NSURLTest, PercentEscapesWhatCannotStandInAnAddress) {
  struct Case {
    const char* name;
    std::string text;
    bool oneAddress;
    std::string escaped;
  };
  // With oneAddress true, brackets are escaped outside the host and each '#' after the first
  // becomes %23; for a list of addresses both stand. Complete escapes in either case are kept even
  // when they do not form valid UTF-8, while '%zz' and a cut '%4' get their '%' escaped. Control
  // bytes and a NUL are escaped, and the explicit length of 6 keeps the NUL in the text.
  const Case cases[] = {
      {"reserved and unreserved stand", "http://h/a-b._~:/?x=1&y=$!*'(),;+@", true,
       "http://h/a-b._~:/?x=1&y=$!*'(),;+@"},
      {"space, quotes, braces, non-ASCII", "http://h/a b\"<>{|}^`\\\xE5\x9B\xBE", true,
       "http://h/a%20b%22%3C%3E%7B%7C%7D%5E%60%5C%E5%9B%BE"},
      {"complete escapes kept, others escaped", "http://h/%E5%9B %zz %4", true, "http://h/%E5%9B%20%25zz%20%254"},
      {"lower-case escape kept", "http://h/%e5x", true, "http://h/%e5x"},
      {"brackets only in the host", "http://[::1]:8/p[1]?q=[2]", true, "http://[::1]:8/p%5B1%5D?q=%5B2%5D"},
      {"brackets without a host", "p[1]", true, "p%5B1%5D"},
      {"one fragment", "http://h/p#a#b", true, "http://h/p#a%23b"},
      {"a list: brackets and every hash stand", "http://h/p[1]#a|http://g/q#b", false,
       "http://h/p[1]#a%7Chttp://g/q#b"},
      {"control bytes", std::string("a\tb\x7F\0c", 6), false, "a%09b%7F%00c"},
      {"empty", "", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NSURL::percentEscapeAddress(c.text, c.oneAddress), c.escaped);
  }
}

TEST(NSURLTest, FileURLsRoundTripTheirPath) {
  // fileURLWithPath escapes the space and the UTF-8 bytes, and path() decodes them back; a
  // relative path gives no URL.
  auto url = NSURL::fileURLWithPath("/tmp/a b/\xE6\x96\xB0.txt");
  ASSERT_TRUE(url);
  EXPECT_TRUE(url->isFileURL());
  EXPECT_EQ(url->absoluteString(), "file:///tmp/a%20b/%E6%96%B0.txt");
  EXPECT_EQ(url->path(), "/tmp/a b/\xE6\x96\xB0.txt");
  EXPECT_FALSE(NSURL::fileURLWithPath("relative/path"));
  EXPECT_FALSE(NSURL::fileURLWithPath(std::string("/tmp/a\0/etc", 11))) << "a path cut at its NUL names another file";
}

}  // namespace
