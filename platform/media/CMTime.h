/*
 * CMTime is a rational time of value over timescale seconds, made exactly or rounded from seconds
 * and read back as a double.
 */
#pragma once

#include <cmath>
#include <cstdint>

// A time as a rational number of seconds: value / timescale.
struct CMTime {
  std::int64_t value = 0;
  std::int32_t timescale = 1;
  // Field-wise, so {1,2} and {2,4} compare unequal.
  friend bool operator==(const CMTime&, const CMTime&) = default;
};
inline constexpr CMTime kCMTimeZero{0, 1};
inline CMTime CMTimeMake(std::int64_t value, std::int32_t timescale) { return {value, timescale}; }
inline CMTime CMTimeMakeWithSeconds(double seconds, std::int32_t preferredTimescale) {
  // Rounds to the nearest tick: 1.26 seconds at timescale 10 gives value 13.
  return {static_cast<std::int64_t>(std::llround(seconds * preferredTimescale)), preferredTimescale};
}
inline double CMTimeGetSeconds(CMTime time) {
  // A zero timescale gives 0.0 instead of dividing by zero.
  return time.timescale ? static_cast<double>(time.value) / time.timescale : 0.0;
}
struct CMTimeRange {
  CMTime start;
  CMTime duration;
  friend bool operator==(const CMTimeRange&, const CMTimeRange&) = default;
};
inline CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration) { return {start, duration}; }
