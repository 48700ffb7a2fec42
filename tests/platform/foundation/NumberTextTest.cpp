// Number texts: the "%g" forms and strtod's reading, whatever the process locale.
#include "foundation/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSUserDefaults.h"
#include "support/OrbentaTest.h"

namespace {

// The fewest-digit "%.*g" text that reads back the same, as printf and strtod give it in the "C" locale.
std::string shortestByPrintf(double value) {
  char buffer[64];
  // Tries 1 to 17 significant digits and stops at the first that round-trips. For 64.1, "%.1g"
  // gives "6e+01" and "%.2g" gives "64", and neither reads back; "%.3g" gives "64.1", which does.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  // The loop runs at least once, so buffer is always filled; if no precision matches, the 17-digit
  // text is returned.
  return buffer;
}

TEST(NumberTextTest, WritesWhatPrintfWritesInTheCLocale) {
  const double values[] = {0.1,
                           1.5,
                           -2.25,
                           1.0 / 3,
                           2.0 / 3,
                           0.0001,
                           1e-05,
                           123456.7,
                           1234567.5,
                           1e15,
                           1e16,
                           1e21,
                           1e100,
                           5e-324,
                           -0.0,
                           0.0,
                           100,
                           3.14159265358979,
                           1.7976931348623157e308,
                           299792.458,
                           64.1};
  for (double v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(NumberText::shortest(v), shortestByPrintf(v));
    // f needs room for "%.2f" of the largest double: 309 integer digits plus sign, point, two
    // decimals and the terminator.
    char g[64], f[400];
    std::snprintf(g, sizeof g, "%g", v);
    EXPECT_EQ(NumberText::general(v), g);
    std::snprintf(f, sizeof f, "%.2f", v);
    EXPECT_EQ(NumberText::fixed(v, 2), f);
  }
  // Infinities must print as printf prints them, with no digits.
  EXPECT_EQ(NumberText::shortest(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(NumberText::general(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(NumberTextTest, ReadsTheLeadingNumberAsStrtodDoes) {
  struct Case {
    const char* text;
    double value;
    std::size_t used;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Reading stops where a number can no longer continue. "1,5" uses 1 because a comma is not a
  // decimal point. "2e" uses 1 because an exponent without digits is not taken. Overflow gives
  // ±inf and underflow gives 0, each with the whole text used.
  const Case cases[] = {
      {"1.5", 1.5, 3},
      {"  +12abc", 12, 5},
      {"-3", -3, 2},
      {"\t.5", 0.5, 3},
      {"1,5", 1, 1},
      {"2e3x", 2000, 3},
      {"2e", 2, 1},
      {"-1.25E-2", -0.0125, 8},
      {"", 0, 0},
      {"abc", 0, 0},
      {"+", 0, 0},
      {"+-1", 0, 0},
      {"--1", 0, 0},
      {"1e400", inf, 5},
      {"-1e400", -inf, 6},
      {"1e-400", 0, 6},
      {"0.0000e999", 0, 10},
      {"inf", inf, 3},
      {"1430000000.25", 1430000000.25, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every expected count is at most 13, so a preset of 99 that survives reveals a leading() that
    // never set used.
    std::size_t used = 99;
    EXPECT_EQ(NumberText::leading(c.text, &used), c.value);
    EXPECT_EQ(used, c.used);
    char* end = nullptr;
    // strtod is checked for the value only, not for how much text it used.
    EXPECT_EQ(std::strtod(c.text, &end), c.value) << "strtod reads it alike";
  }
  // NaN never compares equal to itself, so it is checked with isnan.
  EXPECT_TRUE(std::isnan(NumberText::leading("nan")));
}

TEST(NumberTextTest, ReadsDecimalOnly) {
  // strtod reads these as hexadecimal numbers; a decimal reader stops at the 'x'.
  struct Case {
    const char* text;
    double value;
    std::size_t used;
  };
  // Each text reads only its leading decimal part: "0x1A" reads "0" and uses 1, and " -0X10" uses
  // the space, the sign and the 0, which makes 3.
  const Case cases[] = {{"0x1A", 0, 1}, {" -0X10", 0, 3}, {"0x", 0, 1}, {"+0x1p3", 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t used = 99;
    EXPECT_EQ(NumberText::leading(c.text, &used), c.value);
    EXPECT_EQ(used, c.used);
  }
  // "-0x1" reads as negative zero. EXPECT_EQ cannot tell -0 from 0, so signbit checks that the
  // sign was kept.
  EXPECT_TRUE(std::signbit(NumberText::leading("-0x1")));
}

// Sets LC_NUMERIC to a decimal-comma locale for the life of the object.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    // Querying with nullptr changes nothing. The returned text may be overwritten by later
    // setlocale calls, so it is copied before any name is tried.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = previous ? previous : "C";
    // The first name the C library accepts wins. If none is accepted, LC_NUMERIC stays as it was
    // and active() reports false.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_NUMERIC, name)) {
        name_ = name;
        break;
      }
    }
  }
  // Restoring in the destructor also covers the GTEST_SKIP path, which returns early from the
  // test.
  ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  bool active() const { return !name_.empty(); }

 private:
  std::string previous_;
  std::string name_;
};

class NumbersUnderDecimalCommaTest : public OrbentaTest {};

TEST_F(NumbersUnderDecimalCommaTest, JSONTextsAndUserDefaultsKeepThePoint) {
  DecimalCommaLocale locale;
  if (!locale.active()) {
    GTEST_SKIP() << "no decimal-comma locale is installed (scripts/deps.sh generates de_DE.UTF-8)";
  }
  char printed[16];
  std::snprintf(printed, sizeof printed, "%g", 1.5);
  // Without a real comma the test would pass without showing that these readers ignore the locale.
  ASSERT_STREQ(printed, "1,5") << "the locale writes a decimal comma, so the test shows something";

  const auto reply = JSON::parse(R"({"score": 1.5, "text": "2.75", "ratio": 0.1})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(JSON::doubleValue(JSON::objectOrNil(*reply, "score")), 1.5);
  // A JSON string holding a number reads as that number, using a point even under this locale.
  EXPECT_EQ(JSON::doubleValue(JSON::objectOrNil(*reply, "text")), 2.75);
  // A JSON number turned into text gets the shortest form with a point, "0.1", not "0,1".
  EXPECT_EQ(JSON::stringValue(JSON::objectOrNil(*reply, "ratio")), "0.1");
  EXPECT_EQ(JSON::description(JSON::objectOrNil(*reply, "score")), "1.5");
  EXPECT_EQ(JSON::doubleValueOfText(" +2.5"), 2.5);

  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.setDouble_forKey(0.25, "zoom");
  // The string "3.5" is stored and then read back as a double through text conversion, which must
  // not depend on the locale either.
  defaults.setObject_forKey(nlohmann::json("3.5"), "volume");
  defaults.synchronize();
  EXPECT_EQ(defaults.doubleForKey("zoom"), 0.25);
  EXPECT_EQ(defaults.doubleForKey("volume"), 3.5);
}

}  // namespace
