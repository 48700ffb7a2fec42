#include "style/BareIfMacroCheck.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string_view>

namespace {

struct Token {
  std::string_view text;
  int line = 0;
};

// A source's words and punctuation, without its comments and literals; its preprocessor
// directives apart, each on one line.
struct Lexed {
  std::vector<Token> tokens;
  std::vector<std::string> directives;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isWordChar(char c) { return isDigit(c) || isUpper(c) || (c >= 'a' && c <= 'z') || c == '_'; }

int newlinesIn(std::string_view s, std::size_t from, std::size_t to) {
  return static_cast<int>(
      std::count(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
}

// Past a quoted literal starting at `at` (its quote); an unclosed one ends with its line.
std::size_t skipQuoted(std::string_view s, std::size_t at, int& line) {
  const char quote = s[at];
  std::size_t i = at + 1;
  while (i < s.size() && s[i] != quote && s[i] != '\n') {
    if (s[i] == '\\' && i + 1 < s.size()) {
      line += s[i + 1] == '\n';
      ++i;
    }
    ++i;
  }
  return i < s.size() && s[i] == quote ? i + 1 : i;
}

// Past a raw string literal whose quote is at `at`: R"delimiter( ... )delimiter".
std::size_t skipRaw(std::string_view s, std::size_t at, int& line) {
  const std::size_t open = s.find('(', at);
  if (open == std::string_view::npos) return s.size();
  const std::string close = ")" + std::string(s.substr(at + 1, open - at - 1)) + "\"";
  const std::size_t found = s.find(close, open);
  const std::size_t end = found == std::string_view::npos ? s.size() : found + close.size();
  line += newlinesIn(s, at, end);
  return end;
}

Lexed lex(std::string_view s) {
  Lexed out;
  int line = 1;
  bool lineStart = true;  // nothing but blanks since the line began
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
      ++line;
      i += 2;
    } else if (s.substr(i, 2) == "//") {
      i = std::min(s.find('\n', i), s.size());
    } else if (s.substr(i, 2) == "/*") {
      const std::size_t found = s.find("*/", i + 2);
      const std::size_t end = found == std::string_view::npos ? s.size() : found + 2;
      line += newlinesIn(s, i, end);
      i = end;
    } else if (c == '#' && lineStart) {
      std::string directive;
      while (i < s.size() && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
          directive += ' ';
          ++line;
          i += 2;
        } else {
          directive += s[i++];
        }
      }
      out.directives.push_back(std::move(directive));
    } else if (c == '"' || c == '\'') {
      lineStart = false;
      i = skipQuoted(s, i, line);
    } else if (isWordChar(c)) {
      lineStart = false;
      const std::size_t start = i;
      while (i < s.size() && isWordChar(s[i])) ++i;
      // A number goes on past its digit separators (1'000'000).
      if (isDigit(s[start])) {
        while (i + 1 < s.size() && s[i] == '\'' && isWordChar(s[i + 1])) {
          ++i;
          while (i < s.size() && isWordChar(s[i])) ++i;
        }
      }
      const std::string_view word = s.substr(start, i - start);
      const bool quoteFollows = i < s.size() && (s[i] == '"' || s[i] == '\'');
      if (quoteFollows && s[i] == '"' &&
          (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        i = skipRaw(s, i, line);
      } else if (quoteFollows && (word == "u8" || word == "u" || word == "U" || word == "L")) {
        i = skipQuoted(s, i, line);
      } else {
        out.tokens.push_back({word, line});
      }
    } else {
      lineStart = false;
      out.tokens.push_back({s.substr(i, 1), line});
      ++i;
    }
  }
  return out;
}

bool opens(std::string_view t) { return t == "(" || t == "[" || t == "{"; }
bool closes(std::string_view t) { return t == ")" || t == "]" || t == "}"; }

// The index just past the bracket group that opens at `open`.
std::size_t pastGroup(const std::vector<Token>& t, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    depth += opens(t[i].text) ? 1 : closes(t[i].text) ? -1 : 0;
    if (depth == 0) return i + 1;
  }
  return t.size();
}

bool is(const std::vector<Token>& t, std::size_t i, std::string_view text) { return i < t.size() && t[i].text == text; }

// The macros the directives define with an if outside braces (an if/else of their own that
// a following else could reach).
void addIfMacros(const std::vector<std::string>& directives, std::set<std::string>& names) {
  for (const std::string& directive : directives) {
    const std::string_view text = std::string_view(directive).substr(1);
    const Lexed d = lex(text);
    if (!is(d.tokens, 0, "define") || d.tokens.size() < 2) continue;
    // A function-like macro's parameters follow its name with no space between.
    const std::string_view name = d.tokens[1].text;
    const std::size_t pastName = static_cast<std::size_t>(name.data() - text.data()) + name.size();
    const std::size_t body = pastName < text.size() && text[pastName] == '(' ? pastGroup(d.tokens, 2) : 2;
    int depth = 0;
    for (std::size_t i = body; i < d.tokens.size(); ++i) {
      if (d.tokens[i].text == "{") ++depth;
      if (d.tokens[i].text == "}") --depth;
      if (depth == 0 && d.tokens[i].text == "if") {
        names.insert(std::string(name));
        break;
      }
    }
  }
}

// GoogleTest's assertions: EXPECT_... and ASSERT_..., each an if/else under a switch.
bool isTestAssertion(std::string_view name) {
  if (!name.starts_with("EXPECT_") && !name.starts_with("ASSERT_")) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return isUpper(c) || isDigit(c) || c == '_'; });
}

}  // namespace

std::vector<BareIfMacro> findBareIfMacros(const std::vector<SourceText>& sources) {
  // Most sources define no macro and call none that hides an if: only those whose text names
  // one are read through.
  std::vector<std::optional<Lexed>> lexed(sources.size());
  std::set<std::string> ifMacros;
  for (std::size_t f = 0; f < sources.size(); ++f) {
    if (sources[f].text.find("define") == std::string::npos) continue;
    lexed[f] = lex(sources[f].text);
    addIfMacros(lexed[f]->directives, ifMacros);
  }
  std::vector<BareIfMacro> found;
  for (std::size_t f = 0; f < sources.size(); ++f) {
    const std::string& text = sources[f].text;
    const auto names = [&](std::string_view name) { return text.find(name) != std::string::npos; };
    if (!names("EXPECT_") && !names("ASSERT_") && std::none_of(ifMacros.begin(), ifMacros.end(), names)) continue;
    if (!lexed[f]) lexed[f] = lex(text);
    const std::vector<Token>& t = lexed[f]->tokens;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i].text != "if") continue;
      std::size_t j = i + 1 + is(t, i + 1, "constexpr");
      if (!is(t, j, "(")) continue;
      j = pastGroup(t, j);
      // Attributes and loop heads between the if and its statement leave the statement its body.
      for (;;) {
        if (is(t, j, "[") && is(t, j + 1, "[")) {
          j = pastGroup(t, j);
        } else if ((is(t, j, "for") || is(t, j, "while")) && is(t, j + 1, "(")) {
          j = pastGroup(t, j + 1);
        } else {
          break;
        }
      }
      if (j + 1 >= t.size() || !is(t, j + 1, "(")) continue;
      const std::string_view macro = t[j].text;
      if (!isTestAssertion(macro) && !ifMacros.count(std::string(macro))) continue;
      // The statement goes on to its semicolon (EXPECT_TRUE(x) << "why";); an else after it is the if's.
      std::size_t end = pastGroup(t, j + 1);
      while (end < t.size() && t[end].text != ";") end = opens(t[end].text) ? pastGroup(t, end) : end + 1;
      if (is(t, end + 1, "else")) continue;
      found.push_back({sources[f].path, t[i].line, std::string(macro)});
    }
  }
  return found;
}
