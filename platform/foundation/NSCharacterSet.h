#pragma once

#include <string>

// The platform's set of white space and line breaks: the Unicode space
// separators (U+0020, U+00A0, U+1680, U+2000 to U+200A, U+202F, U+205F,
// U+3000), the line and paragraph separators (U+2028, U+2029) and the
// controls U+0009 to U+000D and U+0085.
bool NSCharacterSetIsWhitespaceOrNewline(char32_t character);

// The UTF-8 text without the white space and line breaks at either end. A
// byte that begins no valid UTF-8 sequence is not white space.
std::string NSStringByTrimmingWhitespaceAndNewlines(const std::string& text);
