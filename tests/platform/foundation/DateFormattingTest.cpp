/*
 * Tests time zones, date formatting and parsing, the injectable clock and calendar arithmetic
 * against fixed moments. The fixture pins the system zone to Shanghai, the locale to en_US_POSIX
 * and "now" to kMoment, so every expected string here follows from those three settings.
 * Formatters and calendars made without their own zone or locale take these process-wide values,
 * and TearDown clears them again so later tests see the real clock and system settings.
 */
#include "foundation/NSCalendar.h"
#include "foundation/NSDate.h"
#include "foundation/NSDateFormatter.h"
#include "foundation/NSLocale.h"
#include "foundation/NSTimeZone.h"

#include <gtest/gtest.h>

namespace {

// 2024-03-05 14:07:09 UTC, a Tuesday; 22:07:09 in Shanghai.
constexpr double kMoment = 1709647629;

class DateFormattingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Formatters and calendars without a zone of their own use this one, so kMoment (14:07:09 UTC)
    // shows as 22:07:09.
    NSTimeZone::setSystemTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    // Clearing the default zone makes the system zone set above the one that applies.
    NSTimeZone::setDefaultTimeZone(nullptr);
    NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier("en_US_POSIX"));
    // A fixed now keeps NSDate() and the two-digit-year window (which starts 80 years before now)
    // the same on every run.
    NSDate::setNow(kMoment);
  }
  void TearDown() override {
    NSTimeZone::setSystemTimeZone(nullptr);
    NSLocale::setCurrentLocale(nullptr);
    // setClock(nullptr) also undoes setNow, giving back the real clock.
    NSDate::setClock(nullptr);
  }
};

TEST_F(DateFormattingTest, TimeZonesFromTheDatabaseRulesAndOffsets) {
  struct Case {
    const char* name;
    std::shared_ptr<NSTimeZone> zone;
    double at;
    long offset;
    bool dst;
  };
  auto newYork = NSTimeZone::timeZoneWithName("America/New_York");
  // A POSIX TZ rule: standard time 5 hours behind UTC, with daylight time from the second Sunday
  // of March to the first Sunday of November.
  auto rule = NSTimeZone::timeZoneWithPOSIXRule("EST5EDT,M3.2.0,M11.1.0");
  ASSERT_TRUE(newYork && rule);
  const Case cases[] = {
      {"Shanghai", NSTimeZone::timeZoneWithName("Asia/Shanghai"), kMoment, 8 * 3600, false},
      {"New York winter", newYork, kMoment, -5 * 3600, false},
      {"New York just before the change", newYork, 1710054000 - 1, -5 * 3600, false},
      {"New York at the change", newYork, 1710054000, -4 * 3600, true},
      {"New York after the last listed change", newYork, 2224756800, -4 * 3600, true},
      {"New York winter 2040", newYork, 2209032000, -5 * 3600, false},
      {"POSIX rule summer", rule, 2224756800, -4 * 3600, true},
      {"POSIX rule back to standard", rule, 1730613600, -5 * 3600, false},
      {"POSIX rule last summer second", rule, 1730613600 - 1, -4 * 3600, true},
      {"fixed offset", NSTimeZone::timeZoneForSecondsFromGMT(19800), kMoment, 19800, false},
      {"UTC", NSTimeZone::timeZoneWithName("UTC"), kMoment, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.zone);
    // Each case is checked on both sides of a change, e.g. 1710054000 - 1 is still EST (-18000)
    // while 1710054000 itself is EDT (-14400).
    EXPECT_EQ(c.zone->secondsFromGMTForDate(c.at), c.offset);
    EXPECT_EQ(c.zone->isDaylightSavingTimeForDate(c.at), c.dst);
  }
  EXPECT_EQ(newYork->abbreviationForDate(kMoment), "EST");
  // A zone made from a bare offset is named by it: 28800 seconds gives GMT+0800.
  EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(28800)->name(), "GMT+0800");
  // Unknown names, names that look like paths, and text that is not a rule all give nullptr rather
  // than a zone.
  EXPECT_EQ(NSTimeZone::timeZoneWithName("Nowhere/Atlantis"), nullptr);
  EXPECT_EQ(NSTimeZone::timeZoneWithName("../../etc/passwd"), nullptr);
  EXPECT_EQ(NSTimeZone::timeZoneWithPOSIXRule("not a rule"), nullptr);
}

TEST_F(DateFormattingTest, LocalTimesInSkippedAndRepeatedHours) {
  auto newYork = NSTimeZone::timeZoneWithName("America/New_York");
  const double day = 1710028800;  // 2024-03-10 00:00 on the wall clock, as seconds
  // 02:30 does not exist: read with the offset before the change (03:30 EDT).
  EXPECT_EQ(newYork->unixSecondsForLocalSeconds(day + 2.5 * 3600), 1710054000 + 1800);
  // 01:30 on 2024-11-03 happens twice: the first one (EDT).
  const double fallDay = 1730592000;
  // fallDay + 1.5 h read with EDT (-4 h) is fallDay + 5.5 h, half an hour before the change at
  // fallDay + 6 h.
  EXPECT_EQ(newYork->unixSecondsForLocalSeconds(fallDay + 1.5 * 3600), 1730613600 - 1800);
}

TEST_F(DateFormattingTest, PatternsTheSystemUses) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {"yyyy-MM-dd hh:mm:ss", "2024-03-05 10:07:09"},
      {"yyyy-MM-dd HH:mm:ss", "2024-03-05 22:07:09"},
      {"yyyy年MM月dd日 HH点mm分", "2024年03月05日 22点07分"},
      {"yyyy-MM-dd", "2024-03-05"},
      {"MM-dd", "03-05"},
      {"HH:mm:ss", "22:07:09"},
  };
  NSDateFormatter formatter;  // default zone: the device's (Shanghai)
  const NSDate date = NSDate::dateWithTimeIntervalSince1970(kMoment);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    formatter.setDateFormat(c.pattern);
    EXPECT_EQ(formatter.stringFromDate(date), c.expected);
    // Each reads back to the same moment to the precision it shows.
    auto parsed = formatter.dateFromString(c.expected);
    ASSERT_TRUE(parsed.has_value());
    // The check compares printed text, not moments, because patterns like hh or MM-dd drop part of
    // the moment.
    EXPECT_EQ(formatter.stringFromDate(*parsed), c.expected);
  }
}

TEST_F(DateFormattingTest, PatternLetters) {
  struct Case {
    const char* name;
    const char* locale;
    double at;
    const char* pattern;
    const char* expected;
  };
  // Midnight and noon test the four hour letters: K counts 0 to 11, k counts 1 to 24, H counts 0
  // to 23 and h counts 1 to 12.
  const double midnight = 1709568000 + 30 * 60;  // 2024-03-05 00:30 in Shanghai
  const double noon = midnight + 12 * 3600;
  const Case cases[] = {
      {"names", "en_US_POSIX", kMoment, "EEE, d MMM yyyy h:mm a", "Tue, 5 Mar 2024 10:07 PM"},
      {"full names", "en_US_POSIX", kMoment, "EEEE MMMM", "Tuesday March"},
      {"Chinese names", "zh_CN", kMoment, "EEEE EEE a MMM", "星期二 周二 下午 3月"},
      {"12-hour clock at midnight", "en_US_POSIX", midnight, "hh:mm a|K|k|H", "12:30 AM|0|24|0"},
      {"12-hour clock at noon", "en_US_POSIX", noon, "hh:mm a|K|k|H", "12:30 PM|0|12|12"},
      {"quotes", "en_US_POSIX", kMoment, "'at' HH 'o''clock' ''", "at 22 o'clock '"},
      // A zone without a short name in the locale shows its offset; the long form is its name.
      {"zone", "en_US_POSIX", kMoment, "Z|ZZZZZ|z|zzzz|X|O|OOOO",
       "+0800|+08:00|GMT+8|China Standard Time|+08|GMT+8|GMT+08:00"},
      {"year forms", "en_US_POSIX", kMoment, "y|yy|yyyyy|G", "2024|24|02024|AD"},
      {"day of year, week, quarter", "en_US_POSIX", kMoment, "D|w|W|F|Q|QQQ|e", "65|10|2|1|1|Q1|3"},
      {"fraction", "en_US_POSIX", kMoment + 0.25, "ss.SSS", "09.250"},
      {"unknown letters stay", "en_US_POSIX", kMoment, "yyyy-MM-dd'T'HH", "2024-03-05T22"},
      {"letters it does not know are text", "en_US_POSIX", kMoment, "'at'T HH|b g|U", "atT 22|b g|U"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new formatter for each case keeps one case's locale from carrying into the next.
    NSDateFormatter formatter;
    formatter.setLocale(NSLocale::localeWithLocaleIdentifier(c.locale));
    formatter.setDateFormat(c.pattern);
    EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(c.at)), c.expected);
  }
}

TEST_F(DateFormattingTest, ParsingRefusesWhatIsNotADate) {
  struct Case {
    const char* pattern;
    const char* text;
    bool parses;
  };
  const Case cases[] = {
      {"yyyy-MM-dd", "2024-02-29", true},
      {"yyyy-MM-dd", "2023-02-29", false},
      {"yyyy-MM-dd", "2024-13-01", false},
      {"yyyy-MM-dd", "2024-3-5", true},
      {"yyyy-MM-dd", "2024-03-05 ", false},
      {"yyyy-MM-dd", "", false},
      {"yyyyMMdd", "20240305", true},
      {"yyyyMMdd", "202403", false},
      {"HH:mm:ss", "24:00:00", false},
      {"HH:mm:ss", "23:60:00", false},
      {"yyyy-MM-dd hh:mm:ss", "2024-03-05 13:00:00", false},
      {"yyyy年MM月dd日 HH点mm分", "2024年03月05日 22点07分", true},
      {"d MMM yyyy", "5 mar 2024", true},
      {"d MMM yyyy", "5 Mrz 2024", false},
  };
  NSDateFormatter formatter;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    formatter.setDateFormat(c.pattern);
    EXPECT_EQ(formatter.dateFromString(c.text).has_value(), c.parses);
  }
}

TEST_F(DateFormattingTest, ParsingUsesTheZoneTheHalfDayAndTheCenturyWindow) {
  NSDateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
  EXPECT_EQ(formatter.dateFromString("2024-03-05 22:07:09")->timeIntervalSince1970(), kMoment);
  formatter.setTimeZone(NSTimeZone::timeZoneWithName("UTC"));
  // With the zone set to UTC, the same moment must be written as 14:07:09.
  EXPECT_EQ(formatter.dateFromString("2024-03-05 14:07:09")->timeIntervalSince1970(), kMoment);

  formatter.setDateFormat("yyyy-MM-dd HH:mm:ss Z");
  // An offset in the text wins over the formatter's UTC zone: 22:07:09 at +0800 is 14:07:09 UTC.
  EXPECT_EQ(formatter.dateFromString("2024-03-05 22:07:09 +0800")->timeIntervalSince1970(), kMoment);

  formatter.setDateFormat("yyyy-MM-dd hh:mm:ss a");
  EXPECT_EQ(formatter.dateFromString("2024-03-05 02:07:09 PM")->timeIntervalSince1970(), kMoment);
  formatter.setDateFormat("yyyy-MM-dd hh:mm:ss");
  // With no day-half letter, 12 on the 12-hour clock reads as hour 0, so the result is 00:07:09
  // UTC, 14 hours before kMoment.
  EXPECT_EQ(formatter.dateFromString("2024-03-05 12:07:09")->timeIntervalSince1970(), kMoment - 14 * 3600);

  // A time the clock skips reads with the offset before the change (03:30 EDT); a repeated one is
  // its first occurrence (EDT).
  formatter.setTimeZone(NSTimeZone::timeZoneWithName("America/New_York"));
  formatter.setDateFormat("yyyy-MM-dd HH:mm");
  EXPECT_EQ(formatter.dateFromString("2024-03-10 02:30")->timeIntervalSince1970(), 1710054000 + 1800);
  EXPECT_EQ(formatter.dateFromString("2024-11-03 01:30")->timeIntervalSince1970(), 1730613600 - 1800);
  formatter.setTimeZone(NSTimeZone::timeZoneWithName("UTC"));

  formatter.setDateFormat("yy-MM-dd");
  EXPECT_EQ(formatter.stringFromDate(*formatter.dateFromString("50-01-01")), "50-01-01");
  formatter.setDateFormat("yyyy");
  // Each year is read with yy on its own formatter and printed again with yyyy, so the window's
  // choice of century shows.
  auto year = [&](const char* text) {
    NSDateFormatter f;
    f.setTimeZone(NSTimeZone::timeZoneWithName("UTC"));
    f.setDateFormat("yy");
    auto d = f.dateFromString(text);
    f.setDateFormat("yyyy");
    return f.stringFromDate(*d);
  };
  // Two-digit years fall in the century that starts 80 years before now (1944).
  EXPECT_EQ(year("43"), "2043");
  EXPECT_EQ(year("44"), "1944");
  EXPECT_EQ(year("99"), "1999");
}

TEST_F(DateFormattingTest, StylesFollowTheLocale) {
  NSDateFormatter formatter;
  // With both a date style and a time style set, the pattern comes from the locale; setting a new
  // locale changes the output below.
  formatter.setDateStyle(NSDateFormatterMediumStyle);
  formatter.setTimeStyle(NSDateFormatterShortStyle);
  // The locale's patterns put a narrow no-break space (U+202F) before the day half.
  EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(kMoment)), "Mar 5, 2024, 10:07\u202FPM");
  formatter.setLocale(NSLocale::localeWithLocaleIdentifier("zh_CN"));
  EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(kMoment)), "2024年3月5日 22:07");
  formatter.setTimeStyle(NSDateFormatterNoStyle);
  // Once the time style is removed, dateFormat gives only the locale's date pattern.
  EXPECT_EQ(formatter.dateFormat(), "y年M月d日");
}

TEST_F(DateFormattingTest, TheClockIsInjectable) {
  EXPECT_EQ(NSDate().timeIntervalSince1970(), kMoment);
  EXPECT_EQ(NSDate::dateWithTimeIntervalSinceNow(60).timeIntervalSince1970(), kMoment + 60);
  double now = 100;
  // The clock captures now by reference, so it is read again on every call and picks up the later
  // change to 250.
  NSDate::setClock([&] { return now; });
  now = 250;
  EXPECT_EQ(NSDate::date().timeIntervalSince1970(), 250);
  // description always prints in UTC, whatever the system zone.
  EXPECT_EQ(NSDate::dateWithTimeIntervalSince1970(kMoment).description(), "2024-03-05 14:07:09 +0000");
  NSDate::setClock(nullptr);
  EXPECT_GT(NSDate().timeIntervalSince1970(), 1.7e9);  // the real clock again
}

TEST_F(DateFormattingTest, CalendarFieldsAndArithmetic) {
  auto calendar = NSCalendar::currentCalendar();
  const NSDate date = NSDate::dateWithTimeIntervalSince1970(kMoment);
  const auto c =
      calendar->components_fromDate(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                        NSCalendarUnitWeekday | NSCalendarUnitWeekdayOrdinal | NSCalendarUnitWeekOfYear,
                                    date);
  EXPECT_EQ(c.year, 2024);
  EXPECT_EQ(c.month, 3);
  EXPECT_EQ(c.day, 5);
  EXPECT_EQ(c.hour, 22);
  // Weekdays count from Sunday as 1, so Tuesday is 3; weekdayOrdinal 1 means the first Tuesday of
  // the month.
  EXPECT_EQ(c.weekday, 3);
  EXPECT_EQ(c.weekdayOrdinal, 1);
  EXPECT_EQ(c.weekOfYear, 10);
  // Minutes were not asked for, so that field is left undefined instead of 0.
  EXPECT_EQ(c.minute, NSDateComponentUndefined);

  // Weeks start on Sunday; the week holding 1 January is week 1.
  struct WeekCase {
    double at;
    long week;
    long yearForWeek;
  };
  // The first moment falls in week 52 of 2024 and the second in week 1 of 2025, so
  // yearForWeekOfYear is compared as well as the week.
  for (auto w : {WeekCase{1735387200, 52, 2024}, WeekCase{1735473600, 1, 2025}}) {
    const auto wc = calendar->components_fromDate(NSCalendarUnitWeekOfYear | NSCalendarUnitYearForWeekOfYear,
                                                  NSDate::dateWithTimeIntervalSince1970(w.at));
    EXPECT_EQ(wc.weekOfYear, w.week);
    EXPECT_EQ(wc.yearForWeekOfYear, w.yearForWeek);
  }

  // 31 January plus one month is the last day of February.
  NSDateComponents jan31;
  jan31.year = 2024;
  jan31.month = 1;
  jan31.day = 31;
  jan31.hour = 9;
  const NSDate end = *calendar->dateFromComponents(jan31);
  const NSDate feb = *calendar->dateByAddingUnit_value_toDate_options(NSCalendarUnitMonth, 1, end);
  EXPECT_EQ(NSDateFormatter::format(feb, "yyyy-MM-dd HH:mm"), "2024-02-29 09:00");
  // Subtracting a year from 29 February 2024 clamps to 28 February 2023, since 2023 is not a leap
  // year.
  const NSDate back = *calendar->dateByAddingUnit_value_toDate_options(NSCalendarUnitYear, -1, feb);
  EXPECT_EQ(NSDateFormatter::format(back, "yyyy-MM-dd"), "2023-02-28");

  // Larger units are taken first: 1 month brings 31 Jan 09:00 to 29 Feb 09:00 (clamped), then days
  // and hours follow; minutes and seconds are dropped because they were not asked for.
  const auto diff = calendar->components_fromDate_toDate_options(
      NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour, end, date);
  EXPECT_EQ(diff.month, 1);
  EXPECT_EQ(diff.day, 5);  // 29 Feb 09:00 → 5 Mar 09:00
  EXPECT_EQ(diff.hour, 13);
  const auto reverse = calendar->components_fromDate_toDate_options(NSCalendarUnitDay, date, end);
  // Going backwards gives negative values; the 13 leftover hours are dropped because only days
  // were asked for.
  EXPECT_EQ(reverse.day, -34);

  EXPECT_EQ(NSDateFormatter::format(calendar->startOfDayForDate(date), "yyyy-MM-dd HH:mm:ss"), "2024-03-05 00:00:00");
}

TEST_F(DateFormattingTest, DaysAddedOnTheWallClockAcrossDaylightSaving) {
  auto calendar = NSCalendar::currentCalendar();
  calendar->setTimeZone(NSTimeZone::timeZoneWithName("America/New_York"));
  // 2024-03-09 12:00 EST plus one day is 2024-03-10 12:00 EDT: 23 hours later.
  const NSDate before = NSDate::dateWithTimeIntervalSince1970(1709974800 + 3600 * 17);
  const NSDate after = *calendar->dateByAddingUnit_value_toDate_options(NSCalendarUnitDay, 1, before);
  // Adding a day keeps the wall-clock hour, so the spring change makes the day only 23 hours long.
  EXPECT_EQ(after.timeIntervalSinceDate(before), 23 * 3600);
  EXPECT_EQ(calendar->component_fromDate(NSCalendarUnitHour, after),
            calendar->component_fromDate(NSCalendarUnitHour, before));
}

}  // namespace
