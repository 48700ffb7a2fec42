// Time zones read from the tz database and POSIX rules: times past the last
// listed change, the local times a change skips or repeats, and names that
// must not reach outside the database.
#include "foundation/NSTimeZone.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TimeZoneTest, OffsetsPastTheLastListedChangeFollowTheZonesRule) {
  struct Case {
    const char* name;
    std::shared_ptr<NSTimeZone> zone;
    double at;
    long offset;
    bool dst;
    const char* abbreviation;
  };
  auto berlin = NSTimeZone::timeZoneWithName("Europe/Berlin");
  auto sydney = NSTimeZone::timeZoneWithName("Australia/Sydney");
  // Angle brackets quote a name made of signs and digits. POSIX offsets count west as positive, so
  // -3:30 is 3.5 hours east, 12600 seconds.
  auto named = NSTimeZone::timeZoneWithPOSIXRule("<+0330>-3:30");
  // Julian days count 1 to 365 and never February 29: J60 is March 1 and J300
  // October 27 in every year (as glibc reads them). Changes at 03:00 local time.
  auto julian = NSTimeZone::timeZoneWithPOSIXRule("AAA-1BBB,J60/3,J300/3");
  // Standard time is one hour west (-3600), and summer time defaults to one hour ahead (0). J1
  // starts at 03:00 in -01, which is 04:00 UTC. J365 ends at 03:00 in +00, which is 03:00 UTC.
  auto wholeYear = NSTimeZone::timeZoneWithPOSIXRule("<-01>1<+00>,J1/3,J365/3");
  // Zero-based days count February 29: day 59 is March 1 in a common year.
  auto zeroBased = NSTimeZone::timeZoneWithPOSIXRule("AAA-1BBB,59/3,299/3");
  // Asserting first stops the loop from dereferencing a zone that failed to parse.
  ASSERT_TRUE(berlin && sydney && named && julian && wholeYear && zeroBased);
  // Each constant is the UTC midnight of the named date.
  const double march1st2100 = 4107542400, march1st2024 = 1709251200, october27th2100 = 4128278400;
  // 2531955600 is spring2050 + 3600 and 2550704400 is autumn2050 + 3600, both 01:00 UTC. The
  // February 29 case sits at 02:00 UTC on that day and must still be AAA.
  const Case cases[] = {
      {"Berlin summer 2100", berlin, 4118126400, 7200, true, "CEST"},
      {"Berlin winter 2100", berlin, 4103697600, 3600, false, "CET"},
      {"Berlin 2050, last second of winter time", berlin, 2531955600 - 1, 3600, false, "CET"},
      {"Berlin 2050, first second of summer time", berlin, 2531955600, 7200, true, "CEST"},
      {"Berlin 2050, last second of summer time", berlin, 2550704400 - 1, 7200, true, "CEST"},
      {"Berlin 2050, back to winter time", berlin, 2550704400, 3600, false, "CET"},
      {"Sydney's summer is January (2100)", sydney, 4103697600, 11 * 3600, true, "AEDT"},
      {"Sydney's winter is July (2100)", sydney, 4118126400, 10 * 3600, false, "AEST"},
      {"a rule with a quoted name", named, 4118126400, 12600, false, "+0330"},
      {"J60 in 2100, a second before it starts", julian, march1st2100 + 7200 - 1, 3600, false, "AAA"},
      {"J60 in 2100, at its start", julian, march1st2100 + 7200, 7200, true, "BBB"},
      {"J60 in the leap year 2024, a second before it starts", julian, march1st2024 + 7200 - 1, 3600, false, "AAA"},
      {"J60 in the leap year 2024, at its start", julian, march1st2024 + 7200, 7200, true, "BBB"},
      {"February 29 2024 is not J60", julian, march1st2024 - 86400 + 7200, 3600, false, "AAA"},
      {"J300 in 2100, a second before it ends", julian, october27th2100 + 3600 - 1, 7200, true, "BBB"},
      {"J300 in 2100, at its end", julian, october27th2100 + 3600, 3600, false, "AAA"},
      {"J1 in 2100, a second before it starts", wholeYear, 4102444800 + 4 * 3600 - 1, -3600, false, "-01"},
      {"J1 in 2100, at its start", wholeYear, 4102444800 + 4 * 3600, 0, true, "+00"},
      {"J365 in 2100, a second before it ends", wholeYear, 4133894400 + 3 * 3600 - 1, 0, true, "+00"},
      {"J365 in 2100, at its end", wholeYear, 4133894400 + 3 * 3600, -3600, false, "-01"},
      {"day 59 in 2100, a second before it starts", zeroBased, march1st2100 + 7200 - 1, 3600, false, "AAA"},
      {"day 59 in 2100, at its start", zeroBased, march1st2100 + 7200, 7200, true, "BBB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.zone->secondsFromGMTForDate(c.at), c.offset);
    EXPECT_EQ(c.zone->isDaylightSavingTimeForDate(c.at), c.dst);
    EXPECT_EQ(c.zone->abbreviationForDate(c.at), c.abbreviation);
  }
}

// 9000 seconds is 02:30. In spring 02:30 does not exist, so the earlier offset of +1h applies and
// 3600 is subtracted. In autumn 02:30 occurs twice, and the first occurrence, in summer time,
// subtracts 7200.
TEST(TimeZoneTest, SkippedLocalTimesTakeTheEarlierOffsetAndRepeatedOnesTheirFirstOccurrence) {
  struct Case {
    const char* name;
    double local;  // the wall clock as if it were UTC
    double moment;
  };
  auto berlin = NSTimeZone::timeZoneWithName("Europe/Berlin");
  ASSERT_TRUE(berlin);
  const double spring2024 = 1711843200, autumn2024 = 1729987200;  // local midnights
  const double spring2050 = 2531952000, autumn2050 = 2550700800;
  const Case cases[] = {
      {"02:30 skipped in 2024", spring2024 + 9000, spring2024 + 9000 - 3600},
      {"02:30 repeated in 2024", autumn2024 + 9000, autumn2024 + 9000 - 7200},
      {"02:30 skipped in 2050", spring2050 + 9000, spring2050 + 9000 - 3600},
      {"02:30 repeated in 2050", autumn2050 + 9000, autumn2050 + 9000 - 7200},
      {"01:59:59 before the skip", spring2050 + 7199, spring2050 + 7199 - 3600},
      {"03:00 after the skip", spring2050 + 10800, spring2050 + 10800 - 7200},
      {"an ordinary noon", spring2050 + 43200, spring2050 + 43200 - 7200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(berlin->unixSecondsForLocalSeconds(c.local), c.moment);
  }
}

// Paths, "..", a trailing newline, a space, a bare POSIX rule, a directory name, an empty string
// and an unknown name must all yield nullptr rather than a zone.
TEST(TimeZoneTest, NamesOutsideTheDatabaseAreRefused) {
  for (const char* name : {"/etc/passwd", "/usr/share/zoneinfo/UTC", "../zoneinfo/UTC", "Asia/../Asia/Shanghai",
                           "Asia/Shanghai\n", "Asia/Shang hai", "CST-8", "Asia", "", "Nowhere/Land"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(NSTimeZone::timeZoneWithName(name), nullptr);
  }
  // A POSIX rule must begin with a name, so "8CST" and path-like strings are refused.
  for (const char* rule : {"../../etc/passwd", "/etc/localtime", "", "8CST", "not a rule"}) {
    SCOPED_TRACE(rule);
    EXPECT_EQ(NSTimeZone::timeZoneWithPOSIXRule(rule), nullptr);
  }
  // After the refusals, a real name still loads and reports its name exactly as given.
  auto shanghai = NSTimeZone::timeZoneWithName("Asia/Shanghai");
  ASSERT_TRUE(shanghai);
  EXPECT_EQ(shanghai->name(), "Asia/Shanghai");
  EXPECT_EQ(shanghai->secondsFromGMTForDate(4118126400), 8 * 3600);
}

// The name always carries a sign and four digits, hhmm. The abbreviation drops leading zeros and a
// ":00" minute part, and 0 reads as plain "GMT".
TEST(TimeZoneTest, FixedOffsetsKeepTheirGMTNames) {
  struct Case {
    long seconds;
    const char* name;
    const char* abbreviation;
  };
  const Case cases[] = {{28800, "GMT+0800", "GMT+8"},
                        {-12600, "GMT-0330", "GMT-3:30"},
                        {0, "GMT+0000", "GMT"},
                        {19800, "GMT+0530", "GMT+5:30"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto zone = NSTimeZone::timeZoneForSecondsFromGMT(c.seconds);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->name(), c.name);
    EXPECT_EQ(zone->abbreviationForDate(4118126400), c.abbreviation);
    // A date far in the past must give the same offset, showing the zone never changes.
    EXPECT_EQ(zone->secondsFromGMTForDate(-1e18), c.seconds);
  }
  // An offset of 19 hours lies outside what is accepted, so no zone is made.
  EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(19 * 3600), nullptr);
}

}  // namespace
