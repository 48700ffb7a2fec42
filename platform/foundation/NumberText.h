#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decimal text of numbers with '.' as the decimal point whatever the process
// locale says: the web engine's toolkit sets the user's locale when it starts,
// and printf and strtod would then write and read "1,5" under a decimal-comma
// locale.
namespace NumberText {

// As "%.*g" with the fewest significant digits (at most 17) that read back as
// the same value: 0.1 gives "0.1", 1e-05 "1e-05".
std::string shortest(double value);
// As "%.*g": precision significant digits, trailing zeros dropped.
std::string general(double value, int precision = 6);
// As "%.*f": decimals digits after the point.
std::string fixed(double value, int decimals);

// The leading decimal number of text after optional white space and one sign
// ('+' or '-'), as strtod reads it in the "C" locale ("inf" and "nan"
// included) but decimal only ("0x1A" reads as 0); 0 when the text starts with
// no number. A value too large gives
// an infinity, one too small a zero. used, when given, receives the count of
// characters read (0 when there is no number).
double leading(std::string_view text, std::size_t* used = nullptr);

}  // namespace NumberText
