#include "foundation/NSString.h"

#include "foundation/UTF8.h"

std::size_t NSStringUTF16Length(const std::string& text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    units += UTF8::decode(text, i, &length) > 0xFFFF ? 2 : 1;
    i += length;
  }
  return units;
}
