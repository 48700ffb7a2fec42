#include "foundation/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <glib.h>

namespace NumberText {

std::string general(double value, int precision) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision < 0 ? 6 : precision);
  return std::string(buffer, result.ptr);
}

std::string fixed(double value, int decimals) {
  // A fixed text of a large double has up to 309 digits before the point.
  std::string buffer(330 + static_cast<std::size_t>(decimals < 0 ? 0 : decimals), '\0');
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                    decimals < 0 ? 6 : decimals);
  buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
  return buffer;
}

std::string shortest(double value) {
  if (!std::isfinite(value)) return general(value);
  // The shortest scientific text holds exactly the significant digits that
  // read back the same; "%g" with that many digits is the text wanted.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  int digits = 0;
  for (const char* p = buffer; p != result.ptr && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
  return general(value, digits < 1 ? 1 : digits);
}

double leading(std::string_view text, std::size_t* used) {
  if (used) *used = 0;
  // Numbers are decimal: strtod would read "0x1A" as 26, where a reader of
  // decimal text reads the "0" before the 'x' and stops.
  std::size_t i = 0;
  while (i < text.size() && g_ascii_isspace(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    if (used) *used = i + 1;
    return negative ? -0.0 : 0.0;
  }
  // g_ascii_strtod reads as strtod does in the "C" locale, whatever the
  // process locale; it needs the text to end in a NUL.
  const std::string terminated(text);
  gchar* end = nullptr;
  const double value = g_ascii_strtod(terminated.c_str(), &end);
  if (used) *used = static_cast<std::size_t>(end - terminated.c_str());
  return value;
}

}  // namespace NumberText
