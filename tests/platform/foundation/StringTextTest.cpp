/*
 * Checks trimming, ASCII case changes, case-blind comparison and splitting against the edge inputs
 * each must survive: empty text, embedded NUL bytes, non-ASCII bytes and awkward separators. Each
 * test walks a table of cases, and SCOPED_TRACE names the failing one.
 */
#include "foundation/StringText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(StringTextTest, TrimTakesSpacesTabsAndLineBreaksFromBothEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::string trimmed;
  };
  // The NUL case uses the s suffix so the NUL and the bytes after it are part of the std::string.
  // A plain literal would stop at the NUL and leave just " ".
  const Case cases[] = {
      {"empty", "", ""},
      {"blanks only", " \t\r\n", ""},
      {"both ends", "\t tap 保存 \r\n", "tap 保存"},
      {"inner blanks stay", "a  b", "a  b"},
      {"vertical tab and form feed are not blanks here", "\v a \f", "\v a \f"},
      {"full-width space is not a blank here", "\u3000a", "\u3000a"},
      {"NUL byte stays", " \0a "s, "\0a"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringText::trim(c.text), c.trimmed);
  }
}

TEST(StringTextTest, CaseChangesASCIILettersOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string lower;
    std::string upper;
  };
  // Only A–Z and a–z change. Bytes at or above 0x80, whether part of a UTF-8 sequence or standing
  // alone, pass through untouched.
  const Case cases[] = {
      {"ASCII", "HttP://A.b", "http://a.b", "HTTP://A.B"},
      {"other bytes stay", "Ä\xC4 中Z\xFF", "Ä\xC4 中z\xFF", "Ä\xC4 中Z\xFF"},
      {"past a NUL byte", "A\0B"s, "a\0b"s, "A\0B"s},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringText::lowercase(c.text), c.lower);
    EXPECT_EQ(StringText::uppercase(c.text), c.upper);
  }
}

TEST(StringTextTest, ComparesWithoutASCIICase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
    bool prefix;  // b begins a
  };
  // An empty b is a prefix of every a, and "Ä"/"ä" differ because their UTF-8 bytes are not ASCII
  // letters.
  const Case cases[] = {
      {"Content-Type", "content-type", true, true},
      {"HTTPS://x", "https://", false, true},
      {"http", "https", false, false},
      {"", "", true, true},
      {"abc", "", false, true},
      {"Ä", "ä", false, false},
      {"file", "filE", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    // Equality must be symmetric, so it is checked in both orders. The prefix test is not
    // symmetric and is checked with a first only.
    EXPECT_EQ(StringText::equalsNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(StringText::equalsNoCase(c.b, c.a), c.equal);
    EXPECT_EQ(StringText::startsWithNoCase(c.a, c.b), c.prefix);
  }
}

TEST(StringTextTest, SplitKeepsEmptyPieces) {
  struct Case {
    const char* name;
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  };
  // After a match, the search resumes past the whole separator, so "aaa" split by "aa" gives ""
  // and "a", not overlapping matches. A separator at either end yields an empty piece there, and
  // an empty separator returns the text as one piece.
  const Case cases[] = {
      {"plain", "a=1&b=2", "&", {"a=1", "b=2"}},
      {"empty pieces", "&a&&b&", "&", {"", "a", "", "b", ""}},
      {"no separator", "abc", "&", {"abc"}},
      {"empty text", "", "&", {""}},
      {"long separator", "x@;@@y@;@@", "@;@@", {"x", "y", ""}},
      {"overlapping separator", "aaa", "aa", {"", "a"}},
      {"empty separator", "abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringText::split(c.text, c.separator), c.pieces);
  }
}

}  // namespace
