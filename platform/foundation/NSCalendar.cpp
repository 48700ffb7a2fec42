/*
 * Reads and changes Gregorian dates by doing the field work in ICU on wall-clock time, while the
 * calendar's NSTimeZone alone converts between wall-clock seconds and moments. Each operation
 * builds a WallClock, an ICU calendar in a UTC-like zone set to the moment plus the zone's offset,
 * reads or adjusts its fields, and hands the resulting wall-clock seconds back to the zone.
 * Differences between two dates come from trial additions, largest unit first, each one moving a
 * shared current date forward. The zone and week rules fall back to the process defaults when they
 * are unset.
 */
#include "foundation/NSCalendar.h"

#include <cmath>
#include <cstdlib>

#include "foundation/ICUDate.h"
#include "foundation/NSLocale.h"
#include "foundation/NSTimeZone.h"

namespace {

bool has(unsigned long units, NSCalendarUnit unit) { return (units & unit) != 0; }

// ICU's calendar holding the wall-clock time of a moment in the zone: its
// fields are the calendar's, and the zone alone turns a wall-clock time back
// into a moment.
class WallClock {
 public:
  // Example: unixSeconds 0 in a zone whose offset is 3600 sets the calendar to 3600 s, so its
  // fields read 1 January 1970, 01:00.
  WallClock(const NSCalendar& calendar, double unixSeconds)
      : zone_(calendar.timeZone()),
        calendar_(ICUDate::gregorian(ICUDate::locale(*NSLocale::currentLocale()), ICUDate::wallClock(),
                                     calendar.firstWeekday(), calendar.minimumDaysInFirstWeek())) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(ICUDate::millis(unixSeconds + static_cast<double>(zone_->secondsFromGMTForDate(unixSeconds))),
                       status);
    // A failed setTime leaves ok() false, and callers then return empty components, nullopt or the
    // input date.
    ok_ = U_SUCCESS(status);
  }

  bool ok() const { return ok_; }
  long get(UCalendarDateFields field) const {
    UErrorCode status = U_ZERO_ERROR;
    const long value = calendar_->get(field, status);
    // A field ICU cannot give reads as NSDateComponentUndefined instead of failing the whole
    // reading.
    return U_SUCCESS(status) ? value : NSDateComponentUndefined;
  }
  icu::Calendar& calendar() { return *calendar_; }
  // The wall-clock time in seconds, as if it were UTC.
  std::optional<double> localSeconds() const {
    UErrorCode status = U_ZERO_ERROR;
    const UDate local = calendar_->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return ICUDate::seconds(local);
  }
  // The moment the wall-clock time names in the zone.
  std::optional<NSDate> moment() const {
    auto local = localSeconds();
    if (!local) return std::nullopt;
    // Skipped or repeated wall-clock times are settled by the zone's unixSecondsForLocalSeconds,
    // not by ICU.
    return NSDate::dateWithTimeIntervalSince1970(zone_->unixSecondsForLocalSeconds(*local));
  }

 private:
  std::shared_ptr<NSTimeZone> zone_;
  std::unique_ptr<icu::Calendar> calendar_;
  bool ok_ = false;
};

}  // namespace

NSCalendar::NSCalendar() = default;

std::shared_ptr<NSCalendar> NSCalendar::currentCalendar() {
  auto calendar = std::make_shared<NSCalendar>();
  // Takes a snapshot of the default zone and of the locale's week rules now, so later changes to
  // the defaults do not reach this calendar.
  calendar->zone_ = NSTimeZone::defaultTimeZone();
  auto locale = NSLocale::currentLocale();
  calendar->firstWeekday_ = locale->firstWeekday();
  calendar->minimumDays_ = locale->minimumDaysInFirstWeek();
  return calendar;
}

// Stores no zone, so timeZone() reads the default zone at each call.
std::shared_ptr<NSCalendar> NSCalendar::autoupdatingCurrentCalendar() { return std::make_shared<NSCalendar>(); }

std::shared_ptr<NSCalendar> NSCalendar::calendarWithIdentifier(const std::string& identifier) {
  // Only the Gregorian calendar exists here, and any other identifier gives nullptr.
  if (identifier != "gregorian") return nullptr;
  return std::make_shared<NSCalendar>();
}

std::shared_ptr<NSTimeZone> NSCalendar::timeZone() const { return zone_ ? zone_ : NSTimeZone::defaultTimeZone(); }

void NSCalendar::setTimeZone(std::shared_ptr<NSTimeZone> zone) { zone_ = std::move(zone); }

int NSCalendar::firstWeekday() const {
  // A stored value outside 1 to 7 counts as unset and defers to the current locale at each call.
  return firstWeekday_ >= 1 && firstWeekday_ <= 7 ? firstWeekday_ : NSLocale::currentLocale()->firstWeekday();
}

int NSCalendar::minimumDaysInFirstWeek() const {
  return minimumDays_ >= 1 && minimumDays_ <= 7 ? minimumDays_ : NSLocale::currentLocale()->minimumDaysInFirstWeek();
}

NSDateComponents NSCalendar::components_fromDate(unsigned long units, const NSDate& date) const {
  const WallClock wall(*this, date.timeIntervalSince1970());
  NSDateComponents c;
  if (!wall.ok()) return c;
  if (has(units, NSCalendarUnitEra)) c.era = wall.get(UCAL_ERA);
  if (has(units, NSCalendarUnitYear)) c.year = wall.get(UCAL_YEAR);
  // ICU months count from 0, so ICU's 0 is January, which is 1 here.
  if (has(units, NSCalendarUnitMonth)) c.month = wall.get(UCAL_MONTH) + 1;
  if (has(units, NSCalendarUnitDay)) c.day = wall.get(UCAL_DATE);
  if (has(units, NSCalendarUnitHour)) c.hour = wall.get(UCAL_HOUR_OF_DAY);
  if (has(units, NSCalendarUnitMinute)) c.minute = wall.get(UCAL_MINUTE);
  if (has(units, NSCalendarUnitSecond)) c.second = wall.get(UCAL_SECOND);
  if (has(units, NSCalendarUnitWeekday)) c.weekday = wall.get(UCAL_DAY_OF_WEEK);
  if (has(units, NSCalendarUnitWeekdayOrdinal)) c.weekdayOrdinal = wall.get(UCAL_DAY_OF_WEEK_IN_MONTH);
  // Quarters come from the 0-based month: ICU month 4 (May) gives 4 / 3 + 1 = 2.
  if (has(units, NSCalendarUnitQuarter)) c.quarter = wall.get(UCAL_MONTH) / 3 + 1;
  if (has(units, NSCalendarUnitWeekOfMonth)) c.weekOfMonth = wall.get(UCAL_WEEK_OF_MONTH);
  if (has(units, NSCalendarUnitWeekOfYear)) c.weekOfYear = wall.get(UCAL_WEEK_OF_YEAR);
  if (has(units, NSCalendarUnitYearForWeekOfYear)) c.yearForWeekOfYear = wall.get(UCAL_YEAR_WOY);
  return c;
}

// Asks components_fromDate for this one unit only; a unit outside the switch yields
// NSDateComponentUndefined.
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
  // A missing year, month or day defaults to 1, so components holding only a year name 1 January
  // of that year.
  const long year = value(c.year, 1), month = value(c.month, 1), day = value(c.day, 1);
  // These bounds keep the int32_t casts below in range.
  if (std::labs(month) > 1200000 || std::labs(day) > 100000000 || std::labs(year) > 100000000) return std::nullopt;
  // The moment 0 only serves to build a calendar with this calendar's week rules, and clear() then
  // drops its fields.
  WallClock wall(*this, 0);
  icu::Calendar& calendar = wall.calendar();
  calendar.clear();
  // Out-of-range fields carry over: the calendar is lenient.
  calendar.set(UCAL_ERA, c.era == 0 ? 0 : 1);
  // The year counts within the era set just above: era 0 is ICU's era before year 1, and any other
  // era value gives era 1.
  calendar.set(UCAL_YEAR, static_cast<int32_t>(year));
  calendar.set(UCAL_MONTH, static_cast<int32_t>(month - 1));
  calendar.set(UCAL_DATE, static_cast<int32_t>(day));
  auto local = wall.localSeconds();
  if (!local) return std::nullopt;
  // The time of day is added as wall-clock seconds on the day's midnight, so hour 25 carries into
  // the next day before the zone turns the sum into a moment.
  const double seconds = *local + static_cast<double>(value(c.hour, 0)) * 3600.0 +
                         static_cast<double>(value(c.minute, 0)) * 60.0 + static_cast<double>(value(c.second, 0));
  return NSDate::dateWithTimeIntervalSince1970(timeZone()->unixSecondsForLocalSeconds(seconds));
}

std::optional<NSDate> NSCalendar::dateByAddingComponents_toDate_options(const NSDateComponents& c, const NSDate& date,
                                                                        unsigned long) const {
  auto value = [](long v) -> long long { return v == NSDateComponentUndefined ? 0 : v; };
  WallClock wall(*this, date.timeIntervalSince1970());
  if (!wall.ok()) return std::nullopt;
  const auto before = wall.localSeconds();
  // Example: year 1 and month 2 add 14 months in one step, so the month's-last-day rule applies
  // once; weekOfYear 1 and day 3 add 10 days.
  const long long months = value(c.year) * 12 + value(c.month);
  const long long days = value(c.weekOfYear) * 7 + value(c.weekOfMonth) * 7 + value(c.day);
  // Larger totals would not fit the int32_t that ICU's add takes.
  if (std::llabs(months) > INT32_MAX || std::llabs(days) > INT32_MAX) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // Years and months first (the day kept, or the month's last), then days on
  // the wall clock: the time of day stays.
  if (months != 0) wall.calendar().add(UCAL_MONTH, static_cast<int32_t>(months), status);
  if (days != 0) wall.calendar().add(UCAL_DATE, static_cast<int32_t>(days), status);
  const auto after = wall.localSeconds();
  // Both adds share status, so a failure in either one gives nullopt.
  if (U_FAILURE(status) || !before || !after) return std::nullopt;
  double t = date.timeIntervalSince1970();
  // When the date fields did not change, the input moment is kept exactly as given, with no round
  // trip through the zone.
  if (*after != *before) {
    // ICU keeps whole milliseconds: what is finer stays as it was.
    const double finer = *before - std::floor(*before * 1000.0) / 1000.0;
    t = timeZone()->unixSecondsForLocalSeconds(*after + finer);
  }
  // Hours, minutes and seconds are elapsed time.
  t += static_cast<double>(value(c.hour) * 3600 + value(c.minute) * 60 + value(c.second));
  // Adding 24 hours across a change of offset therefore moves the wall-clock time by an hour,
  // while adding 1 day keeps it.
  return NSDate::dateWithTimeIntervalSince1970(t);
}

std::optional<NSDate> NSCalendar::dateByAddingUnit_value_toDate_options(NSCalendarUnit unit, long v, const NSDate& date,
                                                                        unsigned long options) const {
  NSDateComponents c;
  // Units other than those listed, such as era, weekday or quarter, give nullopt.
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
  // A backward span counts in negative units, each one stepping toward to.
  const bool forward = to >= from;
  // Largest n with from + n units not past `to` (in the direction of `to`).
  auto difference = [&](NSCalendarUnit unit, long estimate) -> long {
    auto add = [&](long n) { return dateByAddingUnit_value_toDate_options(unit, n, current).value_or(current); };
    auto within = [&](const NSDate& d) { return forward ? d <= to : d >= to; };
    // Starting from the estimate, n steps back while the addition overshoots, then forward while
    // one more unit still fits. Example: 31 January to 1 March at the same time estimates 2
    // months; 31 March overshoots, 1 month gives the last day of February, which fits, and 2 is
    // rejected again, so the result is 1.
    long n = estimate;
    while (n != 0 && !within(add(n))) n += forward ? -1 : 1;
    while (within(add(n + (forward ? 1 : -1)))) n += forward ? 1 : -1;
    // current moves on, so each smaller unit measures only what the larger ones left.
    current = add(n);
    return n;
  };
  const unsigned long yearAndMonth = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth;
  // Years of era 0 count backward: 1 BC is extended year 0, and 2 BC is -1.
  auto extendedYear = [](const NSDateComponents& c) { return c.era == 0 ? 1 - c.year : c.year; };
  if (has(units, NSCalendarUnitEra)) result.era = 0;
  if (has(units, NSCalendarUnitYear)) {
    const auto a = components_fromDate(yearAndMonth, from);
    const auto b = components_fromDate(yearAndMonth, to);
    result.year = difference(NSCalendarUnitYear, extendedYear(b) - extendedYear(a));
  }
  if (has(units, NSCalendarUnitMonth)) {
    // The month estimate starts from current, which has already moved by the whole years.
    const auto a = components_fromDate(yearAndMonth, current);
    const auto b = components_fromDate(yearAndMonth, to);
    result.month = difference(NSCalendarUnitMonth, (extendedYear(b) - extendedYear(a)) * 12 + (b.month - a.month));
  }
  auto elapsed = [&] { return to.timeIntervalSince1970() - current.timeIntervalSince1970(); };
  if (has(units, NSCalendarUnitWeekOfYear) || has(units, NSCalendarUnitWeekOfMonth)) {
    // Both week units step by weekOfYear, seven days each; 604800 seconds per week is only an
    // estimate, which difference corrects.
    const long weeks = difference(NSCalendarUnitWeekOfYear, static_cast<long>(elapsed() / 604800.0));
    if (has(units, NSCalendarUnitWeekOfYear)) {
      result.weekOfYear = weeks;
    } else {
      result.weekOfMonth = weeks;
    }
  }
  if (has(units, NSCalendarUnitDay)) result.day = difference(NSCalendarUnitDay, static_cast<long>(elapsed() / 86400.0));
  // Weekday and ordinal, like era above, have no difference to measure and read 0 when asked.
  if (has(units, NSCalendarUnitWeekday)) result.weekday = 0;
  if (has(units, NSCalendarUnitWeekdayOrdinal)) result.weekdayOrdinal = 0;
  for (auto [unit, size] : {std::pair{NSCalendarUnitHour, 3600.0}, std::pair{NSCalendarUnitMinute, 60.0},
                            std::pair{NSCalendarUnitSecond, 1.0}}) {
    if (!has(units, unit)) continue;
    // These are plain elapsed seconds, truncated toward zero so backward spans work too: -5400 s
    // gives -1 hour, then -30 minutes.
    const long n = static_cast<long>(std::trunc(elapsed() / size));
    current = current.dateByAddingTimeInterval(n * size);
    if (unit == NSCalendarUnitHour) result.hour = n;
    if (unit == NSCalendarUnitMinute) result.minute = n;
    if (unit == NSCalendarUnitSecond) result.second = n;
  }
  return result;
}

NSDate NSCalendar::startOfDayForDate(const NSDate& date) const {
  WallClock wall(*this, date.timeIntervalSince1970());
  if (!wall.ok()) return date;
  // Midnight as wall-clock time: in a zone where midnight is skipped, the zone's rule picks the
  // moment, and a failure returns date unchanged.
  for (auto field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) wall.calendar().set(field, 0);
  return wall.moment().value_or(date);
}

// The zone shown is the effective one, which is the default zone when none was set.
std::string NSCalendar::description() const { return "<NSCalendar gregorian " + timeZone()->name() + ">"; }
