#pragma once

#include <optional>
#include <string>
#include <string_view>

// Byte utilities added to the platform's data type. Data is a byte string.
namespace NSData_XB {

// MD5 digest as 32 lower-case hexadecimal digits ("%02x" per byte).
std::string md5Hash(std::string_view data);
// SHA-1 digest as 40 lower-case hexadecimal digits.
std::string sha1Hash(std::string_view data);

// Reads base64 (RFC 4648 alphabet): white space and "=" are skipped wherever
// they stand; any other character outside the alphabet, a single leftover
// character or a text that is not plain ASCII gives absent. The empty text
// gives empty data.
std::optional<std::string> dataWithBase64EncodedString(std::string_view text);
// Standard base64 with "=" padding and no line breaks ("" for empty data).
std::string base64Encoding(std::string_view data);

// DES (CBC, all-zero initialisation vector, PKCS#7 padding) under the first 8
// bytes of the key's UTF-8 form. Absent when the key is shorter than 8 bytes,
// when the cipher fails (a wrong padding on decryption among them) or when
// the output would be longer than 1024 bytes. (The names are spelled so.)
std::optional<std::string> EncrypteWithKey(std::string_view data, std::string_view key);
std::optional<std::string> DecyptedWithKey(std::string_view data, std::string_view key);

// Lower-case hexadecimal digits of the bytes.
std::string hexString(std::string_view data);

}  // namespace NSData_XB
