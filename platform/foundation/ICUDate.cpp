/*
 * Bridges the foundation's time zones and locales to ICU. SystemZone lets an NSTimeZone serve as
 * an icu::TimeZone by answering every offset from it, and gregorian builds calendars in any such
 * zone. The wall clock is a fixed zone with offset zero, used to turn calendar fields into a UDate
 * with no zone's offset applied; isWallClock recognizes it by its ID.
 */
#include "foundation/ICUDate.h"

#include <unicode/gregocal.h>
#include <unicode/simpletz.h>

#include <limits>

#include "foundation/NSLocale.h"
#include "foundation/NSTimeZone.h"

namespace {

// The ID of the wall-clock zone, which isWallClock compares against.
constexpr char16_t kWallClockID[] = u"Orbenta/WallClock";

// An ICU zone that asks NSTimeZone. Of a local time (a calendar turning its
// fields into a moment) it answers with the zone's own choice for a skipped
// or repeated time.
class SystemZone : public icu::TimeZone {
 public:
  SystemZone(std::shared_ptr<NSTimeZone> zone)
      : icu::TimeZone(ICUDate::unicode(zone->name())), zone_(std::move(zone)) {}

  // UDate is in milliseconds. When local is true the date is a wall time, first mapped to a moment
  // by the zone. Daylight is taken as a flat hour: a total of 7200 seconds in daylight time gives
  // raw 3600000 and dst 3600000.
  void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset, UErrorCode& ec) const override {
    if (U_FAILURE(ec)) return;
    double at = ICUDate::seconds(date);
    if (local) at = zone_->unixSecondsForLocalSeconds(at);
    const long total = zone_->secondsFromGMTForDate(at);
    const long daylight = zone_->isDaylightSavingTimeForDate(at) ? 3600 : 0;
    rawOffset = static_cast<int32_t>((total - daylight) * 1000);
    dstOffset = static_cast<int32_t>(daylight * 1000);
  }

  int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t, int32_t millis,
                    UErrorCode& ec) const override {
    if (U_FAILURE(ec)) return 0;
    // A wall-clock day and time: the moment it names in the zone.
    UErrorCode status = U_ZERO_ERROR;
    // With the zero-offset wall clock, getTime gives the wall time read as UTC, which the call
    // below then treats as local.
    icu::GregorianCalendar calendar(ICUDate::wallClock(), status);
    // Cleared so the hour and other unset fields do not carry the current time; the milliseconds
    // are added afterward.
    calendar.clear();
    calendar.set(UCAL_ERA, era);
    calendar.set(year, month, day);
    const UDate local = calendar.getTime(status) + millis;
    if (U_FAILURE(status)) {
      ec = status;
      return 0;
    }
    int32_t raw = 0, dst = 0;
    getOffset(local, true, raw, dst, ec);
    return raw + dst;
  }
  int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek, int32_t millis, int32_t,
                    UErrorCode& ec) const override {
    return getOffset(era, year, month, day, dayOfWeek, millis, ec);
  }

  // Does nothing: offsets always come from the NSTimeZone.
  void setRawOffset(int32_t) override {}
  int32_t getRawOffset() const override {
    int32_t raw = 0, dst = 0;
    UErrorCode ec = U_ZERO_ERROR;
    // The raw offset at the present moment.
    getOffset(icu::Calendar::getNow(), false, raw, dst, ec);
    return raw;
  }
  UBool useDaylightTime() const override { return false; }
  UBool inDaylightTime(UDate date, UErrorCode&) const override {
    return zone_->isDaylightSavingTimeForDate(ICUDate::seconds(date));
  }
  // Equal only when both share the same NSTimeZone object, not merely the same name.
  bool operator==(const icu::TimeZone& other) const override {
    auto* same = dynamic_cast<const SystemZone*>(&other);
    return same && same->zone_ == zone_;
  }
  UBool hasSameRules(const icu::TimeZone& other) const override { return *this == other; }
  icu::TimeZone* clone() const override { return new SystemZone(zone_); }
  UClassID getDynamicClassID() const override {
    // The address of a function-local static is unique to this class and serves as its class ID.
    static char id = 0;
    return &id;
  }

 private:
  std::shared_ptr<NSTimeZone> zone_;
};

}  // namespace

namespace ICUDate {

icu::UnicodeString unicode(std::string_view utf8) {
  // The length is narrowed to int32_t for StringPiece.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::Locale locale(const NSLocale& locale) { return icu::Locale::createCanonical(locale.localeIdentifier().c_str()); }

std::unique_ptr<icu::TimeZone> zone(const std::shared_ptr<NSTimeZone>& zone) {
  return std::make_unique<SystemZone>(zone);
}

const icu::TimeZone& wallClock() {
  // Never deleted, so the returned reference stays valid until exit.
  static const icu::SimpleTimeZone* clock = new icu::SimpleTimeZone(0, icu::UnicodeString(kWallClockID));
  return *clock;
}

bool isWallClock(const icu::TimeZone& zone) {
  icu::UnicodeString id;
  return zone.getID(id) == icu::UnicodeString(kWallClockID);
}

std::unique_ptr<icu::Calendar> gregorian(const icu::Locale& locale, const icu::TimeZone& zone, int firstWeekday,
                                         int minimumDaysInFirstWeek) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone, locale, status);
  // A locale that fails falls back to the root locale.
  if (U_FAILURE(status)) calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale::getRoot(), status);
  // Gregorian years before 1582 too, as the date arithmetic always counted them.
  calendar->setGregorianChange(std::numeric_limits<double>::lowest(), status);
  // Values outside 1 to 7 keep the locale's default; ICU counts Sunday as 1.
  if (firstWeekday >= 1 && firstWeekday <= 7)
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
  if (minimumDaysInFirstWeek >= 1 && minimumDaysInFirstWeek <= 7) {
    calendar->setMinimalDaysInFirstWeek(static_cast<uint8_t>(minimumDaysInFirstWeek));
  }
  // Lenient: out-of-range fields roll over, so month 13 becomes January of the next year.
  calendar->setLenient(true);
  return calendar;
}

}  // namespace ICUDate
