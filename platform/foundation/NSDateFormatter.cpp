#include "foundation/NSDateFormatter.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/NSCalendar.h"
#include "foundation/NSLocale.h"
#include "foundation/NSTimeZone.h"
#include "foundation/StringText.h"
#include "foundation/UTF8.h"

namespace {

struct Token {
  char letter = 0;  // 0 for literal text
  int count = 0;
  std::string text;
};

bool isPatternLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<Token> tokenize(const std::string& pattern) {
  std::vector<Token> tokens;
  auto literal = [&](const std::string& text) {
    if (text.empty()) return;
    if (!tokens.empty() && tokens.back().letter == 0) {
      tokens.back().text += text;
    } else {
      tokens.push_back({0, 0, text});
    }
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        literal("'");
        i += 2;
        continue;
      }
      std::string text;
      ++i;
      while (i < pattern.size()) {
        if (pattern[i] == '\'') {
          if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
            text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += pattern[i++];
      }
      literal(text);
    } else if (isPatternLetter(c)) {
      int count = 0;
      while (i < pattern.size() && pattern[i] == c) {
        ++count;
        ++i;
      }
      tokens.push_back({c, count, {}});
    } else {
      literal(std::string(1, c));
      ++i;
    }
  }
  return tokens;
}

const std::string kKnownLetters = "GyYuQqMLwWdDFEecahHKkmsSAzZOvVXx";

bool isKnown(char letter) { return letter != 0 && kKnownLetters.find(letter) != std::string::npos; }

bool isNumeric(const Token& t) {
  switch (t.letter) {
    case 'y':
    case 'Y':
    case 'u':
    case 'd':
    case 'D':
    case 'F':
    case 'w':
    case 'W':
    case 'h':
    case 'H':
    case 'K':
    case 'k':
    case 'm':
    case 's':
    case 'S':
    case 'A':
      return true;
    case 'M':
    case 'L':
    case 'Q':
    case 'q':
    case 'e':
    case 'c':
      return t.count <= 2;
    default:
      return false;
  }
}

std::string padded(long long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

std::string shortGMT(long offset) {
  if (offset == 0) return "GMT";
  const long a = std::labs(offset);
  std::string text = std::string("GMT") + (offset < 0 ? "-" : "+") + std::to_string(a / 3600);
  if ((a / 60) % 60) text += ":" + padded((a / 60) % 60, 2);
  return text;
}

std::string longGMT(long offset) {
  if (offset == 0) return "GMT";
  const long a = std::labs(offset);
  return std::string("GMT") + (offset < 0 ? "-" : "+") + padded(a / 3600, 2) + ":" + padded((a / 60) % 60, 2);
}

std::string isoOffset(long offset, bool colon, bool minutesOptional, bool zulu) {
  if (offset == 0 && zulu) return "Z";
  const long a = std::labs(offset);
  std::string text = std::string(offset < 0 ? "-" : "+") + padded(a / 3600, 2);
  if (minutesOptional && (a / 60) % 60 == 0) return text;
  return text + (colon ? ":" : "") + padded((a / 60) % 60, 2);
}

std::string firstCharacter(const std::string& text) { return std::string(UTF8::first(text)); }
std::string lastCharacter(const std::string& text) { return std::string(UTF8::last(text)); }

std::string quarterName(const NSLocale& locale, int quarter, int count) {
  static const char* enLong[] = {"1st quarter", "2nd quarter", "3rd quarter", "4th quarter"};
  static const char* zhLong[] = {"第一季度", "第二季度", "第三季度", "第四季度"};
  if (count == 3) return locale.isChinese() ? std::to_string(quarter) + "季度" : "Q" + std::to_string(quarter);
  if (count == 4) return locale.isChinese() ? zhLong[quarter - 1] : enLong[quarter - 1];
  return std::to_string(quarter);
}

std::string weekdayName(const NSLocale& locale, int weekday, int count) {
  const int index = weekday - 1;
  if (count == 4) return locale.weekdayNames()[index];
  if (count == 5) {
    return locale.isChinese() ? lastCharacter(locale.shortWeekdayNames()[index])
                              : firstCharacter(locale.weekdayNames()[index]);
  }
  if (count == 6 && !locale.isChinese()) return locale.weekdayNames()[index].substr(0, 2);
  return locale.shortWeekdayNames()[index];
}

std::string monthName(const NSLocale& locale, int month, int count) {
  const int index = month - 1;
  if (count == 4) return locale.monthNames()[index];
  if (count == 5) return locale.isChinese() ? std::to_string(month) : firstCharacter(locale.monthNames()[index]);
  return locale.shortMonthNames()[index];
}

// ---------------------------------------------------------------- parsing

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  bool done() const { return i_ == s_.size(); }

  bool literal(const std::string& text) {
    if (s_.substr(i_, text.size()) != text) return false;
    i_ += text.size();
    return true;
  }

  // Digits: exactly `width` when width > 0, else 1 to maxDigits.
  std::optional<long long> digits(int width, int maxDigits, int* read = nullptr) {
    const std::size_t begin = i_;
    const std::size_t limit = width > 0 ? static_cast<std::size_t>(width) : static_cast<std::size_t>(maxDigits);
    long long value = 0;
    while (i_ < s_.size() && i_ - begin < limit && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      value = value * 10 + (s_[i_++] - '0');
    }
    const std::size_t n = i_ - begin;
    if (n == 0 || (width > 0 && n != static_cast<std::size_t>(width))) {
      i_ = begin;
      return std::nullopt;
    }
    if (read) *read = static_cast<int>(n);
    return value;
  }

  // Index of the longest name that the text continues with.
  template <class Names>
  std::optional<int> oneOf(const Names& names) {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::string& name = names[k];
      if (name.empty() || name.size() <= bestLength || s_.size() - i_ < name.size()) continue;
      if (StringText::equalsNoCase(std::string_view(s_).substr(i_, name.size()), name)) {
        best = static_cast<int>(k);
        bestLength = name.size();
      }
    }
    if (best < 0) return std::nullopt;
    i_ += bestLength;
    return best;
  }

  // "GMT", "UTC", "GMT+8", "GMT+08:00", "Z", "+0800", "+08:00", "+08".
  std::optional<long> zone() {
    const std::size_t begin = i_;
    bool gmt = false;
    if (literal("GMT") || literal("UTC")) gmt = true;
    if (!gmt && literal("Z")) return 0;
    if (i_ >= s_.size() || (s_[i_] != '+' && s_[i_] != '-')) {
      if (gmt) return 0;
      i_ = begin;
      return std::nullopt;
    }
    const long sign = s_[i_++] == '-' ? -1 : 1;
    int read = 0;
    auto hours = digits(0, 4, &read);
    if (!hours) {
      i_ = begin;
      return std::nullopt;
    }
    long h = static_cast<long>(*hours), m = 0;
    if (read > 2) {  // hhmm
      m = h % 100;
      h /= 100;
    } else if (i_ < s_.size() && s_[i_] == ':') {
      ++i_;
      auto minutes = digits(2, 2);
      if (!minutes) {
        i_ = begin;
        return std::nullopt;
      }
      m = static_cast<long>(*minutes);
    }
    if (h > 18 || m > 59) {
      i_ = begin;
      return std::nullopt;
    }
    return sign * (h * 3600 + m * 60);
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- NSDateFormatter

NSDateFormatter::NSDateFormatter() : zone_(NSTimeZone::defaultTimeZone()), locale_(NSLocale::currentLocale()) {}

void NSDateFormatter::setDateFormat(std::string format) {
  format_ = std::move(format);
  dateStyle_ = timeStyle_ = NSDateFormatterNoStyle;
}

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
  dateStyle_ = style;
  applyStyles();
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
  timeStyle_ = style;
  applyStyles();
}

void NSDateFormatter::applyStyles() {
  const std::string date = locale_->datePattern(dateStyle_);
  const std::string time = locale_->timePattern(timeStyle_);
  format_ = date.empty() ? time : time.empty() ? date : date + locale_->dateTimeJoiner() + time;
}

void NSDateFormatter::setTimeZone(std::shared_ptr<NSTimeZone> zone) {
  zone_ = zone ? std::move(zone) : NSTimeZone::defaultTimeZone();
}

void NSDateFormatter::setLocale(std::shared_ptr<NSLocale> locale) {
  locale_ = locale ? std::move(locale) : NSLocale::currentLocale();
  if (dateStyle_ != NSDateFormatterNoStyle || timeStyle_ != NSDateFormatterNoStyle) applyStyles();
}

std::string NSDateFormatter::format(const NSDate& date, const std::string& pattern, std::shared_ptr<NSTimeZone> zone) {
  NSDateFormatter formatter;
  formatter.setDateFormat(pattern);
  formatter.setTimeZone(std::move(zone));
  return formatter.stringFromDate(date);
}

std::string NSDateFormatter::stringFromDate(const NSDate& date) const {
  const NSLocale& locale = *locale_;
  const double t = date.timeIntervalSince1970();
  const auto f = Gregorian::fieldsOf(t, *zone_);
  const int firstWeekday = locale.firstWeekday();
  const int minimumDays = locale.minimumDaysInFirstWeek();
  const long long eraYear = f.year > 0 ? f.year : 1 - f.year;

  std::string out;
  for (const Token& token : tokenize(format_)) {
    const int n = token.count;
    switch (token.letter) {
      case 0:
        out += token.text;
        break;
      case 'G':
        out += n == 5 ? firstCharacter(locale.eraSymbol(f.year > 0)) : locale.eraSymbol(f.year > 0);
        break;
      case 'y':
        out += n == 2 ? padded(eraYear % 100, 2) : padded(eraYear, n);
        break;
      case 'u':
        out += padded(f.year, n);
        break;
      case 'Y': {
        long week, yearForWeek;
        Gregorian::weekOfYear(f.days, firstWeekday, minimumDays, week, yearForWeek);
        out += n == 2 ? padded(yearForWeek % 100, 2) : padded(yearForWeek, n);
        break;
      }
      case 'Q':
      case 'q':
        out += n <= 2 ? padded((f.month - 1) / 3 + 1, n) : quarterName(locale, (f.month - 1) / 3 + 1, n);
        break;
      case 'M':
      case 'L':
        out += n <= 2 ? padded(f.month, n) : monthName(locale, f.month, n);
        break;
      case 'w': {
        long week, yearForWeek;
        Gregorian::weekOfYear(f.days, firstWeekday, minimumDays, week, yearForWeek);
        out += padded(week, n);
        break;
      }
      case 'W':
        out += padded(Gregorian::weekOfMonth(f.days, firstWeekday, minimumDays), n);
        break;
      case 'd':
        out += padded(f.day, n);
        break;
      case 'D':
        out += padded(f.dayOfYear, n);
        break;
      case 'F':
        out += padded((f.day - 1) / 7 + 1, n);
        break;
      case 'E':
        out += weekdayName(locale, f.weekday, n);
        break;
      case 'e':
      case 'c':
        out += n <= 2 ? padded((f.weekday - firstWeekday + 7) % 7 + 1, n) : weekdayName(locale, f.weekday, n);
        break;
      case 'a':
        out += f.hour < 12 ? locale.amSymbol() : locale.pmSymbol();
        break;
      case 'h':
        out += padded(f.hour % 12 == 0 ? 12 : f.hour % 12, n);
        break;
      case 'H':
        out += padded(f.hour, n);
        break;
      case 'K':
        out += padded(f.hour % 12, n);
        break;
      case 'k':
        out += padded(f.hour == 0 ? 24 : f.hour, n);
        break;
      case 'm':
        out += padded(f.minute, n);
        break;
      case 's':
        out += padded(f.second, n);
        break;
      case 'S': {
        const int width = std::min(n, 9);
        const double scaled = std::floor(f.fraction * std::pow(10.0, width) + 1e-6);
        out += padded(static_cast<long long>(scaled), width);
        break;
      }
      case 'A':
        out +=
            padded(((f.hour * 60LL + f.minute) * 60 + f.second) * 1000 + static_cast<long long>(f.fraction * 1000), n);
        break;
      case 'z':
      case 'v':
        out += n == 4 ? longGMT(f.offset) : shortGMT(f.offset);
        break;
      case 'O':
        out += n == 4 ? longGMT(f.offset) : shortGMT(f.offset);
        break;
      case 'V':
        out += n == 2 ? zone_->name() : shortGMT(f.offset);
        break;
      case 'Z':
        out += n <= 3   ? isoOffset(f.offset, false, false, false)
               : n == 4 ? longGMT(f.offset)
                        : isoOffset(f.offset, true, false, true);
        break;
      case 'X':
      case 'x': {
        const bool zulu = token.letter == 'X';
        if (n == 1)
          out += isoOffset(f.offset, false, true, zulu);
        else if (n == 2 || n == 4)
          out += isoOffset(f.offset, false, false, zulu);
        else
          out += isoOffset(f.offset, true, false, zulu);
        break;
      }
      default:
        out += std::string(static_cast<std::size_t>(n), token.letter);
        break;
    }
  }
  return out;
}

std::optional<NSDate> NSDateFormatter::dateFromString(std::string_view text) const {
  const NSLocale& locale = *locale_;
  const auto tokens = tokenize(format_);
  Parser p(text);

  std::optional<long long> year, month, day, dayOfYear, minute, second;
  std::optional<long long> hour24, hour12, hour11, hour1to24;
  std::optional<bool> pm;
  std::optional<long> offset;
  double fraction = 0;
  bool twoDigitYear = false;
  bool bc = false;

  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& token = tokens[k];
    if (token.letter == 0) {
      if (!p.literal(token.text)) return std::nullopt;
      continue;
    }
    if (!isKnown(token.letter)) {
      if (!p.literal(std::string(static_cast<std::size_t>(token.count), token.letter))) return std::nullopt;
      continue;
    }
    const bool abutting = k + 1 < tokens.size() && isNumeric(tokens[k + 1]);
    if (isNumeric(token)) {
      const int width = abutting ? token.count : 0;
      int read = 0;
      auto value = p.digits(width, token.letter == 'S' ? 9 : 10, &read);
      if (!value) return std::nullopt;
      switch (token.letter) {
        case 'y':
        case 'Y':
        case 'u':
          year = *value;
          twoDigitYear = token.count == 2 && read == 2;
          break;
        case 'M':
        case 'L':
          month = *value;
          break;
        case 'd':
          day = *value;
          break;
        case 'D':
          dayOfYear = *value;
          break;
        case 'H':
          hour24 = *value;
          break;
        case 'h':
          hour12 = *value;
          break;
        case 'K':
          hour11 = *value;
          break;
        case 'k':
          hour1to24 = *value;
          break;
        case 'm':
          minute = *value;
          break;
        case 's':
          second = *value;
          break;
        case 'S':
          fraction = static_cast<double>(*value) / std::pow(10.0, read);
          break;
        default:
          break;  // weeks, quarters, ordinals, weekday numbers: read and not used
      }
      continue;
    }
    switch (token.letter) {
      case 'M':
      case 'L': {
        auto index = p.oneOf(locale.monthNames());
        if (!index) index = p.oneOf(locale.shortMonthNames());
        if (!index) return std::nullopt;
        month = *index + 1;
        break;
      }
      case 'E':
      case 'e':
      case 'c': {
        auto index = p.oneOf(locale.weekdayNames());
        if (!index) index = p.oneOf(locale.shortWeekdayNames());
        if (!index) return std::nullopt;
        break;  // the weekday does not choose the date
      }
      case 'a': {
        const std::vector<std::string> halves = {locale.amSymbol(), locale.pmSymbol()};
        auto index = p.oneOf(halves);
        if (!index) return std::nullopt;
        pm = *index == 1;
        break;
      }
      case 'G': {
        const std::vector<std::string> eras = {locale.eraSymbol(false), locale.eraSymbol(true)};
        auto index = p.oneOf(eras);
        if (!index) return std::nullopt;
        bc = *index == 0;
        break;
      }
      case 'Q':
      case 'q': {
        const std::vector<std::string> names = {
            quarterName(locale, 1, token.count), quarterName(locale, 2, token.count),
            quarterName(locale, 3, token.count), quarterName(locale, 4, token.count)};
        if (!p.oneOf(names)) return std::nullopt;
        break;
      }
      case 'z':
      case 'Z':
      case 'O':
      case 'v':
      case 'V':
      case 'X':
      case 'x': {
        auto parsed = p.zone();
        if (!parsed) return std::nullopt;
        offset = *parsed;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  if (!p.done()) return std::nullopt;

  // Assemble and check the fields.
  long long y = year.value_or(1970);
  if (twoDigitYear) {
    const long long base = Gregorian::fieldsOf(NSDate::now(), *zone_).year - 80;
    y = (base / 100) * 100 + y;
    if (y < base) y += 100;
  }
  if (bc) y = 1 - y;
  long long mo = month.value_or(1), d = day.value_or(1);
  if (dayOfYear && !month && !day) {
    const long long length = Gregorian::isLeapYear(y) ? 366 : 365;
    if (*dayOfYear < 1 || *dayOfYear > length) return std::nullopt;
    mo = 1;
    d = *dayOfYear;
  } else {
    if (mo < 1 || mo > 12) return std::nullopt;
    if (d < 1 || d > Gregorian::daysInMonth(y, static_cast<int>(mo))) return std::nullopt;
  }
  long long h = 0;
  if (hour24) {
    if (*hour24 > 23) return std::nullopt;
    h = *hour24;
  } else if (hour12) {
    if (*hour12 < 1 || *hour12 > 12) return std::nullopt;
    h = *hour12 % 12 + (pm.value_or(false) ? 12 : 0);
  } else if (hour11) {
    if (*hour11 > 11) return std::nullopt;
    h = *hour11 + (pm.value_or(false) ? 12 : 0);
  } else if (hour1to24) {
    if (*hour1to24 < 1 || *hour1to24 > 24) return std::nullopt;
    h = *hour1to24 % 24;
  } else if (pm.value_or(false)) {
    h = 12;
  }
  const long long mi = minute.value_or(0), s = second.value_or(0);
  if (mi > 59 || s > 59) return std::nullopt;

  const std::int64_t days = Gregorian::daysFromCivil(y, static_cast<int>(mo), static_cast<int>(d));
  const double local = static_cast<double>(days) * 86400.0 + static_cast<double>(h * 3600 + mi * 60 + s) + fraction;
  const double t = offset ? local - static_cast<double>(*offset) : zone_->unixSecondsForLocalSeconds(local);
  return NSDate::dateWithTimeIntervalSince1970(t);
}
