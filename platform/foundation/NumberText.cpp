#include "foundation/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace NumberText {

std::string general(double value, int precision) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                    precision < 0 ? 6 : precision);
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

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// For a number past the range of a double: whether its magnitude is huge
// (rather than tiny), from where its first significant digit stands and its
// exponent.
bool overflows(std::string_view number) {
  std::size_t i = 0;
  long position = 0;  // decimal exponent of the first significant digit, roughly
  bool seenPoint = false, significant = false;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if (c == '.') {
      seenPoint = true;
    } else if (isDigit(c)) {
      if (c != '0') significant = true;
      if (!significant && seenPoint) --position;
      if (significant && !seenPoint) ++position;
    } else {
      break;
    }
  }
  long exponent = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    for (; i < number.size() && isDigit(number[i]); ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return position + exponent > 0;
}

}  // namespace

double leading(std::string_view text, std::size_t* used) {
  if (used) *used = 0;
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The sign is read here: a second one makes no number.
  if (i >= text.size() || text[i] == '+' || text[i] == '-') return 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  double value = 0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return 0;
  if (result.ec == std::errc::result_out_of_range) {
    value = overflows(std::string_view(first, static_cast<std::size_t>(result.ptr - first)))
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  }
  if (used) *used = static_cast<std::size_t>(result.ptr - text.data());
  return negative ? -value : value;
}

}  // namespace NumberText
