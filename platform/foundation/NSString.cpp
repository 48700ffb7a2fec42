#include "foundation/NSString.h"

std::size_t NSStringUTF16Length(const std::string& text) {
  std::size_t units = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::size_t width = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      width = 2;
    }
    // A sequence cut short or with a wrong continuation byte: its lead byte
    // alone is one replacement character.
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= n || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        length = 1;
        width = 1;
        break;
      }
    }
    units += width;
    i += length;
  }
  return units;
}
