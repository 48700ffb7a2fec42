#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class NSURL;

// Text encodings of the platform that texts can be read from (the platform's values).
enum NSStringEncoding : unsigned long {
  NSASCIIStringEncoding = 1,
  NSUTF8StringEncoding = 4,
  NSISOLatin1StringEncoding = 5,
  NSUTF16StringEncoding = 10,  // byte-order mark honoured, else big-endian
  NSUTF16BigEndianStringEncoding = 0x90000100,
  NSUTF16LittleEndianStringEncoding = 0x94000100,
};

// Text utilities added to the platform's string type. Texts are UTF-8;
// data is a byte string.
namespace NSString_XB {

// --- Making texts ---
// The data read as UTF-8; absent when it is not valid UTF-8.
std::optional<std::string> stringWithUTF8Data(std::string_view data);
// The data decoded in the encoding (as UTF-8); absent when it does not decode.
std::optional<std::string> stringWithData_encoding(std::string_view data, NSStringEncoding encoding);
// Base64 text decoded (NSData_XB::dataWithBase64EncodedString) and read as UTF-8.
std::optional<std::string> stringWithBase64String(std::string_view base64);
// A new random UUID in canonical form ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
std::string stringWithUUID();
// `length` characters drawn from "abc…zABC…XZY0…9" (the alphabet as the
// system spells it); each a 32-bit random number modulo the alphabet's length.
std::string randStringWithLength(std::size_t length);
// The same with letters only ("abc…zABC…XZY").
std::string randAlphanumericStringWithLength(std::size_t length);

// --- Digests ---
// MD5 digest of the UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string md5Hash(std::string_view text);
// SHA-1 digest of the UTF-8 bytes as 40 lower-case hexadecimal digits.
std::string sha1Hash(std::string_view text);

// --- Checks ---
// Whether the lower-cased text is, as a whole, an e-mail address of the
// RFC 5322 general form: dot-separated atoms or a quoted string, "@", then a
// dot-separated domain name (at least two labels of letters, digits and
// inner hyphens) or an address literal in brackets (four IPv4 octets, or
// three octets and a tag with a colon and general characters). Works in one
// pass without recursion, so any length of input is safe.
bool isEmailAddress(std::string_view text);
// Whole-text checks; the empty text passes each of them.
bool isLetters(std::string_view text);          // [a-zA-Z]*
bool isNumbers(std::string_view text);          // [0-9]*
bool isNumberOrLetters(std::string_view text);  // [a-zA-Z0-9]*

// --- Encodings ---
// Base64 of the UTF-8 bytes; absent for the empty text.
std::optional<std::string> base64EncodedString(std::string_view text);
// The URL of the text; null when it does not form one.
std::shared_ptr<NSURL> URL(std::string_view text);
// Percent-escapes (UTF-8) every character but letters, digits and "-._~":
// characters not allowed in URLs and each of "!*'();:@&=+$,/?%#[]<>".
std::string URLEncodedString(std::string_view text);
// Every %XX escape replaced; absent when the result is not valid UTF-8.
// An incomplete escape stays as it is.
std::optional<std::string> URLDecodedString(std::string_view text);

// Whether bytes are valid UTF-8 (shortest forms, no surrogates).
bool isValidUTF8(std::string_view bytes);

}  // namespace NSString_XB
