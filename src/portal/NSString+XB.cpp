/*
 * Text helpers: bytes in a few encodings decoded to UTF-8, random texts and UUIDs, hashes and
 * Base64 handed to NSData_XB, URL encoding through NSURL, ASCII class checks and an e-mail address
 * check. The e-mail check lower-cases the text once, splits it after a quoted local part or at the
 * first '@', and the readers in the anonymous namespace each validate one piece (dot-atom, quoted
 * string, domain name, address literal) in one forward pass. The decoders answer nothing, never a
 * partial text, when their input is malformed.
 */
#include "portal/NSString+XB.h"

#include <cstdint>
#include <cstdlib>

#include "foundation/HexText.h"
#include "foundation/NSURL.h"
#include "foundation/StringText.h"
#include "foundation/UTF8.h"
#include "kits/CryptoLibrary.h"
#include "portal/NSData+XB.h"

namespace {

// The alphabets as the system spells them (note "XZY").
constexpr std::string_view kLettersAndDigits = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZY0123456789";
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZY";

// Each character is picked independently as alphabet[arc4random() % size]; a length of 0 gives an
// empty text, and the alphabet must not be empty or the modulo divides by zero.
std::string randomText(std::size_t length, std::string_view alphabet) {
  std::string text;
  text.reserve(length);
  for (std::size_t i = 0; i < length; ++i) text += alphabet[arc4random() % alphabet.size()];
  return text;
}

// bigEndian is the byte order used when no byte-order mark is read; with honourBOM a leading FE FF
// or FF FE overrides it and is skipped, otherwise such a mark is decoded as an ordinary character.
std::optional<std::string> decodeUTF16(std::string_view data, bool bigEndian, bool honourBOM) {
  // Code units are two bytes, so an odd byte count cannot be decoded.
  if (data.size() % 2 != 0) return std::nullopt;
  std::size_t i = 0;
  if (honourBOM && data.size() >= 2) {
    const auto a = static_cast<unsigned char>(data[0]), b = static_cast<unsigned char>(data[1]);
    if (a == 0xFE && b == 0xFF) {
      bigEndian = true;
      i = 2;
    } else if (a == 0xFF && b == 0xFE) {
      bigEndian = false;
      i = 2;
    }
  }
  auto unit = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(data[at]), b = static_cast<unsigned char>(data[at + 1]);
    // Joins the two bytes at `at` into one unit in the chosen order: bytes 00 41 give 0x0041
    // big-endian and 0x4100 little-endian.
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  std::string out;
  for (; i < data.size(); i += 2) {
    std::uint32_t cp = unit(i);
    // A high surrogate needs a low surrogate in the next unit; the pair becomes one code point and
    // the loop skips the extra unit.
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // Sizes and i are even here, so this holds exactly when fewer than four bytes remain, i.e.
      // the data ends right after the high surrogate.
      if (i + 3 >= data.size()) return std::nullopt;
      const std::uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // For example D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::nullopt;
    }
    UTF8::append(out, cp);
  }
  return out;
}

// True for an empty text, so isLetters, isNumbers and isNumberOrLetters all accept "".
bool allOf(std::string_view text, bool (*accept)(unsigned char)) {
  for (unsigned char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}

bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(unsigned char c) { return isAsciiLetter(c) || isAsciiDigit(c); }

// ---------------------------------------------------------------- e-mail check
// Each function reads one part of the address from a lower-cased text and
// works in a single pass, so the check needs no recursion at all.

bool isAtext(unsigned char c) {
  static constexpr std::string_view specials = "!#$%&'*+/=?^_`{|}~-";
  return (c >= 'a' && c <= 'z') || isAsciiDigit(c) || specials.find(static_cast<char>(c)) != std::string_view::npos;
}
// Characters of a quoted string, and those that may follow a backslash.
bool isQtext(unsigned char c) {
  // Leaves out NUL, tab, line feed, carriage return, space, the double quote (0x22) and the
  // backslash (0x5c); the last two are handled by quotedStringLength itself.
  return (c >= 0x01 && c <= 0x08) || c == 0x0b || c == 0x0c || (c >= 0x0e && c <= 0x1f) || c == 0x21 ||
         (c >= 0x23 && c <= 0x5b) || (c >= 0x5d && c <= 0x7f);
}
// Any byte 0x01-0x7f except line feed and carriage return may be escaped, the quote and backslash
// included.
bool isQuotedPair(unsigned char c) {
  return (c >= 0x01 && c <= 0x09) || c == 0x0b || c == 0x0c || (c >= 0x0e && c <= 0x7f);
}
// Characters after the tag of an address literal.
bool isDtext(unsigned char c) {
  // Like qtext but also admitting the double quote and backslash; space and tab are still
  // excluded.
  return (c >= 0x01 && c <= 0x08) || c == 0x0b || c == 0x0c || (c >= 0x0e && c <= 0x1f) || (c >= 0x21 && c <= 0x7f);
}

// Dot-separated runs of atext, none empty.
bool isDotAtom(std::string_view s) {
  if (s.empty()) return false;
  // Starting as if after a dot rejects a leading dot with the same test that rejects "..", and the
  // final check rejects a trailing dot: "a.b" passes while ".a", "a..b" and "a." fail.
  bool lastWasDot = true;
  for (unsigned char c : s) {
    if (c == '.') {
      if (lastWasDot) return false;
      lastWasDot = true;
    } else if (isAtext(c)) {
      lastWasDot = false;
    } else {
      return false;
    }
  }
  return !lastWasDot;
}

// Length of a quoted string at the start of s, or 0 when there is none.
std::size_t quotedStringLength(std::string_view s) {
  // Answers the count through the closing quote: for the six characters "ab"@x it is 4, and s[4]
  // is the '@' that isEmailAddress then requires.
  if (s.empty() || s[0] != '"') return 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"') return i + 1;
    if (c == '\\') {
      // A trailing backslash, or one before NUL, line feed or carriage return, ends the check with
      // 0.
      if (i + 1 >= s.size() || !isQuotedPair(static_cast<unsigned char>(s[i + 1]))) return 0;
      ++i;
    } else if (!isQtext(c)) {
      return 0;
    }
  }
  // Reaching the end with no closing quote means there is no quoted string.
  return 0;
}

bool isLowerAlnum(unsigned char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'z'); }

// Letters, digits and hyphens, beginning and ending with a letter or digit
// (a tag of an address literal may begin with a hyphen).
bool isLabel(std::string_view label, bool hyphenFirst = false) {
  // Only lower-case letters are accepted, which relies on isEmailAddress lower-casing the text
  // first.
  if (label.empty() || !isLowerAlnum(static_cast<unsigned char>(label.back()))) return false;
  if (!hyphenFirst && !isLowerAlnum(static_cast<unsigned char>(label.front()))) return false;
  for (unsigned char c : label) {
    if (!(isLowerAlnum(c) || c == '-')) return false;
  }
  return true;
}

// Two or more labels joined by dots.
bool isDomainName(std::string_view s) {
  std::size_t labels = 0;
  while (true) {
    const std::size_t dot = s.find('.');
    // For the last label find gives npos and substr(0, npos) is the rest of the text, so every
    // label is checked; an empty domain or a leading, doubled or trailing dot fails as an empty
    // label.
    if (!isLabel(s.substr(0, dot))) return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    s.remove_prefix(dot + 1);
  }
  // A single label such as "localhost" is rejected; "mail.example" has two and passes.
  return labels >= 2;
}

// One to three digits worth at most 255.
bool isOctet(std::string_view s) {
  if (s.empty() || s.size() > 3 || !allOf(s, isAsciiDigit)) return false;
  // At most three digits keeps atoi in range; leading zeros are allowed, so "007" passes while
  // "256" fails.
  return std::atoi(std::string(s).c_str()) <= 255;
}

// "[a.b.c.d]" or "[a.b.c.tag:text]".
bool isAddressLiteral(std::string_view s) {
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
  // Strips the brackets, then requires three octets each followed by a dot.
  s = s.substr(1, s.size() - 2);
  for (int k = 0; k < 3; ++k) {
    const std::size_t dot = s.find('.');
    if (dot == std::string_view::npos || !isOctet(s.substr(0, dot))) return false;
    s.remove_prefix(dot + 1);
  }
  if (isOctet(s)) return true;
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos) return false;
  if (!isLabel(s.substr(0, colon), true)) return false;
  const std::string_view rest = s.substr(colon + 1);
  if (rest.empty()) return false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (isDtext(c)) continue;
    // Only a backslash before it lets a character outside the set stand here.
    if (i == 0 || rest[i - 1] != '\\' || !isQuotedPair(c)) return false;
  }
  return true;
}

}  // namespace

namespace NSString_XB {

bool isValidUTF8(std::string_view bytes) { return UTF8::isValid(bytes); }

std::optional<std::string> stringWithUTF8Data(std::string_view data) {
  return stringWithData_encoding(data, NSUTF8StringEncoding);
}

// Answers the bytes as UTF-8 text, or nothing when they are invalid in the encoding or the
// encoding is none of the six handled here.
std::optional<std::string> stringWithData_encoding(std::string_view data, NSStringEncoding encoding) {
  switch (encoding) {
    case NSUTF8StringEncoding:
      if (!isValidUTF8(data)) return std::nullopt;
      return std::string(data);
    case NSASCIIStringEncoding:
      for (unsigned char c : data) {
        if (c >= 0x80) return std::nullopt;
      }
      return std::string(data);
    // Each byte becomes the code point of the same value, so this case never fails.
    case NSISOLatin1StringEncoding: {
      std::string out;
      for (unsigned char c : data) UTF8::append(out, c);
      return out;
    }
    // Plain UTF-16 honours a byte-order mark and assumes big-endian without one; the
    // explicit-order forms decode a mark as a character.
    case NSUTF16StringEncoding:
      return decodeUTF16(data, true, true);
    case NSUTF16BigEndianStringEncoding:
      return decodeUTF16(data, true, false);
    case NSUTF16LittleEndianStringEncoding:
      return decodeUTF16(data, false, false);
  }
  return std::nullopt;
}

// Either step can fail: text that is not Base64, or decoded bytes that are not UTF-8.
std::optional<std::string> stringWithBase64String(std::string_view base64) {
  auto data = NSData_XB::dataWithBase64EncodedString(base64);
  if (!data) return std::nullopt;
  return stringWithUTF8Data(*data);
}

std::string stringWithUUID() {
  unsigned char b[16];
  // Random bytes come from the crypto library and, when it reports failure, from arc4random_buf
  // instead.
  if (cryptoLibrary().RAND_bytes(b, sizeof b) != 1) arc4random_buf(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // 8-4-4-4-12 upper-case digits.
  std::string text = HexText(std::string_view(reinterpret_cast<const char*>(b), sizeof b), true);
  // The 32 hex digits get dashes at 8, 13, 18 and 23, positions that already count the dashes
  // inserted before them, giving groups of 8, 4, 4, 4 and 12.
  for (const std::size_t dash : {8, 13, 18, 23}) text.insert(dash, 1, '-');
  return text;
}

std::string randStringWithLength(std::size_t length) { return randomText(length, kLettersAndDigits); }

std::string randAlphanumericStringWithLength(std::size_t length) { return randomText(length, kLetters); }

std::string md5Hash(std::string_view text) { return NSData_XB::md5Hash(text); }

std::string sha1Hash(std::string_view text) { return NSData_XB::sha1Hash(text); }

bool isEmailAddress(std::string_view text) {
  // Lower-casing first makes the check ignore case and lets the readers above test lower-case
  // letters only.
  const std::string lower = StringText::lowercase(text);
  const std::string_view s = lower;
  std::size_t at;
  // A quoted local part ends at its closing quote, which must be followed directly by '@';
  // otherwise the local part runs to the first '@' and must be a dot-atom.
  if (!s.empty() && s.front() == '"') {
    at = quotedStringLength(s);
    if (at == 0 || at >= s.size() || s[at] != '@') return false;
  } else {
    at = s.find('@');
    if (at == std::string_view::npos || !isDotAtom(s.substr(0, at))) return false;
  }
  const std::string_view domain = s.substr(at + 1);
  // The rest after the '@' is either a bracketed address literal or a domain name of two or more
  // labels.
  if (!domain.empty() && domain.front() == '[') return isAddressLiteral(domain);
  return isDomainName(domain);
}

bool isLetters(std::string_view text) { return allOf(text, isAsciiLetter); }
bool isNumbers(std::string_view text) { return allOf(text, isAsciiDigit); }
bool isNumberOrLetters(std::string_view text) { return allOf(text, isAsciiAlnum); }

std::optional<std::string> base64EncodedString(std::string_view text) {
  // An empty text answers nothing rather than an empty encoding.
  if (text.empty()) return std::nullopt;
  return NSData_XB::base64Encoding(text);
}

std::shared_ptr<NSURL> URL(std::string_view text) { return NSURL::URLWithString(text); }

std::string URLEncodedString(std::string_view text) { return NSURL::percentEncodeQueryComponent(text); }

std::optional<std::string> URLDecodedString(std::string_view text) {
  std::string decoded = NSURL::percentDecode(text);
  // Percent-decoding can yield any bytes, so a result that is not valid UTF-8 is answered as
  // nothing.
  if (!isValidUTF8(decoded)) return std::nullopt;
  return decoded;
}

}  // namespace NSString_XB
