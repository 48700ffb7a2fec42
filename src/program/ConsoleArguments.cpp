/*
 * Splits a command's argument into words separated by white space, read left to right, and
 * converts words to numbers on request. The constructor trims the text once; word() advances
 * next_, which number(), integer() and rest() all build on, so a read uses up its word even when
 * the conversion fails.
 */
#include "program/ConsoleArguments.h"

#include <charconv>
#include <cmath>

#include "foundation/NumberText.h"

namespace {

constexpr std::string_view kConsoleSpace = " \t\r\n";

// All-space text gives an empty view; otherwise "  ab c\n" becomes "ab c".
std::string_view consoleTrimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(kConsoleSpace);
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(kConsoleSpace);
  return text.substr(begin, end - begin + 1);
}

}  // namespace

ConsoleArguments::ConsoleArguments(std::string_view text) : text_(consoleTrimmed(text)) {}

bool ConsoleArguments::atEnd() const { return text_.find_first_not_of(kConsoleSpace, next_) == std::string::npos; }

std::optional<std::string> ConsoleArguments::word() {
  const auto begin = text_.find_first_not_of(kConsoleSpace, next_);
  // Past the last word, next_ is pinned to the end so rest() gives "" and atEnd() stays true.
  if (begin == std::string::npos) {
    next_ = text_.size();
    return std::nullopt;
  }
  auto end = text_.find_first_of(kConsoleSpace, begin);
  if (end == std::string::npos) end = text_.size();
  next_ = end;
  return text_.substr(begin, end - begin);
}

std::optional<double> ConsoleArguments::number() {
  const auto next = word();
  return next ? numberOf(*next) : std::nullopt;
}

std::optional<long> ConsoleArguments::integer() {
  const auto next = word();
  return next ? integerOf(*next) : std::nullopt;
}

std::string ConsoleArguments::rest() const {
  return std::string(consoleTrimmed(std::string_view(text_).substr(std::min(next_, text_.size()))));
}

std::optional<double> ConsoleArguments::numberOf(std::string_view text) {
  if (text.empty() || text.find_first_of(kConsoleSpace) != std::string_view::npos) return std::nullopt;
  std::size_t used = 0;
  const double value = NumberText::leading(text, &used);
  // A partly used word such as "12abc" (2 of 5 used), infinity and NaN are refused.
  if (used != text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long> ConsoleArguments::integerOf(std::string_view text) {
  // from_chars rejects a plus sign, so one is dropped here; a second, as in "++5", is refused
  // next.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out-of-range values set an error, and "12x" stops short of the end; both give nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
