#pragma once

#include <string>
#include <string_view>

// Text utilities added to the platform's string type.
namespace NSString_XB {
// MD5 digest of the UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string md5Hash(std::string_view text);
}  // namespace NSString_XB
