#pragma once

// Dates through ICU: what the date formatter, the calendar and the locale
// share. Offsets always come from NSTimeZone (the system's tz database, read
// by GLib), never from ICU's own copy of it.

#include <memory>
#include <string>
#include <string_view>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

class NSTimeZone;
class NSLocale;

namespace ICUDate {

icu::UnicodeString unicode(std::string_view utf8);
std::string utf8(const icu::UnicodeString& text);

// ICU counts milliseconds since 1970.
inline UDate millis(double seconds) { return seconds * 1000.0; }
inline double seconds(UDate millis) { return millis / 1000.0; }

icu::Locale locale(const NSLocale& locale);

// An ICU zone with the zone's offsets, named as the zone is (so that ICU
// finds its names: "China Standard Time").
std::unique_ptr<icu::TimeZone> zone(const std::shared_ptr<NSTimeZone>& zone);

// UTC under a name of its own: a calendar in it holds wall-clock times, which
// the zone turns into moments itself (its rule for skipped and repeated
// times), and a parse that read a zone from the text is told apart.
const icu::TimeZone& wallClock();
bool isWallClock(const icu::TimeZone& zone);

// A lenient Gregorian calendar (Gregorian before 1582 too) in the zone, with
// the week rules given (1 = Sunday) or else the locale's.
std::unique_ptr<icu::Calendar> gregorian(const icu::Locale& locale, const icu::TimeZone& zone, int firstWeekday = 0,
                                         int minimumDaysInFirstWeek = 0);

}  // namespace ICUDate
