#include "foundation/NSCalendar.h"

#include <chrono>
#include <cmath>

#include "foundation/NSLocale.h"
#include "foundation/NSTimeZone.h"

// ---------------------------------------------------------------- Gregorian

namespace Gregorian {

namespace {
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

long weekNumber(long desiredDay, long dayOfPeriod, int dayOfWeek, int firstWeekday, int minimumDays) {
  long periodStart = (dayOfWeek - firstWeekday - dayOfPeriod + 1) % 7;
  if (periodStart < 0) periodStart += 7;
  long week = (desiredDay + periodStart - 1) / 7;
  if (7 - periodStart >= minimumDays) ++week;
  return week;
}
}  // namespace

namespace {
// The calendar repeats every 400 years (146097 days, a whole number of
// weeks): <chrono> takes the year within its 400-year era, which keeps its
// own range of years far away, and the era is added back here.
constexpr std::int64_t kYearsPerEra = 400;
constexpr std::int64_t kDaysPerEra = 146097;

std::chrono::year yearOfEra(std::int64_t year) {
  return std::chrono::year(static_cast<int>(floorMod(year, kYearsPerEra)));
}
}  // namespace

std::int64_t daysFromCivil(std::int64_t y, int month, int day) {
  // Months out of range carry into the year.
  y += floorDiv(month - 1, 12);
  const unsigned m = static_cast<unsigned>(floorMod(month - 1, 12) + 1);
  const std::chrono::sys_days first{yearOfEra(y) / std::chrono::month(m) / 1};
  return floorDiv(y, kYearsPerEra) * kDaysPerEra + first.time_since_epoch().count() + (day - 1);
}

void civilFromDays(std::int64_t z, std::int64_t& year, int& month, int& day) {
  // Days from 0000-01-01, split into whole eras and the days within one.
  const std::int64_t fromYearZero = z - daysFromCivil(0, 1, 1);
  const std::int64_t era = floorDiv(fromYearZero, kDaysPerEra);
  const std::chrono::sys_days within{std::chrono::days(daysFromCivil(0, 1, 1) + floorMod(fromYearZero, kDaysPerEra))};
  const std::chrono::year_month_day date{within};
  year = era * kYearsPerEra + static_cast<int>(date.year());
  month = static_cast<int>(static_cast<unsigned>(date.month()));
  day = static_cast<int>(static_cast<unsigned>(date.day()));
}

bool isLeapYear(std::int64_t y) { return yearOfEra(y).is_leap(); }

int daysInMonth(std::int64_t year, int month) {
  if (month < 1 || month > 12) return 30;
  const std::chrono::year_month_day_last last{yearOfEra(year) / std::chrono::month(static_cast<unsigned>(month)) /
                                              std::chrono::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

int weekdayOfDays(std::int64_t days) {
  // The weekday repeats every seven days.
  const std::chrono::weekday weekday{std::chrono::sys_days{std::chrono::days(floorMod(days, 7))}};
  return static_cast<int>(weekday.c_encoding()) + 1;
}

void weekOfYear(std::int64_t days, int firstWeekday, int minimumDays, long& week, long& yearForWeek) {
  std::int64_t year;
  int month, day;
  civilFromDays(days, year, month, day);
  const long doy = static_cast<long>(days - daysFromCivil(year, 1, 1)) + 1;
  const int dow = weekdayOfDays(days);
  const long yearLength = isLeapYear(year) ? 366 : 365;
  week = weekNumber(doy, doy, dow, firstWeekday, minimumDays);
  yearForWeek = static_cast<long>(year);
  if (week == 0) {
    // The last week of the previous year.
    const long prevLength = isLeapYear(year - 1) ? 366 : 365;
    week = weekNumber(doy + prevLength, doy + prevLength, dow, firstWeekday, minimumDays);
    yearForWeek = static_cast<long>(year - 1);
  } else if (doy >= yearLength - 5) {
    // Possibly the first week of the next year.
    long relDow = (dow + 7 - firstWeekday) % 7;
    long lastRelDow = (relDow + yearLength - doy) % 7;
    if (lastRelDow < 0) lastRelDow += 7;
    if (6 - lastRelDow >= minimumDays && doy + 7 - relDow > yearLength) {
      week = 1;
      yearForWeek = static_cast<long>(year + 1);
    }
  }
}

long weekOfMonth(std::int64_t days, int firstWeekday, int minimumDays) {
  std::int64_t year;
  int month, day;
  civilFromDays(days, year, month, day);
  return weekNumber(day, day, weekdayOfDays(days), firstWeekday, minimumDays);
}

Fields fieldsOf(double unixSeconds, const NSTimeZone& zone) {
  Fields f;
  f.offset = zone.secondsFromGMTForDate(unixSeconds);
  const double local = unixSeconds + static_cast<double>(f.offset);
  const double whole = std::floor(local);
  f.fraction = local - whole;
  const std::int64_t seconds = (whole > -1e15 && whole < 1e15) ? static_cast<std::int64_t>(whole) : 0;
  f.days = floorDiv(seconds, 86400);
  const std::int64_t secondOfDay = seconds - f.days * 86400;
  f.hour = static_cast<int>(secondOfDay / 3600);
  f.minute = static_cast<int>((secondOfDay / 60) % 60);
  f.second = static_cast<int>(secondOfDay % 60);
  civilFromDays(f.days, f.year, f.month, f.day);
  f.weekday = weekdayOfDays(f.days);
  f.dayOfYear = static_cast<int>(f.days - daysFromCivil(f.year, 1, 1)) + 1;
  return f;
}

}  // namespace Gregorian

// ---------------------------------------------------------------- NSCalendar

namespace {

bool has(unsigned long units, NSCalendarUnit unit) { return (units & unit) != 0; }

double localSecondsOf(std::int64_t days, int hour, int minute, int second, double fraction) {
  return static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second + fraction;
}

}  // namespace

NSCalendar::NSCalendar() = default;

std::shared_ptr<NSCalendar> NSCalendar::currentCalendar() {
  auto calendar = std::make_shared<NSCalendar>();
  calendar->zone_ = NSTimeZone::defaultTimeZone();
  auto locale = NSLocale::currentLocale();
  calendar->firstWeekday_ = locale->firstWeekday();
  calendar->minimumDays_ = locale->minimumDaysInFirstWeek();
  return calendar;
}

std::shared_ptr<NSCalendar> NSCalendar::autoupdatingCurrentCalendar() { return std::make_shared<NSCalendar>(); }

std::shared_ptr<NSCalendar> NSCalendar::calendarWithIdentifier(const std::string& identifier) {
  if (identifier != "gregorian") return nullptr;
  return std::make_shared<NSCalendar>();
}

std::shared_ptr<NSTimeZone> NSCalendar::timeZone() const { return zone_ ? zone_ : NSTimeZone::defaultTimeZone(); }

void NSCalendar::setTimeZone(std::shared_ptr<NSTimeZone> zone) { zone_ = std::move(zone); }

int NSCalendar::firstWeekday() const {
  return firstWeekday_ >= 1 && firstWeekday_ <= 7 ? firstWeekday_ : NSLocale::currentLocale()->firstWeekday();
}

int NSCalendar::minimumDaysInFirstWeek() const {
  return minimumDays_ >= 1 && minimumDays_ <= 7 ? minimumDays_ : NSLocale::currentLocale()->minimumDaysInFirstWeek();
}

NSDateComponents NSCalendar::components_fromDate(unsigned long units, const NSDate& date) const {
  const auto zone = timeZone();
  const auto f = Gregorian::fieldsOf(date.timeIntervalSince1970(), *zone);
  NSDateComponents c;
  if (has(units, NSCalendarUnitEra)) c.era = f.year > 0 ? 1 : 0;
  if (has(units, NSCalendarUnitYear)) c.year = static_cast<long>(f.year > 0 ? f.year : 1 - f.year);
  if (has(units, NSCalendarUnitMonth)) c.month = f.month;
  if (has(units, NSCalendarUnitDay)) c.day = f.day;
  if (has(units, NSCalendarUnitHour)) c.hour = f.hour;
  if (has(units, NSCalendarUnitMinute)) c.minute = f.minute;
  if (has(units, NSCalendarUnitSecond)) c.second = f.second;
  if (has(units, NSCalendarUnitWeekday)) c.weekday = f.weekday;
  if (has(units, NSCalendarUnitWeekdayOrdinal)) c.weekdayOrdinal = (f.day - 1) / 7 + 1;
  if (has(units, NSCalendarUnitQuarter)) c.quarter = (f.month - 1) / 3 + 1;
  if (has(units, NSCalendarUnitWeekOfMonth)) {
    c.weekOfMonth = Gregorian::weekOfMonth(f.days, firstWeekday(), minimumDaysInFirstWeek());
  }
  if (has(units, NSCalendarUnitWeekOfYear) || has(units, NSCalendarUnitYearForWeekOfYear)) {
    long week, yearForWeek;
    Gregorian::weekOfYear(f.days, firstWeekday(), minimumDaysInFirstWeek(), week, yearForWeek);
    if (has(units, NSCalendarUnitWeekOfYear)) c.weekOfYear = week;
    if (has(units, NSCalendarUnitYearForWeekOfYear)) c.yearForWeekOfYear = yearForWeek;
  }
  return c;
}

long NSCalendar::component_fromDate(NSCalendarUnit unit, const NSDate& date) const {
  const auto c = components_fromDate(unit, date);
  switch (unit) {
    case NSCalendarUnitEra:
      return c.era;
    case NSCalendarUnitYear:
      return c.year;
    case NSCalendarUnitMonth:
      return c.month;
    case NSCalendarUnitDay:
      return c.day;
    case NSCalendarUnitHour:
      return c.hour;
    case NSCalendarUnitMinute:
      return c.minute;
    case NSCalendarUnitSecond:
      return c.second;
    case NSCalendarUnitWeekday:
      return c.weekday;
    case NSCalendarUnitWeekdayOrdinal:
      return c.weekdayOrdinal;
    case NSCalendarUnitQuarter:
      return c.quarter;
    case NSCalendarUnitWeekOfMonth:
      return c.weekOfMonth;
    case NSCalendarUnitWeekOfYear:
      return c.weekOfYear;
    case NSCalendarUnitYearForWeekOfYear:
      return c.yearForWeekOfYear;
  }
  return NSDateComponentUndefined;
}

std::optional<NSDate> NSCalendar::dateFromComponents(const NSDateComponents& c) const {
  auto value = [](long v, long fallback) { return v == NSDateComponentUndefined ? fallback : v; };
  std::int64_t year = value(c.year, 1);
  if (c.era == 0) year = 1 - year;
  const long month = value(c.month, 1), day = value(c.day, 1);
  if (std::labs(month) > 1200000 || std::labs(day) > 100000000 || std::llabs(year) > 100000000) return std::nullopt;
  const std::int64_t days = Gregorian::daysFromCivil(year, static_cast<int>(month), static_cast<int>(day));
  const double local = static_cast<double>(days) * 86400.0 + value(c.hour, 0) * 3600.0 + value(c.minute, 0) * 60.0 +
                       static_cast<double>(value(c.second, 0));
  return NSDate::dateWithTimeIntervalSince1970(timeZone()->unixSecondsForLocalSeconds(local));
}

std::optional<NSDate> NSCalendar::dateByAddingComponents_toDate_options(const NSDateComponents& c, const NSDate& date,
                                                                        unsigned long) const {
  auto value = [](long v) -> std::int64_t { return v == NSDateComponentUndefined ? 0 : v; };
  const auto zone = timeZone();
  auto f = Gregorian::fieldsOf(date.timeIntervalSince1970(), *zone);
  const std::int64_t months = value(c.year) * 12 + value(c.month);
  std::int64_t days = f.days;
  if (months != 0) {
    std::int64_t total = f.year * 12 + (f.month - 1) + months;
    const std::int64_t year = total >= 0 ? total / 12 : -((-total + 11) / 12);
    const int month = static_cast<int>(total - year * 12) + 1;
    const int day = std::min(f.day, Gregorian::daysInMonth(year, month));
    days = Gregorian::daysFromCivil(year, month, day);
  }
  days += value(c.weekOfYear) * 7 + value(c.weekOfMonth) * 7 + value(c.day);
  double t = date.timeIntervalSince1970();
  if (days != f.days) {
    t = zone->unixSecondsForLocalSeconds(localSecondsOf(days, f.hour, f.minute, f.second, f.fraction));
  }
  t += static_cast<double>(value(c.hour) * 3600 + value(c.minute) * 60 + value(c.second));
  return NSDate::dateWithTimeIntervalSince1970(t);
}

std::optional<NSDate> NSCalendar::dateByAddingUnit_value_toDate_options(NSCalendarUnit unit, long v, const NSDate& date,
                                                                        unsigned long options) const {
  NSDateComponents c;
  switch (unit) {
    case NSCalendarUnitYear:
      c.year = v;
      break;
    case NSCalendarUnitMonth:
      c.month = v;
      break;
    case NSCalendarUnitDay:
      c.day = v;
      break;
    case NSCalendarUnitHour:
      c.hour = v;
      break;
    case NSCalendarUnitMinute:
      c.minute = v;
      break;
    case NSCalendarUnitSecond:
      c.second = v;
      break;
    case NSCalendarUnitWeekOfYear:
      c.weekOfYear = v;
      break;
    case NSCalendarUnitWeekOfMonth:
      c.weekOfMonth = v;
      break;
    default:
      return std::nullopt;
  }
  return dateByAddingComponents_toDate_options(c, date, options);
}

NSDateComponents NSCalendar::components_fromDate_toDate_options(unsigned long units, const NSDate& from,
                                                                const NSDate& to, unsigned long) const {
  NSDateComponents result;
  NSDate current = from;
  const bool forward = to >= from;
  // Largest n with from + n units not past `to` (in the direction of `to`).
  auto difference = [&](NSCalendarUnit unit, long estimate) -> long {
    auto add = [&](long n) { return *dateByAddingUnit_value_toDate_options(unit, n, current); };
    auto within = [&](const NSDate& d) { return forward ? d <= to : d >= to; };
    long n = estimate;
    while (n != 0 && !within(add(n))) n += forward ? -1 : 1;
    while (within(add(n + (forward ? 1 : -1)))) n += forward ? 1 : -1;
    current = add(n);
    return n;
  };
  const auto zone = timeZone();
  const auto a = Gregorian::fieldsOf(from.timeIntervalSince1970(), *zone);
  const auto b = Gregorian::fieldsOf(to.timeIntervalSince1970(), *zone);
  if (has(units, NSCalendarUnitEra)) result.era = 0;
  if (has(units, NSCalendarUnitYear)) result.year = difference(NSCalendarUnitYear, static_cast<long>(b.year - a.year));
  if (has(units, NSCalendarUnitMonth)) {
    const auto c = Gregorian::fieldsOf(current.timeIntervalSince1970(), *zone);
    result.month = difference(NSCalendarUnitMonth, static_cast<long>((b.year - c.year) * 12 + (b.month - c.month)));
  }
  auto elapsed = [&] { return to.timeIntervalSince1970() - current.timeIntervalSince1970(); };
  if (has(units, NSCalendarUnitWeekOfYear) || has(units, NSCalendarUnitWeekOfMonth)) {
    const long weeks = difference(NSCalendarUnitWeekOfYear, static_cast<long>(elapsed() / 604800.0));
    if (has(units, NSCalendarUnitWeekOfYear)) {
      result.weekOfYear = weeks;
    } else {
      result.weekOfMonth = weeks;
    }
  }
  if (has(units, NSCalendarUnitDay)) result.day = difference(NSCalendarUnitDay, static_cast<long>(elapsed() / 86400.0));
  if (has(units, NSCalendarUnitWeekday)) result.weekday = 0;
  if (has(units, NSCalendarUnitWeekdayOrdinal)) result.weekdayOrdinal = 0;
  for (auto [unit, size] : {std::pair{NSCalendarUnitHour, 3600.0}, std::pair{NSCalendarUnitMinute, 60.0},
                            std::pair{NSCalendarUnitSecond, 1.0}}) {
    if (!has(units, unit)) continue;
    const long n = static_cast<long>(std::trunc(elapsed() / size));
    current = current.dateByAddingTimeInterval(n * size);
    if (unit == NSCalendarUnitHour) result.hour = n;
    if (unit == NSCalendarUnitMinute) result.minute = n;
    if (unit == NSCalendarUnitSecond) result.second = n;
  }
  return result;
}

NSDate NSCalendar::startOfDayForDate(const NSDate& date) const {
  const auto zone = timeZone();
  const auto f = Gregorian::fieldsOf(date.timeIntervalSince1970(), *zone);
  return NSDate::dateWithTimeIntervalSince1970(zone->unixSecondsForLocalSeconds(localSecondsOf(f.days, 0, 0, 0, 0)));
}

bool NSCalendar::isDate_inSameDayAsDate(const NSDate& a, const NSDate& b) const {
  const auto zone = timeZone();
  return Gregorian::fieldsOf(a.timeIntervalSince1970(), *zone).days ==
         Gregorian::fieldsOf(b.timeIntervalSince1970(), *zone).days;
}

std::string NSCalendar::description() const { return "<NSCalendar gregorian " + timeZone()->name() + ">"; }
