/*
 * Tests ConsoleArguments. numberOf and integerOf parse a whole string in C-locale form, while an
 * instance reads a trimmed text word by word.
 */
#include "program/ConsoleArguments.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// An integer accepts only digits with at most one sign. A decimal point or an exponent gives a
// number but no integer, and "99999999999999999999" parses as the double 1e20 yet overflows long,
// so integerOf rejects it.
TEST(ConsoleArgumentsTest, NumbersAreWholeWordsWrittenAsInTheCLocale) {
  struct Case {
    const char* text;
    std::optional<double> number;
    std::optional<long> integer;
  };
  const Case cases[] = {
      {"12", 12, 12},
      {"-3", -3, -3},
      {"+4", 4, 4},
      {"0.5", 0.5, std::nullopt},
      {"1e3", 1000, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},
      {"12px", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt},
      {"99999999999999999999", 1e20, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConsoleArguments::numberOf(c.text), c.number);
    EXPECT_EQ(ConsoleArguments::integerOf(c.text), c.integer);
  }
}

TEST(ConsoleArgumentsTest, WordsAreReadInTurnAndTheRestKeepsItsInnerSpaces) {
  // text() drops the outer whitespace but keeps the tab and the double spaces inside.
  ConsoleArguments arguments("  click \t 160  2x0   台风 预警  ");
  EXPECT_EQ(arguments.text(), "click \t 160  2x0   台风 预警");
  EXPECT_EQ(arguments.word(), "click");
  EXPECT_EQ(arguments.number(), 160);
  // "2x0" is consumed even though it is no number, so the next read starts at "台风".
  EXPECT_EQ(arguments.number(), std::nullopt) << "a word that is no number is read all the same";
  EXPECT_FALSE(arguments.atEnd());
  // rest() does not consume anything; the following word() still returns "台风".
  EXPECT_EQ(arguments.rest(), "台风 预警");
  EXPECT_EQ(arguments.word(), "台风");
  EXPECT_EQ(arguments.word(), "预警");
  EXPECT_TRUE(arguments.atEnd());
  EXPECT_EQ(arguments.word(), std::nullopt);
  EXPECT_EQ(arguments.rest(), "");

  // A text of only whitespace counts as empty and starts at its end, so every read yields nullopt.
  ConsoleArguments none(" \t ");
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.atEnd());
  EXPECT_EQ(none.integer(), std::nullopt);
}

}  // namespace
