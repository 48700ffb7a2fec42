#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <glib.h>

// Small helpers on byte strings. Case is ASCII case only (schemes, header
// fields, file extensions, keys), whatever the process locale: the web
// engine's toolkit sets the user's locale, under which tolower may map bytes
// differently. Inline, so that the helper programs and modules that do not
// link the foundation library use them too.
namespace StringText {

// The text without spaces, tabs and line breaks (' ', '\t', '\r', '\n') at
// either end.
inline std::string trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return "";
  const auto end = text.find_last_not_of(kBlanks);
  return std::string(text.substr(begin, end - begin + 1));
}

// The text with ASCII capitals made small (every other byte as it is). Byte
// by byte: g_ascii_strdown would end the text at its first NUL byte.
inline std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

// The text with ASCII small letters made capitals (every other byte as it is).
inline std::string uppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_toupper(c);
  return out;
}

// Whether the two texts are the same but for the case of ASCII letters.
inline bool equalsNoCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return g_ascii_tolower(x) == g_ascii_tolower(y); });
}

// Whether text begins with prefix but for the case of ASCII letters.
inline bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// The pieces of text between the separators, empty ones included: "a&&b"
// split at "&" gives "a", "", "b"; a text without a separator (or with an
// empty one) is one piece.
inline std::vector<std::string> split(std::string_view text, std::string_view separator) {
  if (separator.empty()) return {std::string(text)};
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

}  // namespace StringText
