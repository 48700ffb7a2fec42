#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/NSCalendar.h"
#include "foundation/NSDate.h"
#include "foundation/NSDateFormatter.h"

// Date arithmetic and formatting added to the platform's date type. "Now" is
// NSDate::date() (the injectable clock). Operations that speak of the shared
// calendar use currentCalendar(); calendar addition uses a new current
// calendar each time.
namespace NSDate_XB {

// --- Formatting ---
// A new formatter in the device's local time zone with the format.
std::string stringWithDateFormat(const NSDate& date, const std::string& format);
// A new formatter in its default time zone with the format.
std::string stringWithFormat(const NSDate& date, const std::string& format);
// The text parsed in the local time zone; absent when it does not parse.
std::optional<NSDate> dateWithTimeStr_format(const std::string& text, const std::string& format);
// The date in the platform's styles and the device's locale.
std::string stringWithDateStyle_timeStyle(const NSDate& date, NSDateFormatterStyle dateStyle,
                                          NSDateFormatterStyle timeStyle);
std::string shortString(const NSDate& date);       // short, short
std::string shortTimeString(const NSDate& date);   // none, short
std::string shortDateString(const NSDate& date);   // short, none
std::string mediumString(const NSDate& date);      // medium, medium
std::string mediumTimeString(const NSDate& date);  // none, medium
std::string mediumDateString(const NSDate& date);  // medium, none
std::string longString(const NSDate& date);        // long, long
std::string longTimeString(const NSDate& date);    // none, long
std::string longDateString(const NSDate& date);    // long, none

// --- The shared calendar ---
// The auto-updating current calendar, made on the first call and kept for
// the life of the process.
std::shared_ptr<NSCalendar> currentCalendar();

// --- Relative to now ---
NSDate dateWithDaysFromNow(long days);
NSDate dateWithDaysBeforeNow(long days);
NSDate dateTomorrow();
NSDate dateYesterday();
NSDate dateWithHoursFromNow(long hours);
NSDate dateWithHoursBeforeNow(long hours);
NSDate dateWithMinutesFromNow(long minutes);
NSDate dateWithMinutesBeforeNow(long minutes);

// --- Arithmetic ---
// Calendar addition in the current calendar (the day clamped to the month).
NSDate dateByAddingYears(const NSDate& date, long years);
NSDate dateBySubtractingYears(const NSDate& date, long years);
NSDate dateByAddingMonths(const NSDate& date, long months);
NSDate dateBySubtractingMonths(const NSDate& date, long months);
NSDate dateByAddingDays(const NSDate& date, long days);
NSDate dateBySubtractingDays(const NSDate& date, long days);
// Elapsed time: count × 3600 or 60 seconds.
NSDate dateByAddingHours(const NSDate& date, long hours);
NSDate dateBySubtractingHours(const NSDate& date, long hours);
NSDate dateByAddingMinutes(const NSDate& date, long minutes);
NSDate dateBySubtractingMinutes(const NSDate& date, long minutes);

// --- Comparisons (shared calendar) ---
bool isEqualToDateIgnoringTime(const NSDate& date, const NSDate& other);
bool isToday(const NSDate& date);
bool isTomorrow(const NSDate& date);
bool isYesterday(const NSDate& date);
// Same week-of-year number and less than one week (604800 s, whole seconds) apart.
bool isSameWeekAsDate(const NSDate& date, const NSDate& other);
bool isThisWeek(const NSDate& date);
bool isNextWeek(const NSDate& date);
bool isLastWeek(const NSDate& date);
bool isSameMonthAsDate(const NSDate& date, const NSDate& other);
bool isThisMonth(const NSDate& date);
bool isNextMonth(const NSDate& date);
bool isLastMonth(const NSDate& date);
bool isSameYearAsDate(const NSDate& date, const NSDate& other);
bool isThisYear(const NSDate& date);
bool isNextYear(const NSDate& date);
bool isLastYear(const NSDate& date);
bool isEarlierThanDate(const NSDate& date, const NSDate& other);
bool isLaterThanDate(const NSDate& date, const NSDate& other);
bool isInFuture(const NSDate& date);
bool isInPast(const NSDate& date);
// Sunday (1) or Saturday (7) in the shared calendar; and the negation.
bool isTypicallyWeekend(const NSDate& date);
bool isTypicallyWorkday(const NSDate& date);

// --- Differences ---
// The calendar difference from other to date in year, month, day, hour,
// minute, second, week of year, weekday and weekday ordinal (shared calendar).
NSDateComponents componentsWithOffsetFromDate(const NSDate& date, const NSDate& other);
// The day at 00:00:00 and at 23:59:59 (shared calendar).
NSDate dateAtStartOfDay(const NSDate& date);
NSDate dateAtEndOfDay(const NSDate& date);
// (date − other) in minutes, hours or days, truncated toward zero.
long minutesAfterDate(const NSDate& date, const NSDate& other);
long hoursAfterDate(const NSDate& date, const NSDate& other);
long daysAfterDate(const NSDate& date, const NSDate& other);
// (other − date) likewise.
long minutesBeforeDate(const NSDate& date, const NSDate& other);
long hoursBeforeDate(const NSDate& date, const NSDate& other);
long daysBeforeDate(const NSDate& date, const NSDate& other);
// Whole calendar days from date to other in a new Gregorian calendar.
long distanceInDaysToDate(const NSDate& date, const NSDate& other);

// --- Components (shared calendar) ---
// The hour (0-23) of now plus 1800 seconds (it does not look at a receiver).
long nearestHour();
long hour(const NSDate& date);
long minute(const NSDate& date);
long seconds(const NSDate& date);
long day(const NSDate& date);
long month(const NSDate& date);
long week(const NSDate& date);  // week of year
long weekday(const NSDate& date);
long nthWeekday(const NSDate& date);  // weekday ordinal in the month
long year(const NSDate& date);

}  // namespace NSDate_XB
