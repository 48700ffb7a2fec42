#include "foundation/NSTimeZone.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "foundation/Sandbox.h"

namespace {

constexpr const char* kZoneInfoDir = "/usr/share/zoneinfo";

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t yearOfDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned monthLength(std::int64_t y, unsigned m) {
  static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string gmtName(long seconds) {
  const char sign = seconds < 0 ? '-' : '+';
  const long a = std::labs(seconds);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "GMT%c%02ld%02ld", sign, a / 3600, (a / 60) % 60);
  return buffer;
}

}  // namespace

// ---------------------------------------------------------------- POSIX rules

struct NSTimeZone::Rule {
  struct When {
    char kind = 'M';  // 'M' month/week/day, 'J' Julian day 1-365 without Feb 29, 'n' zero-based day
    int month = 0, week = 0, day = 0;
    long time = 7200;  // seconds after local midnight
  };
  Type standard;
  Type daylight;
  bool hasDST = false;
  When start, end;

  std::int64_t dayOf(const When& w, std::int64_t year) const {
    if (w.kind == 'J') {
      std::int64_t index = w.day - 1;
      if (isLeap(year) && w.day >= 60) ++index;
      return daysFromCivil(year, 1, 1) + index;
    }
    if (w.kind == 'n') return daysFromCivil(year, 1, 1) + w.day;
    const std::int64_t first = daysFromCivil(year, static_cast<unsigned>(w.month), 1);
    const int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);  // 0 = Sunday
    int dayOfMonth = 1 + (w.day - firstWeekday + 7) % 7 + 7 * (w.week - 1);
    while (dayOfMonth > static_cast<int>(monthLength(year, static_cast<unsigned>(w.month)))) dayOfMonth -= 7;
    return first + dayOfMonth - 1;
  }

  const Type& typeAt(std::int64_t t) const {
    if (!hasDST) return standard;
    const std::int64_t year = yearOfDays(floorDiv(t + standard.offset, 86400));
    const std::int64_t s = dayOf(start, year) * 86400 + start.time - standard.offset;
    const std::int64_t e = dayOf(end, year) * 86400 + end.time - daylight.offset;
    const bool dst = s < e ? (t >= s && t < e) : !(t >= e && t < s);
    return dst ? daylight : standard;
  }
};

namespace {

class RuleParser {
 public:
  explicit RuleParser(const std::string& text) : s_(text) {}

  std::shared_ptr<NSTimeZone::Rule> parse() {
    auto rule = std::make_shared<NSTimeZone::Rule>();
    if (!name(rule->standard.abbreviation)) return nullptr;
    auto offset = hms(true);
    if (!offset) return nullptr;
    rule->standard.offset = -*offset;
    if (i_ == s_.size()) return rule;
    if (!name(rule->daylight.abbreviation)) return nullptr;
    rule->hasDST = true;
    rule->daylight.isDST = true;
    rule->daylight.offset = rule->standard.offset + 3600;
    if (i_ < s_.size() && s_[i_] != ',') {
      auto dstOffset = hms(true);
      if (!dstOffset) return nullptr;
      rule->daylight.offset = -*dstOffset;
    }
    if (i_ == s_.size()) {
      // No rule given: the customary one of the tz database.
      rule->start = {'M', 3, 2, 0, 7200};
      rule->end = {'M', 11, 1, 0, 7200};
      return rule;
    }
    if (s_[i_++] != ',' || !when(rule->start) || i_ >= s_.size() || s_[i_++] != ',' || !when(rule->end)) {
      return nullptr;
    }
    return i_ == s_.size() ? rule : nullptr;
  }

 private:
  bool name(std::string& out) {
    if (i_ < s_.size() && s_[i_] == '<') {
      const auto close = s_.find('>', i_);
      if (close == std::string::npos) return false;
      out = s_.substr(i_ + 1, close - i_ - 1);
      i_ = close + 1;
      return out.size() >= 1;
    }
    const std::size_t begin = i_;
    while (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_]))) ++i_;
    out = s_.substr(begin, i_ - begin);
    return out.size() >= 3;
  }

  std::optional<long> number(int maxDigits) {
    const std::size_t begin = i_;
    long value = 0;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) && i_ - begin < static_cast<std::size_t>(maxDigits)) {
      value = value * 10 + (s_[i_++] - '0');
    }
    if (i_ == begin) return std::nullopt;
    return value;
  }

  // [+-]h[h[h]][:mm[:ss]] in seconds.
  std::optional<long> hms(bool signAllowed) {
    long sign = 1;
    if (signAllowed && i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) sign = s_[i_++] == '-' ? -1 : 1;
    auto h = number(3);
    if (!h || *h > 167) return std::nullopt;
    long total = *h * 3600;
    for (long unit : {60L, 1L}) {
      if (i_ < s_.size() && s_[i_] == ':') {
        ++i_;
        auto part = number(2);
        if (!part || *part > 59) return std::nullopt;
        total += *part * unit;
      } else {
        break;
      }
    }
    return sign * total;
  }

  bool when(NSTimeZone::Rule::When& w) {
    if (i_ >= s_.size()) return false;
    if (s_[i_] == 'M') {
      ++i_;
      w.kind = 'M';
      auto m = number(2);
      if (!m || *m < 1 || *m > 12 || i_ >= s_.size() || s_[i_++] != '.') return false;
      auto week = number(1);
      if (!week || *week < 1 || *week > 5 || i_ >= s_.size() || s_[i_++] != '.') return false;
      auto day = number(1);
      if (!day || *day > 6) return false;
      w.month = static_cast<int>(*m);
      w.week = static_cast<int>(*week);
      w.day = static_cast<int>(*day);
    } else if (s_[i_] == 'J') {
      ++i_;
      w.kind = 'J';
      auto d = number(3);
      if (!d || *d < 1 || *d > 365) return false;
      w.day = static_cast<int>(*d);
    } else {
      w.kind = 'n';
      auto d = number(3);
      if (!d || *d > 365) return false;
      w.day = static_cast<int>(*d);
    }
    w.time = 7200;
    if (i_ < s_.size() && s_[i_] == '/') {
      ++i_;
      auto t = hms(true);
      if (!t) return false;
      w.time = *t;
    }
    return true;
  }

  const std::string& s_;
  std::size_t i_ = 0;
};

// ---------------------------------------------------------------- TZif files

class TZifReader {
 public:
  explicit TZifReader(const std::string& bytes) : b_(bytes) {}

  std::shared_ptr<NSTimeZone> read(const std::string& name) {
    if (b_.size() < 44 || b_.compare(0, 4, "TZif") != 0) return nullptr;
    const char version = b_[4];
    Counts c;
    if (!counts(0, c)) return nullptr;
    std::size_t pos = 44;
    int timeSize = 4;
    if (version >= '2') {
      pos += c.timecnt * 4 + c.timecnt + c.typecnt * 6 + c.charcnt + c.leapcnt * 8 + c.isstdcnt + c.isutcnt;
      if (pos + 44 > b_.size() || b_.compare(pos, 4, "TZif") != 0) return nullptr;
      if (!counts(pos, c)) return nullptr;
      pos += 44;
      timeSize = 8;
    }
    const std::size_t need = c.timecnt * timeSize + c.timecnt + c.typecnt * 6 + c.charcnt;
    if (c.typecnt == 0 || pos + need > b_.size()) return nullptr;

    std::vector<std::int64_t> transitions(c.timecnt);
    for (auto& t : transitions) {
      t = timeSize == 8 ? static_cast<std::int64_t>(be(pos, 8)) : static_cast<std::int32_t>(be(pos, 4));
      pos += timeSize;
    }
    std::vector<int> indices(c.timecnt);
    for (auto& index : indices) {
      index = static_cast<unsigned char>(b_[pos++]);
      if (index >= static_cast<int>(c.typecnt)) return nullptr;
    }
    std::vector<NSTimeZone::Type> types(c.typecnt);
    std::vector<unsigned> designations(c.typecnt);
    for (std::size_t k = 0; k < c.typecnt; ++k) {
      types[k].offset = static_cast<std::int32_t>(be(pos, 4));
      types[k].isDST = b_[pos + 4] != 0;
      designations[k] = static_cast<unsigned char>(b_[pos + 5]);
      pos += 6;
    }
    const std::string chars = b_.substr(pos, c.charcnt);
    pos += c.charcnt;
    for (std::size_t k = 0; k < c.typecnt; ++k) {
      if (designations[k] < chars.size()) types[k].abbreviation = std::string(chars.c_str() + designations[k]);
    }

    std::shared_ptr<NSTimeZone::Rule> rule;
    if (version >= '2') {
      pos += c.leapcnt * 12 + c.isstdcnt + c.isutcnt;
      if (pos < b_.size() && b_[pos] == '\n') {
        const auto end = b_.find('\n', pos + 1);
        if (end != std::string::npos && end > pos + 1) rule = RuleParser(b_.substr(pos + 1, end - pos - 1)).parse();
      }
    }
    return std::make_shared<NSTimeZone>(name, std::move(transitions), std::move(indices), std::move(types),
                                        std::move(rule));
  }

 private:
  struct Counts {
    std::size_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
  };
  std::uint64_t be(std::size_t pos, int n) const {
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(b_[pos + k]);
    return v;
  }
  bool counts(std::size_t header, Counts& c) const {
    if (header + 44 > b_.size()) return false;
    std::size_t* fields[] = {&c.isutcnt, &c.isstdcnt, &c.leapcnt, &c.timecnt, &c.typecnt, &c.charcnt};
    for (int k = 0; k < 6; ++k) {
      *fields[k] = static_cast<std::size_t>(be(header + 20 + 4 * k, 4));
      if (*fields[k] > 1000000) return false;
    }
    return true;
  }

  const std::string& b_;
};

bool isSafeZoneName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char ch) {
    return std::isalnum(ch) || ch == '/' || ch == '_' || ch == '-' || ch == '+';
  });
}

std::shared_ptr<NSTimeZone> readZoneFile(const std::string& path, const std::string& name) {
  std::string bytes;
  if (!FileUtil::readFile(path, bytes)) return nullptr;
  return TZifReader(bytes).read(name);
}

std::shared_ptr<NSTimeZone> fixedZone(const std::string& name, long offset, const std::string& abbreviation) {
  NSTimeZone::Type type;
  type.offset = offset;
  type.abbreviation = abbreviation;
  return std::make_shared<NSTimeZone>(name, std::vector<std::int64_t>{}, std::vector<int>{},
                                      std::vector<NSTimeZone::Type>{type}, nullptr);
}

std::shared_ptr<NSTimeZone> deviceZone() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string value = tz[0] == ':' ? tz + 1 : tz;
    if (!value.empty() && value.front() == '/') {
      if (auto zone = readZoneFile(value, value)) return zone;
    } else if (isSafeZoneName(value)) {
      if (auto zone = readZoneFile(std::string(kZoneInfoDir) + "/" + value, value)) return zone;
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
  if (auto zone = readZoneFile("/etc/localtime", name)) return zone;
  return NSTimeZone::timeZoneWithName("UTC");
}

std::mutex gTimeZoneMutex;
std::shared_ptr<NSTimeZone> gDevice;         // read once
std::shared_ptr<NSTimeZone> gSystemOverride;  // tests
std::shared_ptr<NSTimeZone> gDefault;

}  // namespace

// ---------------------------------------------------------------- NSTimeZone

NSTimeZone::NSTimeZone(std::string name, std::vector<std::int64_t> transitions, std::vector<int> transitionTypes,
                       std::vector<Type> types, std::shared_ptr<const Rule> rule)
    : name_(std::move(name)),
      transitions_(std::move(transitions)),
      transitionTypes_(std::move(transitionTypes)),
      types_(std::move(types)),
      rule_(std::move(rule)) {
  if (types_.empty()) types_.push_back(Type{0, false, "GMT"});
}

NSTimeZone::~NSTimeZone() = default;

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithName(const std::string& name) {
  if (isSafeZoneName(name)) {
    if (auto zone = readZoneFile(std::string(kZoneInfoDir) + "/" + name, name)) return zone;
  }
  if (name == "UTC" || name == "GMT") return fixedZone(name, 0, name);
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
  return fixedZone(gmtName(seconds), seconds, abbreviation);
}

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithPOSIXRule(const std::string& rule) {
  auto parsed = RuleParser(rule).parse();
  if (!parsed) return nullptr;
  return std::make_shared<NSTimeZone>(rule, std::vector<std::int64_t>{}, std::vector<int>{},
                                      std::vector<Type>{parsed->standard}, std::move(parsed));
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

const NSTimeZone::Type& NSTimeZone::typeAt(std::int64_t t, Type& scratch) const {
  if (rule_ && (transitions_.empty() || t >= transitions_.back())) {
    scratch = rule_->typeAt(t);
    return scratch;
  }
  if (transitions_.empty() || t < transitions_.front()) return types_.front();
  const auto it = std::upper_bound(transitions_.begin(), transitions_.end(), t);
  return types_[static_cast<std::size_t>(transitionTypes_[static_cast<std::size_t>(it - transitions_.begin() - 1)])];
}

static std::int64_t wholeSeconds(double unixSeconds) {
  if (!(unixSeconds > -1e17 && unixSeconds < 1e17)) return 0;
  return static_cast<std::int64_t>(std::floor(unixSeconds));
}

long NSTimeZone::secondsFromGMTForDate(double unixSeconds) const {
  Type scratch;
  return typeAt(wholeSeconds(unixSeconds), scratch).offset;
}

std::string NSTimeZone::abbreviationForDate(double unixSeconds) const {
  Type scratch;
  return typeAt(wholeSeconds(unixSeconds), scratch).abbreviation;
}

bool NSTimeZone::isDaylightSavingTimeForDate(double unixSeconds) const {
  Type scratch;
  return typeAt(wholeSeconds(unixSeconds), scratch).isDST;
}

double NSTimeZone::unixSecondsForLocalSeconds(double local) const {
  const long a = secondsFromGMTForDate(local - secondsFromGMTForDate(local));
  const long b = secondsFromGMTForDate(local - a);
  const bool aFits = secondsFromGMTForDate(local - a) == a;
  const bool bFits = secondsFromGMTForDate(local - b) == b;
  if (aFits && bFits) return local - std::max(a, b);  // a repeated hour: its first occurrence
  if (aFits) return local - a;
  if (bFits) return local - b;
  // A skipped hour: read with the offset in force before the change.
  return local - secondsFromGMTForDate(local - std::max(a, b));
}

std::string NSTimeZone::description() const {
  return name_ + " (" + abbreviationForDate(0) + ") offset " + std::to_string(secondsFromGMTForDate(0));
}
