#pragma once

#include <string>
#include <string_view>

// Bytes as lower-case hexadecimal digits, two for each byte ("\x0f\xa0" gives
// "0fa0"): digests, tokens and cache keys.
std::string HexText(std::string_view bytes);
