#pragma once

#include <memory>
#include <string>

#include "foundation/NSObject.h"

struct _GTimeZone;

// A time zone: the offset from UTC and its abbreviation at any moment.
// Zones come from the system's tz database (/usr/share/zoneinfo, TZif files,
// including their rule for times past the last listed change), from a POSIX
// TZ text ("CST-8", "EST5EDT,M3.2.0,M11.1.0") or from a fixed offset. GLib
// reads the database and the rules.
class NSTimeZone : public NSObject {
 public:
  // A zone of the tz database by name ("Asia/Shanghai", "UTC"); null when
  // unknown or when the name could reach outside the database.
  static std::shared_ptr<NSTimeZone> timeZoneWithName(const std::string& name);
  // A zone at a fixed offset, named like "GMT+0800".
  static std::shared_ptr<NSTimeZone> timeZoneForSecondsFromGMT(long seconds);
  // A zone from a POSIX TZ text; null when it does not parse.
  static std::shared_ptr<NSTimeZone> timeZoneWithPOSIXRule(const std::string& rule);

  // The device's zone: the TZ environment variable when set, else
  // /etc/localtime, else UTC. Tests replace it with setSystemTimeZone.
  static std::shared_ptr<NSTimeZone> systemTimeZone();
  // Replaces the device's zone (tests); null goes back to the real one.
  static void setSystemTimeZone(std::shared_ptr<NSTimeZone> zone);
  // The zone new formatters and calendars use: the device's zone unless one
  // was set with setDefaultTimeZone (null goes back to the device's).
  static std::shared_ptr<NSTimeZone> defaultTimeZone();
  static void setDefaultTimeZone(std::shared_ptr<NSTimeZone> zone);
  // The device's local zone, following the default zone.
  static std::shared_ptr<NSTimeZone> localTimeZone() { return defaultTimeZone(); }

  const std::string& name() const { return name_; }
  // Offset from UTC in seconds at a moment (seconds since 1970, UTC).
  long secondsFromGMTForDate(double unixSeconds) const;
  std::string abbreviationForDate(double unixSeconds) const;
  bool isDaylightSavingTimeForDate(double unixSeconds) const;
  // The UTC moment of a local wall-clock time (seconds since 1970 as if the
  // wall clock were UTC). A time skipped by a forward change is read with
  // the offset before the change; a repeated one is its first occurrence.
  double unixSecondsForLocalSeconds(double localSeconds) const;

  std::string description() const override;

  // A zone of GLib's (taken over), or, with none, a fixed offset with its abbreviation.
  NSTimeZone(std::string name, _GTimeZone* zone, long fixedOffset = 0, std::string fixedAbbreviation = "GMT");
  ~NSTimeZone() override;

 private:
  int intervalAt(double unixSeconds) const;

  std::string name_;
  std::shared_ptr<_GTimeZone> zone_;
  long fixedOffset_ = 0;
  std::string fixedAbbreviation_;
};
