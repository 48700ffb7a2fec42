#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text split into characters (code points), alike for every reader of
// text in the system. A well-formed sequence (no overlong form, no surrogate,
// nothing past U+10FFFF) is one character; any other byte is a character of
// its own (it reads as one replacement character), so a cut sequence "\xE5\xAF"
// is two characters and "\xC0\xAF" too.
namespace UTF8 {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Bytes of the character that starts at byte at (1 for a byte that begins no
// well-formed sequence; 0 at or past the end).
std::size_t sequenceLength(std::string_view text, std::size_t at);
// The code point of the character at byte at (the replacement character for
// a byte that begins no well-formed sequence); length, when given, receives
// its bytes.
char32_t decode(std::string_view text, std::size_t at, std::size_t* length = nullptr);
// Whether the whole text is well-formed.
bool isValid(std::string_view text);

// The characters in order, as views into text.
std::vector<std::string_view> characters(std::string_view text);
// The count of characters.
std::size_t count(std::string_view text);
// Byte offset of the character at index (the text's size past the end).
std::size_t byteOffset(std::string_view text, std::size_t index);
// The longest whole-character start of text within maximumBytes bytes.
std::size_t prefixBytes(std::string_view text, std::size_t maximumBytes);
// The first and the last character (empty for an empty text).
std::string_view first(std::string_view text);
std::string_view last(std::string_view text);

// The text with every byte that begins no well-formed sequence replaced by
// the replacement character.
std::string withReplacements(std::string_view text);

// Appends the UTF-8 form of a code point (the replacement character for a
// surrogate or a value past U+10FFFF).
void append(std::string& out, char32_t codePoint);

}  // namespace UTF8
