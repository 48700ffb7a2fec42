/*
 * NSStringUTF16Length counts UTF-16 units of UTF-8 text, and
 * NSStringByTrimmingWhitespaceAndNewlines strips Unicode white space and line breaks from both
 * ends, treating malformed bytes as ordinary characters.
 */
#include "foundation/NSString.h"
#include "foundation/NSCharacterSet.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(NSStringTest, LengthCountsUTF16Units) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t units;
  };
  // A character outside the BMP counts as two units, a surrogate pair, so three emoji give 6. Each
  // byte that does not decode counts as one: a stray 0x80 then 'a' gives 2, and a cut three-byte
  // sequence gives 2.
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"ASCII", "abcdef", 6},
      {"Chinese", "密码密码密", 5},
      {"two-byte letters", "éü", 2},
      {"emoji outside the BMP", "😀😀😀", 6},
      {"mixed", "a😀密", 4},
      {"stray continuation byte",
       "\x80"
       "a",
       2},
      {"cut sequence", "\xE5\xAF", 2},
      {"invalid lead", "\xFF", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NSStringUTF16Length(c.text), c.units);
  }
}

// Only well-formed blanks at the ends are removed: invalid bytes, cut sequences and surrogate
// encodings stop the trim, and white space inside the text stays.
TEST(NSStringTest, TrimmingTakesThePlatformsWhiteSpaceAndLineBreaksFromBothEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::string trimmed;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"ASCII blanks only", " \t\r\n\v\f", ""},
      {"full-width spaces only", "\u3000\u3000", ""},
      {"no-break, next-line and line separators", "\u00a0\u0085\u2028\u2029\u202f", ""},
      {"both ends", "\u3000 路口\u3000拥堵\n\u00a0", "路口\u3000拥堵"},
      {"inner white space stays", "a \u3000 b", "a \u3000 b"},
      {"zero-width space is not white space", "\u200b", "\u200b"},
      {"invalid bytes are kept", " \xFF ", "\xFF"},
      {"cut sequence at the end", "a \xE3\x80", "a \xE3\x80"},
      // An overlong form of a blank is no blank: its bytes stay, as every other reader of text sees them.
      {"overlong space",
       "\xE0\x80\xA0"
       "x\xE0\x80\xA0",
       "\xE0\x80\xA0"
       "x\xE0\x80\xA0"},
      {"overlong line feed, four bytes", "x\xF0\x80\x80\x8A", "x\xF0\x80\x80\x8A"},
      {"overlong slash and a surrogate are kept", " \xC0\xAF \xED\xA0\x80 ", "\xC0\xAF \xED\xA0\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NSStringByTrimmingWhitespaceAndNewlines(c.text), c.trimmed);
  }
}
