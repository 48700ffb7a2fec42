/*
 * HexText writes each byte as two hex digits, in lower case unless asked for upper, and
 * BytesOfHexText reads either case back. It gives nothing for odd lengths, non-hex characters, a
 * 0x prefix, whitespace or full-width digits.
 */
#include "foundation/HexText.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(HexTextTest, WritesAndReadsBytesInEitherCase) {
  const std::string bytes = "\x00\x0f\xa0\xff\x7e"s;
  EXPECT_EQ(HexText(bytes), "000fa0ff7e");
  EXPECT_EQ(HexText(bytes, true), "000FA0FF7E");
  EXPECT_EQ(BytesOfHexText("000fa0ff7e"), bytes);
  EXPECT_EQ(BytesOfHexText("000FA0Ff7E"), bytes);
  EXPECT_EQ(HexText(""), "");
  EXPECT_EQ(BytesOfHexText(""), "");
}

TEST(HexTextTest, ReadsNothingFromWhatAreNotPairsOfDigits) {
  for (const char* text : {"0", "abc", "0g", "g0", " 0a", "0x1f", "1f\n", "\xef\xbc\x91\x30"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(BytesOfHexText(text), std::nullopt);
  }
}

}  // namespace
