// Texts and data: digests, DES, base64, URL escaping, checks and random texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/NSURL.h"
#include "portal/NSData+XB.h"
#include "portal/NSString+XB.h"

namespace {

// Turns each pair of hex digits into one byte, so tests can write binary keys and ciphertexts as
// text. An odd trailing digit is dropped by the i + 1 bound, and a non-hex pair makes std::stoi
// throw.
std::string bytesOfHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Both helper classes must give the same lowercase hex digest, including for the empty text and
// for a non-ASCII text.
TEST(NSStringDataXBTest, DigestsMatchKnownAnswers) {
  struct Case {
    const char* text;
    const char* md5;
    const char* sha1;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
       "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
      {"中文", "a7bac2239fcdcb3a067903d8077c4a07", "7be2d2d20c106eee0836c9bc2b939890a78e8fb3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NSString_XB::md5Hash(c.text), c.md5);
    EXPECT_EQ(NSData_XB::md5Hash(c.text), c.md5);
    EXPECT_EQ(NSString_XB::sha1Hash(c.text), c.sha1);
    EXPECT_EQ(NSData_XB::sha1Hash(c.text), c.sha1);
  }
}

TEST(NSStringDataXBTest, DESInCBCModeWithAZeroVectorAndPKCS7Padding) {
  struct Case {
    const char* name;
    std::string key;
    std::string plain;
    const char* cipherHex;
  };
  // Padding adds 1 to 8 bytes. The 24-byte FIPS text gives 32 bytes (64 hex digits), "hello" gives
  // 5 + 3 = 8, and empty data gives a whole block of 8.
  const Case cases[] = {
      // The first block is the FIPS 81 example (a zero vector makes CBC's first block ECB's).
      {"FIPS 81 text", bytesOfHex("0123456789abcdef"), "Now is the time for all ",
       "3fa40e8a984d48150b2e73f88dc5856a70a30640cc76dd8b11b27d834a55577b"},
      {"short text", "12345678", "hello", "ba16c6a0257125af"},
      {"empty data is one block of padding", "12345678", "", "feb959b7d4642fcb"},
      {"only the first 8 key bytes count", "12345678-and-more", "hello", "ba16c6a0257125af"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cipher = NSData_XB::EncrypteWithKey(c.plain, c.key);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(NSData_XB::hexString(*cipher), c.cipherHex);
    EXPECT_EQ(NSData_XB::DecyptedWithKey(*cipher, c.key), c.plain);
  }
}

TEST(NSStringDataXBTest, DESRefusesShortKeysBadPaddingAndLongOutput) {
  // Keys under 8 bytes, the empty key included, are refused in both directions rather than padded.
  EXPECT_EQ(NSData_XB::EncrypteWithKey("hello", "1234567"), std::nullopt);
  EXPECT_EQ(NSData_XB::DecyptedWithKey(bytesOfHex("ba16c6a0257125af"), "1234567"), std::nullopt);
  EXPECT_EQ(NSData_XB::EncrypteWithKey("hello", ""), std::nullopt);
  // The wrong key leaves a wrong padding.
  EXPECT_EQ(NSData_XB::DecyptedWithKey(bytesOfHex("ba16c6a0257125af"), "87654321"), std::nullopt);
  // Ciphertext that is not a whole number of 8-byte blocks (23 bytes here) cannot be decrypted.
  EXPECT_EQ(NSData_XB::DecyptedWithKey("not a multiple of eight", "12345678"), std::nullopt);
  // 1015 bytes encrypt to 1016; 1016 would need 1024 + 8.
  EXPECT_TRUE(NSData_XB::EncrypteWithKey(std::string(1015, 'x'), "12345678").has_value());
  // 1016 bytes pad with a full block to 1024 and are still accepted. 1024 bytes would pad to 1032
  // and are refused on the next line.
  EXPECT_TRUE(NSData_XB::EncrypteWithKey(std::string(1016, 'x'), "12345678").has_value());
  EXPECT_EQ(NSData_XB::EncrypteWithKey(std::string(1024, 'x'), "12345678"), std::nullopt);
}

// The first cases cover all three tail lengths. One leftover byte gives two characters and "==",
// two give three and "=", and three give four.
TEST(NSStringDataXBTest, Base64BothWays) {
  struct Case {
    std::string data;
    const char* text;
  };
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"},
                        {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NSData_XB::base64Encoding(c.data), c.text);
    EXPECT_EQ(NSData_XB::dataWithBase64EncodedString(c.text), c.data);
  }
  struct Reading {
    const char* name;
    std::string text;
    std::optional<std::string> data;
  };
  // Decoding skips white space and '=' wherever they stand, and it accepts missing padding. A
  // single character left after groups of four carries less than a byte and is refused. Text of
  // only white space gives empty data, not a failure.
  const Reading readings[] = {
      {"white space anywhere", " Zm9v\nYm\tFy \r\n", "foobar"}, {"padding anywhere", "Zm=9v", "foo"},
      {"three characters give two bytes", "Zm8", "fo"},         {"two characters give one byte", "Zg", "f"},
      {"one leftover character", "Zm9vY", std::nullopt},        {"a foreign character", "Zm9*", std::nullopt},
      {"not plain ASCII", "Zm9v\xc3\xa9", std::nullopt},        {"only white space", " \n ", ""},
  };
  for (const auto& r : readings) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(NSData_XB::dataWithBase64EncodedString(r.text), r.data);
  }
  // base64Encoding turns empty data into "", but the text-level encoder gives no value for an
  // empty text.
  EXPECT_EQ(NSString_XB::base64EncodedString(""), std::nullopt);
  EXPECT_EQ(NSString_XB::base64EncodedString("中"), "5Lit");
  EXPECT_EQ(NSString_XB::stringWithBase64String("5Lit"), "中");
  EXPECT_EQ(NSString_XB::stringWithBase64String("/w=="), std::nullopt);  // 0xff is not UTF-8
}

// Letters, digits and "-._~" pass unchanged. A space becomes %20, not '+', and non-ASCII
// characters are escaped byte by byte as UTF-8.
TEST(NSStringDataXBTest, URLEscaping) {
  EXPECT_EQ(NSString_XB::URLEncodedString("a&b=c d中"), "a%26b%3Dc%20d%E4%B8%AD");
  EXPECT_EQ(NSString_XB::URLEncodedString("!*'();:@&=+$,/?%#[]<>"),
            "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%3C%3E");
  EXPECT_EQ(NSString_XB::URLEncodedString("Az09-._~"), "Az09-._~");
  EXPECT_EQ(NSString_XB::URLDecodedString("a%26b%3Dc%20d%E4%B8%AD"), "a&b=c d中");
  // A '%' without two hex digits after it is kept as it is. A complete escape that yields bytes
  // that are not UTF-8 makes the whole decode fail.
  EXPECT_EQ(NSString_XB::URLDecodedString("100%"), "100%");
  EXPECT_EQ(NSString_XB::URLDecodedString("%FF"), std::nullopt);
  ASSERT_NE(NSString_XB::URL("http://example.com/a?b=1"), nullptr);
  EXPECT_EQ(NSString_XB::URL("http://example.com/a?b=1")->host(), "example.com");
  // A space in the host makes URL give null instead of a URL object.
  EXPECT_EQ(NSString_XB::URL("http://exa mple.com"), nullptr);
}

TEST(NSStringDataXBTest, TextsFromData) {
  // UTF-8 is read strictly: truncated sequences, overlong forms and encoded surrogates are all
  // refused.
  EXPECT_EQ(NSString_XB::stringWithUTF8Data("中文"), "中文");
  EXPECT_EQ(NSString_XB::stringWithUTF8Data("\xc3"), std::nullopt);          // truncated
  EXPECT_EQ(NSString_XB::stringWithUTF8Data("\xc0\xaf"), std::nullopt);      // overlong
  EXPECT_EQ(NSString_XB::stringWithUTF8Data("\xed\xa0\x80"), std::nullopt);  // surrogate
  // Latin-1 maps every byte to a character, while ASCII refuses any byte above 0x7F.
  EXPECT_EQ(NSString_XB::stringWithData_encoding("caf\xe9", NSISOLatin1StringEncoding), "café");
  EXPECT_EQ(NSString_XB::stringWithData_encoding("caf\xe9", NSASCIIStringEncoding), std::nullopt);
  // With the byte-order mark FF FE, the bytes are read little-endian. The next case has no mark
  // and its two bytes swapped, yet gives the same character, so unmarked UTF-16 is read
  // big-endian.
  EXPECT_EQ(NSString_XB::stringWithData_encoding(std::string("\xff\xfe\x2d\x4e", 4), NSUTF16StringEncoding), "中");
  EXPECT_EQ(NSString_XB::stringWithData_encoding(std::string("\x4e\x2d", 2), NSUTF16StringEncoding), "中");
  // A surrogate pair becomes one four-byte UTF-8 character, while its first half alone fails.
  EXPECT_EQ(NSString_XB::stringWithData_encoding(std::string("\x3d\xd8\x00\xde", 4), NSUTF16LittleEndianStringEncoding),
            "\xf0\x9f\x98\x80");
  EXPECT_EQ(NSString_XB::stringWithData_encoding(std::string("\x3d\xd8", 2), NSUTF16LittleEndianStringEncoding),
            std::nullopt);
}

// The empty text passes all three checks, and only ASCII letters and digits count.
TEST(NSStringDataXBTest, CharacterClassChecks) {
  struct Case {
    const char* text;
    bool letters, numbers, numberOrLetters;
  };
  const Case cases[] = {
      {"", true, true, true},        {"abcXYZ", true, false, true},  {"0123", false, true, true},
      {"ab12", false, false, true},  {"ab 12", false, false, false}, {"中文", false, false, false},
      {"１２", false, false, false},  // full-width digits are not ASCII digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NSString_XB::isLetters(c.text), c.letters);
    EXPECT_EQ(NSString_XB::isNumbers(c.text), c.numbers);
    EXPECT_EQ(NSString_XB::isNumberOrLetters(c.text), c.numberOrLetters);
  }
}

TEST(NSStringDataXBTest, EmailAddresses) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"user@example.com", true},
      {"First.Last@Example.COM", true},  // lower-cased before the match
      {"a+b_c-d!#$%&'*/=?^`{|}~@mail.example.cn", true},
      {"\"john\\ doe\"@example.com", true},  // a blank in quotes must be escaped
      {"\"john doe\"@example.com", false},
      {"\"quoted\\\"quote\"@example.com", true},
      {"user@[192.168.0.1]", true},
      {"user@[192.168.0.tag:anything]", true},
      {"user@sub-domain.example.com", true},
      {"user@localhost", false},  // one label only
      {"user@-example.com", false},
      {"user@example-.com", false},
      {"user@example..com", false},
      {".user@example.com", false},
      {"us..er@example.com", false},
      {"user.@example.com", false},
      {"user@[256.1.1.1]", false},
      {"user@[1.2.3]", false},
      {"us er@example.com", false},
      {"\"unclosed@example.com", false},
      {"user@exa_mple.com", false},
      {"用户@example.com", false},
      {"@example.com", false},
      {"user@", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NSString_XB::isEmailAddress(c.text), c.valid);
  }
}

// The check must get through megabytes of input without deep recursion. 4 << 20 is 4 MiB of 'a',
// and the dotted run is 500000 "a." pairs, one million characters.
TEST(NSStringDataXBTest, EmailCheckSurvivesVeryLongInput) {
  // Long runs that a backtracking, recursive matcher would dive into.
  const std::string longLocal(4 << 20, 'a');
  EXPECT_TRUE(NSString_XB::isEmailAddress(longLocal + "@example.com"));
  EXPECT_FALSE(NSString_XB::isEmailAddress(longLocal + "@"));
  std::string dotted;
  for (int i = 0; i < 500000; ++i) dotted += "a.";
  // This local part ends in a dot before '@' and fails. After "x@", with "com" appended, the same
  // run is a domain of 500001 labels and passes.
  EXPECT_FALSE(NSString_XB::isEmailAddress(dotted + "@example.com"));
  EXPECT_TRUE(NSString_XB::isEmailAddress("x@" + dotted + "com"));
  // A quote that never closes fails, even with 1 MiB of text after it.
  EXPECT_FALSE(NSString_XB::isEmailAddress("\"" + std::string(1 << 20, 'q') + "@example.com"));
}

TEST(NSStringDataXBTest, RandomTexts) {
  EXPECT_EQ(NSString_XB::randStringWithLength(0), "");
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXZY0123456789";
  std::set<char> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string text = NSString_XB::randStringWithLength(40);
    ASSERT_EQ(text.size(), 40u);
    for (char c : text) {
      ASSERT_NE(alphabet.find(c), std::string::npos);
      seen.insert(c);
    }
    const std::string letters = NSString_XB::randAlphanumericStringWithLength(40);
    ASSERT_EQ(letters.size(), 40u);
    // The alphanumeric variant must pass isLetters, so it may hold letters only.
    EXPECT_TRUE(NSString_XB::isLetters(letters));
  }
  EXPECT_GT(seen.size(), 50u);  // 2000 draws reach nearly all 62 characters
  const std::string uuid = NSString_XB::stringWithUUID();
  ASSERT_EQ(uuid.size(), 36u);
  // These checks demand the version 4 UUID layout: 36 characters in 8-4-4-4-12 groups, hyphens at
  // 8, 13, 18 and 23, and the version digit '4' at index 14.
  for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(uuid[i], '-');
  EXPECT_EQ(uuid[14], '4');
  EXPECT_NE(uuid, NSString_XB::stringWithUUID());
}

}  // namespace
