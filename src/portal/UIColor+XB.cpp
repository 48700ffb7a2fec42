#include "portal/UIColor+XB.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "foundation/UTF8.h"
#include "graphics/UIColor.h"

namespace {

// The text split into characters (UTF-8 sequences), so that a length counts
// characters and not bytes.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> list;
  for (const auto character : UTF8::characters(text)) list.emplace_back(character);
  return list;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The hexadecimal number the text starts with (after blanks), as a scanner
// reads it; 0 when it does not start with one.
unsigned readHex(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  unsigned value = 0;
  for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) value = value * 16 + static_cast<unsigned>(hexDigit(text[i]));
  return value;
}

// A component from 0 to 1 as 0 to 255, truncated toward zero.
int byteOf(double component) { return static_cast<int>(std::clamp(std::trunc(component * 255), 0.0, 255.0)); }

}  // namespace

namespace UIColor_XB {

std::shared_ptr<UIColor> colorWithHexString(const std::string& text) {
  if (text.empty()) return nullptr;
  auto chars = characters(text);
  if (!chars.empty() && chars.front() == "#") chars.erase(chars.begin());
  if (chars.size() != 3 && chars.size() != 6) return nullptr;
  const std::size_t width = chars.size() / 3;
  const double divisor = width == 1 ? 15.0 : 255.0;
  double components[3];
  for (std::size_t part = 0; part < 3; ++part) {
    std::string piece;
    for (std::size_t k = 0; k < width; ++k) piece += chars[part * width + k];
    components[part] = readHex(piece) / divisor;
  }
  return UIColor::colorWithRed_green_blue_alpha(components[0], components[1], components[2], 1.0);
}

std::shared_ptr<UIColor> randomColor() {
  static thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double red = unit(engine), green = unit(engine), blue = unit(engine);
  return UIColor::colorWithRed_green_blue_alpha(red, green, blue, 1.0);
}

std::optional<std::string> hexString(const std::shared_ptr<UIColor>& color) {
  if (!color || color->patternImage()) return std::nullopt;
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", byteOf(color->red()), byteOf(color->green()), byteOf(color->blue()));
  return std::string(text);
}

}  // namespace UIColor_XB
