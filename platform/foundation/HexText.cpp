/*
 * Turns bytes into two hexadecimal digits each and turns such digits back into bytes.
 */
#include "foundation/HexText.h"

#include <glib.h>

std::string HexText(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // High four bits first: 0xA0 gives "a" then "0".
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

std::optional<std::string> BytesOfHexText(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (!g_ascii_isxdigit(text[i]) || !g_ascii_isxdigit(text[i + 1])) return std::nullopt;
    // The first digit of a pair is the high four bits: "0f" gives 0x0F.
    out += static_cast<char>(g_ascii_xdigit_value(text[i]) << 4 | g_ascii_xdigit_value(text[i + 1]));
  }
  return out;
}
