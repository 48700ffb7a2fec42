#include "foundation/NSString.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(NSStringTest, LengthCountsUTF16Units) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t units;
  };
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
