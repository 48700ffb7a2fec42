#pragma once

#include <optional>
#include <string>
#include <string_view>

// Bytes as hexadecimal digits, two for each byte ("\x0f\xa0" gives "0fa0",
// or "0FA0" in upper case): digests, tokens, cache keys and identifiers.
std::string HexText(std::string_view bytes, bool upperCase = false);

// The bytes that hexadecimal digits (either case, two for each byte) stand
// for; nullopt for an odd count or anything but a digit.
std::optional<std::string> BytesOfHexText(std::string_view text);
