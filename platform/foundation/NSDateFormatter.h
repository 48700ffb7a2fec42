#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/NSDate.h"
#include "foundation/NSObject.h"

class NSTimeZone;
class NSLocale;

enum NSDateFormatterStyle {
  NSDateFormatterNoStyle = 0,
  NSDateFormatterShortStyle = 1,
  NSDateFormatterMediumStyle = 2,
  NSDateFormatterLongStyle = 3,
  NSDateFormatterFullStyle = 4,
};

// Formats dates as text and reads them back through ICU, with the platform's
// pattern letters (Unicode date patterns: y year, M month, d day, E weekday,
// a AM/PM, h/H hour, m minute, s second, S fraction, z/Z/X zone...) in the
// Gregorian calendar and the locale's names. Text in single quotes is literal
// ('' is a quote); other characters are copied as they are
// ("yyyy年MM月dd日 HH点mm分").
//
// Parsing is strict: the fields must name a real moment (no 30 February, no
// hour 24 with HH) and the whole text must be used. A number field next to
// another number field reads exactly its width, elsewhere one digit or more;
// names are matched without regard to case. Fields the pattern lacks read as
// 1970-01-01 00:00:00; h without a day half reads as the morning; a two-digit
// year falls in the century that starts 80 years before this year.
class NSDateFormatter : public NSObject {
 public:
  // A formatter in the default time zone and the current locale.
  NSDateFormatter();

  const std::string& dateFormat() const { return format_; }
  void setDateFormat(std::string format);
  // Replaces the pattern by the locale's patterns for these styles.
  void setDateStyle(NSDateFormatterStyle style);
  void setTimeStyle(NSDateFormatterStyle style);

  std::shared_ptr<NSTimeZone> timeZone() const { return zone_; }
  // Null goes back to the default time zone.
  void setTimeZone(std::shared_ptr<NSTimeZone> zone);
  std::shared_ptr<NSLocale> locale() const { return locale_; }
  // Null goes back to the current locale.
  void setLocale(std::shared_ptr<NSLocale> locale);

  std::string stringFromDate(const NSDate& date) const;
  // Absent when the text does not match the pattern or names no real moment.
  std::optional<NSDate> dateFromString(std::string_view text) const;

  // One-off formatting with a pattern, in the given zone (null: the default zone).
  static std::string format(const NSDate& date, const std::string& pattern, std::shared_ptr<NSTimeZone> zone = nullptr);

 private:
  void applyStyles();

  std::string format_;
  NSDateFormatterStyle dateStyle_ = NSDateFormatterNoStyle;
  NSDateFormatterStyle timeStyle_ = NSDateFormatterNoStyle;
  std::shared_ptr<NSTimeZone> zone_;
  std::shared_ptr<NSLocale> locale_;
};
