/*
 * Date helpers over NSDate: formatting with a pattern or with date and time styles, parsing text,
 * shifting a date by calendar units or by fixed seconds, comparing dates by day, week, month or
 * year, and reading calendar fields. Field reads and day boundaries use currentCalendar(), an
 * autoupdating calendar created once and cached. The exceptions are add, which asks
 * NSCalendar::currentCalendar() on each call, and distanceInDaysToDate, which uses a Gregorian
 * calendar. Hour and minute shifts add fixed seconds, while day, month and year shifts go through
 * calendar arithmetic. Each formatting call builds its own formatter.
 */
#include "portal/NSDate+XB.h"

#include <cmath>
#include <cstdlib>

#include "foundation/NSTimeZone.h"

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;
constexpr double kWeek = 604800;

// Lists every field that componentsOf's callers read: the date tests compare year, month, day and
// weekOfYear, and the readers return the rest.
constexpr unsigned long kComponents = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                      NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond |
                                      NSCalendarUnitWeekOfYear | NSCalendarUnitWeekday | NSCalendarUnitWeekdayOrdinal;

// Splits the moment using the cached calendar's time zone and week rules, so day, week and year
// tests follow the device's settings.
NSDateComponents componentsOf(const NSDate& date) {
  return NSDate_XB::currentCalendar()->components_fromDate(kComponents, date);
}

// When the calendar returns nothing, the date comes back unchanged, so a failed shift gives no
// signal.
NSDate add(const NSDate& date, NSCalendarUnit unit, long value) {
  auto result = NSCalendar::currentCalendar()->dateByAddingUnit_value_toDate_options(unit, value, date);
  return result ? *result : date;
}

// Cuts toward zero, so negative spans behave like positive ones: 1.9 → 1, -1.9 → -1.
long truncated(double value) { return static_cast<long>(std::trunc(value)); }

std::string styled(const NSDate& date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
  return NSDate_XB::stringWithDateStyle_timeStyle(date, dateStyle, timeStyle);
}

}  // namespace

namespace NSDate_XB {

// Pins the local time zone; stringWithFormat below leaves the formatter's default zone.
std::string stringWithDateFormat(const NSDate& date, const std::string& format) {
  NSDateFormatter formatter;
  formatter.setTimeZone(NSTimeZone::localTimeZone());
  formatter.setDateFormat(format);
  return formatter.stringFromDate(date);
}

std::string stringWithFormat(const NSDate& date, const std::string& format) {
  NSDateFormatter formatter;
  formatter.setDateFormat(format);
  return formatter.stringFromDate(date);
}

// Gives nothing when the text does not match the pattern.
std::optional<NSDate> dateWithTimeStr_format(const std::string& text, const std::string& format) {
  NSDateFormatter formatter;
  formatter.setTimeZone(NSTimeZone::localTimeZone());
  formatter.setDateFormat(format);
  return formatter.dateFromString(text);
}

// Uses no pattern: the locale renders the chosen styles, and NoStyle leaves that half out.
std::string stringWithDateStyle_timeStyle(const NSDate& date, NSDateFormatterStyle dateStyle,
                                          NSDateFormatterStyle timeStyle) {
  NSDateFormatter formatter;
  formatter.setDateStyle(dateStyle);
  formatter.setTimeStyle(timeStyle);
  return formatter.stringFromDate(date);
}

// Each wrapper pairs a date style with a time style; NoStyle drops the date or the time part.
std::string shortString(const NSDate& d) { return styled(d, NSDateFormatterShortStyle, NSDateFormatterShortStyle); }
std::string shortTimeString(const NSDate& d) { return styled(d, NSDateFormatterNoStyle, NSDateFormatterShortStyle); }
std::string shortDateString(const NSDate& d) { return styled(d, NSDateFormatterShortStyle, NSDateFormatterNoStyle); }
std::string mediumString(const NSDate& d) { return styled(d, NSDateFormatterMediumStyle, NSDateFormatterMediumStyle); }
std::string mediumTimeString(const NSDate& d) { return styled(d, NSDateFormatterNoStyle, NSDateFormatterMediumStyle); }
std::string mediumDateString(const NSDate& d) { return styled(d, NSDateFormatterMediumStyle, NSDateFormatterNoStyle); }
std::string longString(const NSDate& d) { return styled(d, NSDateFormatterLongStyle, NSDateFormatterLongStyle); }
std::string longTimeString(const NSDate& d) { return styled(d, NSDateFormatterNoStyle, NSDateFormatterLongStyle); }
std::string longDateString(const NSDate& d) { return styled(d, NSDateFormatterLongStyle, NSDateFormatterNoStyle); }

// Created on first use and shared with every caller; being autoupdating, it follows later changes
// to the user's calendar settings.
std::shared_ptr<NSCalendar> currentCalendar() {
  static const std::shared_ptr<NSCalendar> shared = NSCalendar::autoupdatingCurrentCalendar();
  return shared;
}

// Moves by calendar days, not 86400-second steps, unlike the hour and minute helpers.
NSDate dateWithDaysFromNow(long days) { return dateByAddingDays(NSDate::date(), days); }
NSDate dateWithDaysBeforeNow(long days) { return dateBySubtractingDays(NSDate::date(), days); }
NSDate dateTomorrow() { return dateWithDaysFromNow(1); }
NSDate dateYesterday() { return dateWithDaysBeforeNow(1); }
NSDate dateWithHoursFromNow(long hours) { return NSDate::dateWithTimeIntervalSinceNow(kHour * hours); }
NSDate dateWithHoursBeforeNow(long hours) { return NSDate::dateWithTimeIntervalSinceNow(-kHour * hours); }
NSDate dateWithMinutesFromNow(long minutes) { return NSDate::dateWithTimeIntervalSinceNow(kMinute * minutes); }
NSDate dateWithMinutesBeforeNow(long minutes) { return NSDate::dateWithTimeIntervalSinceNow(-kMinute * minutes); }

NSDate dateByAddingYears(const NSDate& date, long years) { return add(date, NSCalendarUnitYear, years); }
NSDate dateBySubtractingYears(const NSDate& date, long years) { return dateByAddingYears(date, -years); }
NSDate dateByAddingMonths(const NSDate& date, long months) { return add(date, NSCalendarUnitMonth, months); }
NSDate dateBySubtractingMonths(const NSDate& date, long months) { return dateByAddingMonths(date, -months); }
NSDate dateByAddingDays(const NSDate& date, long days) { return add(date, NSCalendarUnitDay, days); }
NSDate dateBySubtractingDays(const NSDate& date, long days) { return dateByAddingDays(date, -days); }
// Adds 3600 s per hour straight to the moment, without the calendar.
NSDate dateByAddingHours(const NSDate& date, long hours) { return date.dateByAddingTimeInterval(kHour * hours); }
NSDate dateBySubtractingHours(const NSDate& date, long hours) { return dateByAddingHours(date, -hours); }
NSDate dateByAddingMinutes(const NSDate& date, long minutes) {
  return date.dateByAddingTimeInterval(kMinute * minutes);
}
NSDate dateBySubtractingMinutes(const NSDate& date, long minutes) { return dateByAddingMinutes(date, -minutes); }

// True when the year, month and day all match in the current calendar; the times of day are
// ignored.
bool isEqualToDateIgnoringTime(const NSDate& date, const NSDate& other) {
  const auto a = componentsOf(date), b = componentsOf(other);
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool isToday(const NSDate& date) { return isEqualToDateIgnoringTime(date, NSDate::date()); }
// Tomorrow is now plus one calendar day, so any time on that day matches.
bool isTomorrow(const NSDate& date) { return isEqualToDateIgnoringTime(date, dateTomorrow()); }
bool isYesterday(const NSDate& date) { return isEqualToDateIgnoringTime(date, dateYesterday()); }

// Both week numbers come from componentsOf; a shared number alone is not enough, so the span check
// below follows.
bool isSameWeekAsDate(const NSDate& date, const NSDate& other) {
  if (componentsOf(date).weekOfYear != componentsOf(other).weekOfYear) return false;
  // A year apart may share the number: the moments must also be under a week apart.
  return std::labs(truncated(date.timeIntervalSinceDate(other))) < static_cast<long>(kWeek);
}

bool isThisWeek(const NSDate& date) { return isSameWeekAsDate(date, NSDate::date()); }
// Next week is tested as the same week as the moment exactly 604800 s from now.
bool isNextWeek(const NSDate& date) { return isSameWeekAsDate(date, NSDate::dateWithTimeIntervalSinceNow(kWeek)); }
bool isLastWeek(const NSDate& date) { return isSameWeekAsDate(date, NSDate::dateWithTimeIntervalSinceNow(-kWeek)); }

bool isSameMonthAsDate(const NSDate& date, const NSDate& other) {
  const auto a = componentsOf(date), b = componentsOf(other);
  return a.month == b.month && a.year == b.year;
}

bool isThisMonth(const NSDate& date) { return isSameMonthAsDate(date, NSDate::date()); }
// Uses calendar month arithmetic on now rather than a fixed count of days.
bool isNextMonth(const NSDate& date) { return isSameMonthAsDate(date, dateByAddingMonths(NSDate::date(), 1)); }
bool isLastMonth(const NSDate& date) { return isSameMonthAsDate(date, dateBySubtractingMonths(NSDate::date(), 1)); }

bool isSameYearAsDate(const NSDate& date, const NSDate& other) {
  return componentsOf(date).year == componentsOf(other).year;
}

bool isThisYear(const NSDate& date) { return isSameYearAsDate(date, NSDate::date()); }
// Compares the year numbers directly, with no date arithmetic.
bool isNextYear(const NSDate& date) { return componentsOf(date).year == componentsOf(NSDate::date()).year + 1; }
bool isLastYear(const NSDate& date) { return componentsOf(date).year == componentsOf(NSDate::date()).year - 1; }

bool isEarlierThanDate(const NSDate& date, const NSDate& other) { return date < other; }
bool isLaterThanDate(const NSDate& date, const NSDate& other) { return date > other; }
bool isInFuture(const NSDate& date) { return isLaterThanDate(date, NSDate::date()); }
bool isInPast(const NSDate& date) { return isEarlierThanDate(date, NSDate::date()); }

// In NSCalendar's Gregorian numbering, weekday 1 is Sunday and 7 is Saturday.
bool isTypicallyWeekend(const NSDate& date) {
  const long day = weekday(date);
  return day == 1 || day == 7;
}

bool isTypicallyWorkday(const NSDate& date) { return !isTypicallyWeekend(date); }

// Runs from other to date, so when date is the later one the fields come out positive.
NSDateComponents componentsWithOffsetFromDate(const NSDate& date, const NSDate& other) {
  return currentCalendar()->components_fromDate_toDate_options(kComponents, other, date);
}

// Keeps the year, month and day, zeroes the time and rebuilds; if the rebuild fails, the input
// date is returned.
NSDate dateAtStartOfDay(const NSDate& date) {
  auto c = currentCalendar()->components_fromDate(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
  c.hour = 0;
  c.minute = 0;
  c.second = 0;
  return currentCalendar()->dateFromComponents(c).value_or(date);
}

// Stops at 23:59:59 with no fraction, so a moment inside the last second of the day is later than
// this value.
NSDate dateAtEndOfDay(const NSDate& date) {
  auto c = currentCalendar()->components_fromDate(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
  c.hour = 23;
  c.minute = 59;
  c.second = 59;
  return currentCalendar()->dateFromComponents(c).value_or(date);
}

// Whole minutes from other to date, truncated: 89 s → 1, -89 s → -1.
long minutesAfterDate(const NSDate& date, const NSDate& other) {
  return truncated(date.timeIntervalSinceDate(other) / kMinute);
}
long hoursAfterDate(const NSDate& date, const NSDate& other) {
  return truncated(date.timeIntervalSinceDate(other) / kHour);
}
long daysAfterDate(const NSDate& date, const NSDate& other) {
  return truncated(date.timeIntervalSinceDate(other) / kDay);
}
// Same as minutesAfterDate with the dates swapped, so the result is positive when date is the
// earlier one.
long minutesBeforeDate(const NSDate& date, const NSDate& other) {
  return truncated(other.timeIntervalSinceDate(date) / kMinute);
}
long hoursBeforeDate(const NSDate& date, const NSDate& other) {
  return truncated(other.timeIntervalSinceDate(date) / kHour);
}
long daysBeforeDate(const NSDate& date, const NSDate& other) {
  return truncated(other.timeIntervalSinceDate(date) / kDay);
}

// Counts whole days from date to other in a Gregorian calendar, dropping any part day (23 h → 0);
// the result is negative when other is earlier.
long distanceInDaysToDate(const NSDate& date, const NSDate& other) {
  auto gregorian = NSCalendar::calendarWithIdentifier("gregorian");
  return gregorian->components_fromDate_toDate_options(NSCalendarUnitDay, date, other).day;
}

// Reads the hour of now plus 30 minutes: 14:29 → 14, 14:30 → 15.
long nearestHour() { return hour(NSDate::dateWithTimeIntervalSinceNow(kMinute * 30)); }
long hour(const NSDate& date) { return componentsOf(date).hour; }
long minute(const NSDate& date) { return componentsOf(date).minute; }
long seconds(const NSDate& date) { return componentsOf(date).second; }
long day(const NSDate& date) { return componentsOf(date).day; }
long month(const NSDate& date) { return componentsOf(date).month; }
long week(const NSDate& date) { return componentsOf(date).weekOfYear; }
long weekday(const NSDate& date) { return componentsOf(date).weekday; }
// Which occurrence of this weekday within the month, for example 3 for the third Tuesday.
long nthWeekday(const NSDate& date) { return componentsOf(date).weekdayOrdinal; }
long year(const NSDate& date) { return componentsOf(date).year; }

}  // namespace NSDate_XB
