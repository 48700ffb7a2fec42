#pragma once

#include <compare>
#include <functional>
#include <string>

// A moment in time: seconds since 1970-01-01 00:00:00 UTC. A plain value
// (copy it freely); std::optional<NSDate> stands for an absent date.
//
// "Now" comes from a clock that tests replace (setClock / setNow) so that
// everything reading the current time is reproducible.
class NSDate {
 public:
  // The current moment, like the platform's [NSDate date].
  NSDate();
  static NSDate date() { return NSDate(); }
  static NSDate dateWithTimeIntervalSince1970(double seconds);
  static NSDate dateWithTimeIntervalSinceNow(double seconds);

  double timeIntervalSince1970() const { return seconds_; }
  double timeIntervalSinceDate(const NSDate& other) const { return seconds_ - other.seconds_; }
  double timeIntervalSinceNow() const;
  NSDate dateByAddingTimeInterval(double seconds) const { return dateWithTimeIntervalSince1970(seconds_ + seconds); }

  friend auto operator<=>(const NSDate&, const NSDate&) = default;
  friend bool operator==(const NSDate&, const NSDate&) = default;

  // "2024-05-01 08:30:00 +0000", as the platform describes a date.
  std::string description() const;

  // --- The clock ---
  using Clock = std::function<double()>;  // answers seconds since 1970
  // Replaces the clock; an empty one goes back to the system clock.
  static void setClock(Clock clock);
  // A clock that stands at the given moment (tests).
  static void setNow(double secondsSince1970);
  // Seconds since 1970 on the current clock.
  static double now();

 private:
  explicit NSDate(double seconds) : seconds_(seconds) {}
  double seconds_;
};
