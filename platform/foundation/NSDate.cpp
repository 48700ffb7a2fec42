/*
 * Builds dates, prints them in UTC and supplies the current time. Every reading of "now" goes
 * through now(), which copies the shared replaceable clock under a mutex, or falls back to the
 * system clock when that clock is empty.
 */
#include "foundation/NSDate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {
std::mutex gDateMutex;
NSDate::Clock gClock;
}  // namespace

NSDate::NSDate() : seconds_(now()) {}

NSDate NSDate::dateWithTimeIntervalSince1970(double seconds) { return NSDate(seconds); }
NSDate NSDate::dateWithTimeIntervalSinceNow(double seconds) { return NSDate(now() + seconds); }

double NSDate::timeIntervalSinceNow() const { return seconds_ - now(); }

std::string NSDate::description() const {
  const double whole = std::floor(seconds_);
  // NaN fails both comparisons, so NaN and values beyond ±1e15 seconds print as invalid rather
  // than going into a time_t conversion.
  if (!(whole > -1e15 && whole < 1e15)) return "(invalid date)";
  const std::time_t t = static_cast<std::time_t>(whole);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buffer;
}

void NSDate::setClock(Clock clock) {
  std::lock_guard lock(gDateMutex);
  gClock = std::move(clock);
}

void NSDate::setNow(double secondsSince1970) {
  setClock([secondsSince1970] { return secondsSince1970; });
}

double NSDate::now() {
  Clock clock;
  {
    // The clock is copied under the lock and called after it is released, so a clock that calls
    // now() or setClock does not deadlock on this non-recursive mutex.
    std::lock_guard lock(gDateMutex);
    clock = gClock;
  }
  if (clock) return clock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
