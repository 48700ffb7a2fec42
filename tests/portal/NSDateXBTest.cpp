// Date helpers on a fixed clock in a fixed time zone.
#include <gtest/gtest.h>

#include "foundation/NSLocale.h"
#include "foundation/NSTimeZone.h"
#include "portal/NSDate+XB.h"

namespace {

// Now: 2024-03-05 22:07:09 in Shanghai, a Tuesday (week 10).
constexpr double kNow = 1709647629;
// Seconds in a day, used for offsets from kNow.
constexpr double kDay = 86400;

// Uses a 24-hour pattern so every case shows the full date and time.
std::string text(const NSDate& date) { return NSDate_XB::stringWithDateFormat(date, "yyyy-MM-dd HH:mm:ss"); }
NSDate at(double seconds) { return NSDate::dateWithTimeIntervalSince1970(seconds); }

class NSDateXBTest : public ::testing::Test {
 protected:
  // The Shanghai zone (UTC+8), the POSIX locale and the fixed clock make every expected string
  // below hold on any machine.
  void SetUp() override {
    NSTimeZone::setSystemTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier("en_US_POSIX"));
    NSDate::setNow(kNow);
  }
  void TearDown() override {
    // Each override SetUp makes is handed nullptr here.
    NSTimeZone::setSystemTimeZone(nullptr);
    NSLocale::setCurrentLocale(nullptr);
    NSDate::setClock(nullptr);
  }
};

TEST_F(NSDateXBTest, FormattingAndParsing) {
  const NSDate now = NSDate::date();
  // "hh" is the 12-hour field, so 22:07 prints as 10:07.
  EXPECT_EQ(NSDate_XB::stringWithDateFormat(now, "yyyy-MM-dd hh:mm:ss"), "2024-03-05 10:07:09");
  EXPECT_EQ(NSDate_XB::stringWithDateFormat(now, "yyyy年MM月dd日 HH点mm分"), "2024年03月05日 22点07分");
  EXPECT_EQ(NSDate_XB::stringWithFormat(now, "MM-dd"), "03-05");
  // stringWithFormat follows the default zone. In UTC, 22:07 Shanghai time is 14:07.
  NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("UTC"));
  EXPECT_EQ(NSDate_XB::stringWithFormat(now, "HH:mm"), "14:07");
  NSTimeZone::setDefaultTimeZone(nullptr);

  EXPECT_EQ(NSDate_XB::dateWithTimeStr_format("2024-03-05 22:07:09", "yyyy-MM-dd HH:mm:ss"), now);
  // Text that does not match the format parses to nullopt, not a date.
  EXPECT_EQ(NSDate_XB::dateWithTimeStr_format("2024-03-05", "HH:mm:ss"), std::nullopt);
  // The locale's patterns put a narrow no-break space (U+202F) before the day half.
  EXPECT_EQ(NSDate_XB::mediumString(now), "Mar 5, 2024, 10:07:09\u202FPM");
  EXPECT_EQ(NSDate_XB::shortDateString(now), "3/5/24");
  EXPECT_EQ(NSDate_XB::shortTimeString(now), "10:07\u202FPM");
  EXPECT_EQ(NSDate_XB::longDateString(now), "March 5, 2024");
}

TEST_F(NSDateXBTest, DatesRelativeToNow) {
  struct Case {
    const char* name;
    NSDate date;
    const char* expected;
  };
  // The leap year shows: 5 days before March 5 is February 29. January 31 plus a month clamps to
  // February 29, and February 29 minus a year clamps to February 28, 2023. Two hours after 22:07
  // crosses midnight.
  const Case cases[] = {
      {"tomorrow", NSDate_XB::dateTomorrow(), "2024-03-06 22:07:09"},
      {"yesterday", NSDate_XB::dateYesterday(), "2024-03-04 22:07:09"},
      {"30 days on", NSDate_XB::dateWithDaysFromNow(30), "2024-04-04 22:07:09"},
      {"5 days back", NSDate_XB::dateWithDaysBeforeNow(5), "2024-02-29 22:07:09"},
      {"2 hours on", NSDate_XB::dateWithHoursFromNow(2), "2024-03-06 00:07:09"},
      {"3 hours back", NSDate_XB::dateWithHoursBeforeNow(3), "2024-03-05 19:07:09"},
      {"10 minutes on", NSDate_XB::dateWithMinutesFromNow(10), "2024-03-05 22:17:09"},
      {"10 minutes back", NSDate_XB::dateWithMinutesBeforeNow(10), "2024-03-05 21:57:09"},
      {"a year on", NSDate_XB::dateByAddingYears(NSDate::date(), 1), "2025-03-05 22:07:09"},
      {"a month back", NSDate_XB::dateBySubtractingMonths(NSDate::date(), 1), "2024-02-05 22:07:09"},
      {"31 January plus a month",
       NSDate_XB::dateByAddingMonths(*NSDate_XB::dateWithTimeStr_format("2024-01-31 08:00:00", "yyyy-MM-dd HH:mm:ss"),
                                     1),
       "2024-02-29 08:00:00"},
      {"minus 4 years from 29 February",
       NSDate_XB::dateBySubtractingYears(
           *NSDate_XB::dateWithTimeStr_format("2024-02-29 08:00:00", "yyyy-MM-dd HH:mm:ss"), 1),
       "2023-02-28 08:00:00"},
      {"start of day", NSDate_XB::dateAtStartOfDay(NSDate::date()), "2024-03-05 00:00:00"},
      {"end of day", NSDate_XB::dateAtEndOfDay(NSDate::date()), "2024-03-05 23:59:59"},
      {"hours subtracted", NSDate_XB::dateBySubtractingHours(NSDate::date(), 23), "2024-03-04 23:07:09"},
      {"minutes added", NSDate_XB::dateByAddingMinutes(NSDate::date(), 60), "2024-03-05 23:07:09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(c.date), c.expected);
  }
}

TEST_F(NSDateXBTest, Comparisons) {
  struct Case {
    const char* name;
    bool value;
    bool expected;
  };
  const NSDate now = NSDate::date();
  // 364 days is 52 whole weeks, so the weekday and week number are the same a year apart.
  const NSDate yearLater = NSDate_XB::dateByAddingDays(now, 364);  // 2025-03-04, also week 10
  ASSERT_EQ(NSDate_XB::week(yearLater), NSDate_XB::week(now));
  const Case cases[] = {
      {"today", NSDate_XB::isToday(at(kNow + 3600)), true},  // 23:07 the same day
      {"not today after midnight", NSDate_XB::isToday(at(kNow + 7200)), false},
      {"tomorrow", NSDate_XB::isTomorrow(at(kNow + 7200)), true},
      {"yesterday", NSDate_XB::isYesterday(at(kNow - kDay)), true},
      {"same day ignoring time", NSDate_XB::isEqualToDateIgnoringTime(at(kNow - 22 * 3600), now), true},
      {"this week (Saturday)", NSDate_XB::isThisWeek(at(kNow + 4 * kDay)), true},
      {"not this week (Sunday)", NSDate_XB::isThisWeek(at(kNow + 5 * kDay)), false},
      {"next week", NSDate_XB::isNextWeek(at(kNow + 5 * kDay)), true},
      {"last week", NSDate_XB::isLastWeek(at(kNow - 3 * kDay)), true},
      {"a year apart with the same week number", NSDate_XB::isSameWeekAsDate(yearLater, now), false},
      {"this month", NSDate_XB::isThisMonth(at(kNow + 20 * kDay)), true},
      {"next month", NSDate_XB::isNextMonth(at(kNow + 30 * kDay)), true},
      {"last month", NSDate_XB::isLastMonth(at(kNow - 10 * kDay)), true},
      {"same month of another year", NSDate_XB::isSameMonthAsDate(yearLater, now), false},
      {"this year", NSDate_XB::isThisYear(at(kNow + 200 * kDay)), true},
      {"next year", NSDate_XB::isNextYear(yearLater), true},
      {"last year", NSDate_XB::isLastYear(at(kNow - 70 * kDay)), true},
      {"in the future", NSDate_XB::isInFuture(at(kNow + 1)), true},
      {"now is not in the future", NSDate_XB::isInFuture(now), false},
      {"in the past", NSDate_XB::isInPast(at(kNow - 1)), true},
      {"earlier", NSDate_XB::isEarlierThanDate(at(kNow - 1), now), true},
      {"later", NSDate_XB::isLaterThanDate(now, now), false},
      {"Saturday is a weekend", NSDate_XB::isTypicallyWeekend(at(kNow + 4 * kDay)), true},
      {"Sunday is a weekend", NSDate_XB::isTypicallyWeekend(at(kNow + 5 * kDay)), true},
      {"Tuesday is a workday", NSDate_XB::isTypicallyWorkday(now), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, c.expected);
  }
}

TEST_F(NSDateXBTest, DifferencesAndComponents) {
  const NSDate now = NSDate::date();
  // 36 hours on is 2024-03-07 10:07:09. Whole days count as 1 (36 / 24, truncated) in both
  // directions.
  const NSDate later = at(kNow + 36 * 3600);
  struct Case {
    const char* name;
    long value;
    long expected;
  };
  const Case cases[] = {
      {"days after", NSDate_XB::daysAfterDate(later, now), 1},
      {"days before", NSDate_XB::daysBeforeDate(later, now), -1},
      {"hours after", NSDate_XB::hoursAfterDate(later, now), 36},
      {"minutes before", NSDate_XB::minutesBeforeDate(now, later), 2160},
      {"minutes after, truncated", NSDate_XB::minutesAfterDate(at(kNow + 119), now), 1},
      {"minutes after, negative", NSDate_XB::minutesAfterDate(at(kNow - 119), now), -1},
      {"distance in days", NSDate_XB::distanceInDaysToDate(now, later), 1},
      {"distance in days backwards", NSDate_XB::distanceInDaysToDate(later, now), -1},
      {"nearest hour", NSDate_XB::nearestHour(), 22},
      {"hour", NSDate_XB::hour(now), 22},
      {"minute", NSDate_XB::minute(now), 7},
      {"seconds", NSDate_XB::seconds(now), 9},
      {"day", NSDate_XB::day(now), 5},
      {"month", NSDate_XB::month(now), 3},
      {"week", NSDate_XB::week(now), 10},
      {"weekday", NSDate_XB::weekday(now), 3},
      {"nth weekday", NSDate_XB::nthWeekday(at(kNow + 14 * kDay)), 3},
      {"year", NSDate_XB::year(now), 2024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, c.expected);
  }
  NSDate::setNow(kNow + 33 * 60);  // 22:40 → 23:10
  EXPECT_EQ(NSDate_XB::nearestHour(), 23);

  // 400 days after 2024-03-05 is 2025-04-09: one year, one month and four days, too few for a
  // week. The 3661 s add one hour, one minute and one second.
  const auto offset = NSDate_XB::componentsWithOffsetFromDate(at(kNow + 400 * kDay + 3661), at(kNow));
  EXPECT_EQ(offset.year, 1);
  EXPECT_EQ(offset.month, 1);
  EXPECT_EQ(offset.weekOfYear, 0);
  EXPECT_EQ(offset.day, 4);
  EXPECT_EQ(offset.hour, 1);
  EXPECT_EQ(offset.minute, 1);
  EXPECT_EQ(offset.second, 1);
  // Two calls return calendars that compare equal.
  EXPECT_EQ(NSDate_XB::currentCalendar(), NSDate_XB::currentCalendar());
}

}  // namespace
