#include "foundation/NSDateFormatter.h"

#include <unicode/smpdtfmt.h>

#include <map>
#include <tuple>
#include <string_view>
#include <vector>

#include "foundation/ICUDate.h"
#include "foundation/NSLocale.h"
#include "foundation/NSTimeZone.h"
#include "foundation/ThreadStorageRoot.h"

namespace {

// The pattern letters this formatter knows; any other letter is text.
constexpr std::string_view kKnownLetters = "GyYuQqMLwWdDFEecahHKkmsSAzZOvVXx";

struct PatternField {
  char letter = 0;  // 0 for literal text
  int count = 0;
  std::string text;
};

bool isPatternLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The pattern's fields and its texts between them (quotes taken away).
std::vector<PatternField> patternFields(const std::string& pattern) {
  std::vector<PatternField> fields;
  auto literal = [&](std::string_view text) {
    if (fields.empty() || fields.back().letter != 0) fields.push_back({});
    fields.back().text += text;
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
      // Quoted text runs to the closing quote ('' inside is a quote), or to the end.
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
    } else if (isPatternLetter(c) && kKnownLetters.find(c) != std::string_view::npos) {
      const std::size_t start = i;
      while (i < pattern.size() && pattern[i] == c) ++i;
      fields.push_back({c, static_cast<int>(i - start), {}});
    } else {
      literal(std::string(1, c));  // an unknown letter is text too
      ++i;
    }
  }
  return fields;
}

bool isNumberField(const PatternField& f) {
  switch (f.letter) {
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
      return f.count <= 2;
    default:
      return false;
  }
}

// ICU's pattern for the formatter's: texts quoted, so that a letter ICU
// knows and this formatter does not stays text. For reading, a number field that
// abuts none takes one digit or more (ICU's strict reading would want the
// width of days, minutes and seconds: "2024-3-5" for yyyy-MM-dd).
std::string icuPattern(const std::string& pattern, bool reading) {
  const auto fields = patternFields(pattern);
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const PatternField& f = fields[k];
    if (f.letter == 0) {
      // Texts go to ICU quoted, so that no letter or sign in them is a field.
      out += '\'';
      for (char c : f.text) out += c == '\'' ? std::string("''") : std::string(1, c);
      out += '\'';
      continue;
    }
    int count = f.count;
    const bool abuts =
        (k > 0 && isNumberField(fields[k - 1])) || (k + 1 < fields.size() && isNumberField(fields[k + 1]));
    if (reading && !abuts && std::string_view("udDFwWmsA").find(f.letter) != std::string_view::npos) count = 1;
    out.append(static_cast<std::size_t>(count), f.letter);
  }
  return out;
}

icu::DateFormat::EStyle icuStyle(NSDateFormatterStyle style) {
  switch (style) {
    case NSDateFormatterShortStyle:
      return icu::DateFormat::kShort;
    case NSDateFormatterMediumStyle:
      return icu::DateFormat::kMedium;
    case NSDateFormatterLongStyle:
      return icu::DateFormat::kLong;
    case NSDateFormatterFullStyle:
      return icu::DateFormat::kFull;
    default:
      return icu::DateFormat::kNone;
  }
}

// ICU's formatter of the pattern (as ICU reads it) and locale, on the wall
// clock, for printing or for reading (strict). ICU takes milliseconds to
// make one or to copy one: each thread keeps one of each and sets its zone
// for each use.
struct ICUFormat {
  std::unique_ptr<icu::SimpleDateFormat> format;
  std::shared_ptr<NSTimeZone> zone;  // the zone it prints in
};

ICUFormat& icuFormat(const std::string& pattern, const NSLocale& locale, bool reading) {
  thread_local ThreadStorageRoot<std::map<std::tuple<std::string, std::string, bool>, ICUFormat>> made;
  ICUFormat& kept = (*made)[{pattern, locale.localeIdentifier(), reading}];
  if (!kept.format) {
    const icu::Locale icuLocale = ICUDate::locale(locale);
    UErrorCode status = U_ZERO_ERROR;
    auto format =
        std::make_unique<icu::SimpleDateFormat>(ICUDate::unicode(icuPattern(pattern, reading)), icuLocale, status);
    if (U_SUCCESS(status)) {
      format->adoptCalendar(ICUDate::gregorian(icuLocale, ICUDate::wallClock()).release());
      if (reading) format->setLenient(false);
      kept.format = std::move(format);
    }
  }
  return kept;
}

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
  format_.clear();
  if (dateStyle_ == NSDateFormatterNoStyle && timeStyle_ == NSDateFormatterNoStyle) return;
  std::unique_ptr<icu::DateFormat> styled(
      icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), ICUDate::locale(*locale_)));
  if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get())) {
    icu::UnicodeString pattern;
    format_ = ICUDate::utf8(simple->toPattern(pattern));
  }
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
  ICUFormat& printing = icuFormat(format_, *locale_, false);
  if (!printing.format) return "";
  if (printing.zone != zone_) {
    printing.format->adoptTimeZone(ICUDate::zone(zone_).release());
    printing.zone = zone_;
  }
  icu::UnicodeString text;
  UErrorCode status = U_ZERO_ERROR;
  icu::FieldPosition position;
  printing.format->format(ICUDate::millis(date.timeIntervalSince1970()), text, position, status);
  return U_SUCCESS(status) ? ICUDate::utf8(text) : "";
}

std::optional<NSDate> NSDateFormatter::dateFromString(std::string_view string) const {
  icu::SimpleDateFormat* reading = icuFormat(format_, *locale_, true).format.get();
  if (!reading) return std::nullopt;
  const icu::UnicodeString text = ICUDate::unicode(string);
  UErrorCode status = U_ZERO_ERROR;

  // Two-digit years: the century from 1 January, 80 years before this year.
  std::unique_ptr<icu::Calendar> calendar(reading->getCalendar()->clone());
  const double now = NSDate::now();
  calendar->setTime(ICUDate::millis(now + static_cast<double>(zone_->secondsFromGMTForDate(now))), status);
  const int32_t year = calendar->get(UCAL_EXTENDED_YEAR, status);
  calendar->clear();
  calendar->set(UCAL_EXTENDED_YEAR, year - 80);
  reading->set2DigitYearStart(calendar->getTime(status), status);
  if (U_FAILURE(status)) return std::nullopt;

  // The fields are read on the wall clock (a calendar in UTC): the zone of
  // the text, if it names one, or else the formatter's zone makes the moment.
  calendar->clear();
  icu::ParsePosition position(0);
  reading->parse(text, *calendar, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return std::nullopt;
  const UDate parsed = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  if (!ICUDate::isWallClock(calendar->getTimeZone())) {
    return NSDate::dateWithTimeIntervalSince1970(ICUDate::seconds(parsed));
  }
  return NSDate::dateWithTimeIntervalSince1970(zone_->unixSecondsForLocalSeconds(ICUDate::seconds(parsed)));
}
