#pragma once

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSDate.h"
#include "foundation/NSObject.h"

class NSTimeZone;
class NSLocale;

// Units of calendar components (the platform's values).
enum NSCalendarUnit : unsigned long {
  NSCalendarUnitEra = 1UL << 1,
  NSCalendarUnitYear = 1UL << 2,
  NSCalendarUnitMonth = 1UL << 3,
  NSCalendarUnitDay = 1UL << 4,
  NSCalendarUnitHour = 1UL << 5,
  NSCalendarUnitMinute = 1UL << 6,
  NSCalendarUnitSecond = 1UL << 7,
  NSCalendarUnitWeekday = 1UL << 9,
  NSCalendarUnitWeekdayOrdinal = 1UL << 10,
  NSCalendarUnitQuarter = 1UL << 11,
  NSCalendarUnitWeekOfMonth = 1UL << 12,
  NSCalendarUnitWeekOfYear = 1UL << 13,
  NSCalendarUnitYearForWeekOfYear = 1UL << 14,
};

inline constexpr long NSDateComponentUndefined = LONG_MAX;

// Calendar fields; a field not asked for (or not given) is NSDateComponentUndefined.
struct NSDateComponents {
  long era = NSDateComponentUndefined;
  long year = NSDateComponentUndefined;
  long month = NSDateComponentUndefined;
  long day = NSDateComponentUndefined;
  long hour = NSDateComponentUndefined;
  long minute = NSDateComponentUndefined;
  long second = NSDateComponentUndefined;
  long weekday = NSDateComponentUndefined;         // 1 = Sunday ... 7 = Saturday
  long weekdayOrdinal = NSDateComponentUndefined;  // the weekday's occurrence in its month
  long quarter = NSDateComponentUndefined;
  long weekOfMonth = NSDateComponentUndefined;
  long weekOfYear = NSDateComponentUndefined;
  long yearForWeekOfYear = NSDateComponentUndefined;
};

// The Gregorian calendar (ICU's) in a time zone, with the week rules of a locale.
class NSCalendar : public NSObject {
 public:
  // A Gregorian calendar following the default time zone and the current
  // locale at each use (the auto-updating current calendar).
  NSCalendar();
  // A new calendar fixed to the default time zone and current locale of now.
  static std::shared_ptr<NSCalendar> currentCalendar();
  static std::shared_ptr<NSCalendar> autoupdatingCurrentCalendar();
  // Only "gregorian" is known; null for anything else.
  static std::shared_ptr<NSCalendar> calendarWithIdentifier(const std::string& identifier);

  std::shared_ptr<NSTimeZone> timeZone() const;
  // Null makes the calendar follow the default time zone.
  void setTimeZone(std::shared_ptr<NSTimeZone> zone);
  int firstWeekday() const;
  int minimumDaysInFirstWeek() const;

  NSDateComponents components_fromDate(unsigned long units, const NSDate& date) const;
  long component_fromDate(NSCalendarUnit unit, const NSDate& date) const;
  // The difference from one date to another in the given units, largest first.
  NSDateComponents components_fromDate_toDate_options(unsigned long units, const NSDate& from, const NSDate& to,
                                                      unsigned long options = 0) const;
  // The moment of the given fields; missing fields read as year 1, January,
  // day 1, 00:00:00. Out-of-range fields carry over (month 13 is January of
  // the next year).
  std::optional<NSDate> dateFromComponents(const NSDateComponents& components) const;
  // Calendar addition: years and months first (the day is kept, clamped to
  // the month's length), then weeks and days on the wall clock, then hours,
  // minutes and seconds as elapsed time.
  std::optional<NSDate> dateByAddingComponents_toDate_options(const NSDateComponents& components, const NSDate& date,
                                                              unsigned long options = 0) const;
  std::optional<NSDate> dateByAddingUnit_value_toDate_options(NSCalendarUnit unit, long value, const NSDate& date,
                                                              unsigned long options = 0) const;
  NSDate startOfDayForDate(const NSDate& date) const;

  std::string description() const override;

 private:
  std::shared_ptr<NSTimeZone> zone_;
  int firstWeekday_ = 0;  // 0: from the locale
  int minimumDays_ = 0;   // 0: from the locale
};
