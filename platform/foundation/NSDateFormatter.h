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

// Formats dates as text and reads them back, with the platform's pattern
// letters (Unicode date patterns) in the Gregorian calendar:
//   G era; y year (yy: two digits); Y year of the week; u extended year;
//   Q/q quarter; M/L month (M, MM, MMM short name, MMMM full name, MMMMM
//   narrow); w week of year; W week of month; d day; D day of year;
//   F weekday ordinal in the month; E weekday (E-EEE short, EEEE full, EEEEE
//   narrow); e/c local weekday number (or names from 3 letters); a AM/PM;
//   h hour 1-12; H 0-23; K 0-11; k 1-24; m minute; s second; S fraction;
//   A milliseconds in day; z/Z/O/v/V/x/X zone (GMT+8, +0800, +08:00...).
// Text in single quotes is literal ('' is a quote); other characters are
// copied as they are ("yyyy年MM月dd日 HH点mm分").
//
// Parsing reads the same patterns: a number field next to another number
// field reads exactly its width, elsewhere as many digits as are there;
// names are matched without regard to case; the whole text must be used.
// Fields the pattern lacks read as 1970-01-01 00:00:00; h without a day half
// reads as the morning.
class NSDateFormatter : public NSObject {
 public:
  // A formatter in the default time zone and the current locale.
  NSDateFormatter();

  const std::string& dateFormat() const { return format_; }
  void setDateFormat(std::string format);
  // Replaces the pattern by the locale's patterns for these styles.
  void setDateStyle(NSDateFormatterStyle style);
  void setTimeStyle(NSDateFormatterStyle style);
  NSDateFormatterStyle dateStyle() const { return dateStyle_; }
  NSDateFormatterStyle timeStyle() const { return timeStyle_; }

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
