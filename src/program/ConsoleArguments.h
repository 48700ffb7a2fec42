#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reads the argument of a terminal command: words separated by white space,
// numbers written as the C locale writes them (whatever locale the web
// engine's toolkit set), and the rest of the line as text.
class ConsoleArguments {
 public:
  explicit ConsoleArguments(std::string_view text);

  // The whole argument, without the white space around it.
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // Whether every word has been read.
  bool atEnd() const;

  // The next word; nothing at the end.
  std::optional<std::string> word();
  // The next word as a finite decimal number ("12", "-0.5", "1e3"); nothing
  // when there is no next word or it is not one number as a whole. The word
  // is read either way.
  std::optional<double> number();
  // The next word as a whole number (digits after an optional sign).
  std::optional<long> integer();
  // What is left after the words read, without the white space around it.
  std::string rest() const;

  // A whole text as a finite decimal number, or as a whole number.
  static std::optional<double> numberOf(std::string_view text);
  static std::optional<long> integerOf(std::string_view text);

 private:
  std::string text_;
  std::size_t next_ = 0;
};
