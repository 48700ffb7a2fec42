#include "foundation/NSTimeZone.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "foundation/Sandbox.h"

namespace {

constexpr const char* kZoneInfoDir = "/usr/share/zoneinfo";

std::string gmtName(long seconds) {
  const char sign = seconds < 0 ? '-' : '+';
  const long a = std::labs(seconds);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "GMT%c%02ld%02ld", sign, a / 3600, (a / 60) % 60);
  return buffer;
}

// A name is looked up only inside the database folder: no absolute path, no
// way up, nothing but the characters zone names use.
bool isSafeZoneName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char ch) {
    return std::isalnum(ch) || ch == '/' || ch == '_' || ch == '-' || ch == '+';
  });
}

// GLib takes a text that names no file as a POSIX rule, so a database file
// is asked for by its whole path.
std::shared_ptr<NSTimeZone> zoneFromFile(const std::string& path, const std::string& name) {
  if (::access(path.c_str(), R_OK) != 0) return nullptr;
  GTimeZone* zone = g_time_zone_new_identifier(path.c_str());
  return zone ? std::make_shared<NSTimeZone>(name, zone) : nullptr;
}

std::shared_ptr<NSTimeZone> databaseZone(const std::string& name) {
  if (!isSafeZoneName(name)) return nullptr;
  return zoneFromFile(std::string(kZoneInfoDir) + "/" + name, name);
}

std::shared_ptr<NSTimeZone> deviceZone() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string value = tz[0] == ':' ? tz + 1 : tz;
    if (!value.empty() && value.front() == '/') {
      if (auto zone = zoneFromFile(value, value)) return zone;
    } else if (auto zone = databaseZone(value)) {
      return zone;
    }
    if (auto zone = NSTimeZone::timeZoneWithPOSIXRule(value)) return zone;
    return NSTimeZone::timeZoneWithName("UTC");
  }
  std::string name = "Localtime";
  char link[512];
  const ssize_t n = ::readlink("/etc/localtime", link, sizeof link - 1);
  if (n > 0) {
    const std::string target(link, static_cast<std::size_t>(n));
    const auto at = target.find("zoneinfo/");
    if (at != std::string::npos) name = target.substr(at + 9);
  } else {
    std::string contents;
    if (FileUtil::readFile("/etc/timezone", contents)) {
      while (!contents.empty() && std::isspace(static_cast<unsigned char>(contents.back()))) contents.pop_back();
      if (!contents.empty()) name = contents;
    }
  }
  if (auto zone = zoneFromFile("/etc/localtime", name)) return zone;
  return NSTimeZone::timeZoneWithName("UTC");
}

// GLib (2.74) reads a POSIX rule's Julian day "Jn" one day late (J60 becomes
// March 2, J365 the next year's first day), while its zero-based "n" takes
// the month and day of day n+1 of a common year, as Jn must. So Jn (1 to
// 365, February 29 never counted) is handed to GLib as n-1, which gives the
// right day in every year. GLib's zero-based day itself never counts
// February 29 either; a rule that uses one changes a day late in a leap year
// from its day 59 on (the tz database writes no such rule).
std::string withJulianDaysForGLib(const std::string& rule) {
  std::string out;
  std::size_t start = 0;
  for (int field = 0; start <= rule.size(); ++field) {
    std::size_t comma = rule.find(',', start);
    if (comma == std::string::npos) comma = rule.size();
    std::string piece = rule.substr(start, comma - start);
    if (field > 0 && piece.size() > 1 && piece[0] == 'J') {
      std::size_t digits = 1;
      while (digits < piece.size() && std::isdigit(static_cast<unsigned char>(piece[digits]))) ++digits;
      const int day = digits > 1 && digits <= 4 ? std::stoi(piece.substr(1, digits - 1)) : 0;
      if (day >= 1 && day <= 365) piece = std::to_string(day - 1) + piece.substr(digits);
    }
    if (field > 0) out += ',';
    out += piece;
    start = comma + 1;
  }
  return out;
}

std::mutex gTimeZoneMutex;
std::shared_ptr<NSTimeZone> gDevice;          // read once
std::shared_ptr<NSTimeZone> gSystemOverride;  // tests
std::shared_ptr<NSTimeZone> gDefault;

// Whole seconds of a moment, within the years GLib's rules reach.
gint64 wholeSeconds(double unixSeconds) {
  constexpr double kLimit = 253402300799;  // 9999-12-31 23:59:59 UTC
  if (std::isnan(unixSeconds)) return 0;
  return static_cast<gint64>(std::floor(std::clamp(unixSeconds, -kLimit, kLimit)));
}

}  // namespace

NSTimeZone::NSTimeZone(std::string name, _GTimeZone* zone, long fixedOffset, std::string fixedAbbreviation)
    : name_(std::move(name)), fixedOffset_(fixedOffset), fixedAbbreviation_(std::move(fixedAbbreviation)) {
  if (zone) zone_.reset(zone, g_time_zone_unref);
}

NSTimeZone::~NSTimeZone() = default;

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithName(const std::string& name) {
  if (auto zone = databaseZone(name)) return zone;
  if (name == "UTC" || name == "GMT") return std::make_shared<NSTimeZone>(name, nullptr, 0, name);
  return nullptr;
}

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneForSecondsFromGMT(long seconds) {
  if (std::labs(seconds) > 18 * 3600) return nullptr;
  std::string abbreviation = "GMT";
  if (seconds != 0) {
    const long a = std::labs(seconds);
    abbreviation += seconds < 0 ? "-" : "+";
    abbreviation += std::to_string(a / 3600);
    if ((a / 60) % 60) {
      char minutes[8];
      std::snprintf(minutes, sizeof minutes, ":%02ld", (a / 60) % 60);
      abbreviation += minutes;
    }
  }
  return std::make_shared<NSTimeZone>(gmtName(seconds), nullptr, seconds, abbreviation);
}

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithPOSIXRule(const std::string& rule) {
  // A rule starts with the standard time's name: letters or <...>. GLib
  // would read a text that names a file as that file; no rule goes up or
  // starts at the root.
  if (rule.empty() || !(std::isalpha(static_cast<unsigned char>(rule[0])) || rule[0] == '<') ||
      rule.find("..") != std::string::npos) {
    return nullptr;
  }
  GTimeZone* zone = g_time_zone_new_identifier(withJulianDaysForGLib(rule).c_str());
  return zone ? std::make_shared<NSTimeZone>(rule, zone) : nullptr;
}

std::shared_ptr<NSTimeZone> NSTimeZone::systemTimeZone() {
  std::lock_guard lock(gTimeZoneMutex);
  if (gSystemOverride) return gSystemOverride;
  if (!gDevice) gDevice = deviceZone();
  return gDevice;
}

void NSTimeZone::setSystemTimeZone(std::shared_ptr<NSTimeZone> zone) {
  std::lock_guard lock(gTimeZoneMutex);
  gSystemOverride = std::move(zone);
}

std::shared_ptr<NSTimeZone> NSTimeZone::defaultTimeZone() {
  {
    std::lock_guard lock(gTimeZoneMutex);
    if (gDefault) return gDefault;
  }
  return systemTimeZone();
}

void NSTimeZone::setDefaultTimeZone(std::shared_ptr<NSTimeZone> zone) {
  std::lock_guard lock(gTimeZoneMutex);
  gDefault = std::move(zone);
}

int NSTimeZone::intervalAt(double unixSeconds) const {
  return g_time_zone_find_interval(zone_.get(), G_TIME_TYPE_UNIVERSAL, wholeSeconds(unixSeconds));
}

long NSTimeZone::secondsFromGMTForDate(double unixSeconds) const {
  if (!zone_) return fixedOffset_;
  return g_time_zone_get_offset(zone_.get(), intervalAt(unixSeconds));
}

std::string NSTimeZone::abbreviationForDate(double unixSeconds) const {
  if (!zone_) return fixedAbbreviation_;
  const char* abbreviation = g_time_zone_get_abbreviation(zone_.get(), intervalAt(unixSeconds));
  return abbreviation ? abbreviation : "";
}

bool NSTimeZone::isDaylightSavingTimeForDate(double unixSeconds) const {
  if (!zone_) return false;
  return g_time_zone_is_dst(zone_.get(), intervalAt(unixSeconds));
}

double NSTimeZone::unixSecondsForLocalSeconds(double local) const {
  // The offsets in force a day before and a day after: a change lies between
  // them at most.
  const long before = secondsFromGMTForDate(local - 86400 - secondsFromGMTForDate(local));
  const long after = secondsFromGMTForDate(local + 86400 - secondsFromGMTForDate(local));
  const bool beforeFits = secondsFromGMTForDate(local - before) == before;
  const bool afterFits = secondsFromGMTForDate(local - after) == after;
  if (beforeFits && afterFits) return local - std::max(before, after);  // a repeated hour: its first occurrence
  if (beforeFits) return local - before;
  if (afterFits) return local - after;
  // A skipped hour: read with the offset in force before the change.
  return local - before;
}

std::string NSTimeZone::description() const {
  return name_ + " (" + abbreviationForDate(0) + ") offset " + std::to_string(secondsFromGMTForDate(0));
}
