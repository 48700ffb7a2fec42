/*
 * Resolves the current locale from an override or from the environment. Each locale object reads
 * its week rules from an ICU Gregorian calendar once and answers them from then on.
 */
#include "foundation/NSLocale.h"

#include <cstdlib>

#include "foundation/ICUDate.h"

namespace {

std::mutex gLocaleMutex;
std::shared_ptr<NSLocale> gCurrent;

std::string environmentIdentifier() {
  // The variables are checked in order LC_ALL, LC_TIME, LANG, and the first non-empty one wins.
  // For example "de_DE.UTF-8" gives "de_DE", while empty, "C" or "POSIX" give en_US_POSIX.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string text = value;
    const auto cut = text.find_first_of(".@");
    if (cut != std::string::npos) text.resize(cut);
    if (text.empty() || text == "C" || text == "POSIX") return "en_US_POSIX";
    return text;
  }
  return "en_US_POSIX";
}

}  // namespace

NSLocale::NSLocale(std::string identifier) : identifier_(std::move(identifier)) {}

std::shared_ptr<NSLocale> NSLocale::localeWithLocaleIdentifier(const std::string& identifier) {
  return std::make_shared<NSLocale>(identifier);
}

std::shared_ptr<NSLocale> NSLocale::currentLocale() {
  std::lock_guard lock(gLocaleMutex);
  // Without an override, each call makes a new locale from the environment as it is then, so later
  // changes to the variables show.
  if (gCurrent) return gCurrent;
  return std::make_shared<NSLocale>(environmentIdentifier());
}

void NSLocale::setCurrentLocale(std::shared_ptr<NSLocale> locale) {
  std::lock_guard lock(gLocaleMutex);
  gCurrent = std::move(locale);
}

void NSLocale::readWeekRules() const {
  // call_once makes the ICU lookup run at most once per locale, even when callers race, and later
  // calls only read the stored values.
  std::call_once(weekRulesRead_, [this] {
    auto calendar = ICUDate::gregorian(ICUDate::locale(*this), ICUDate::wallClock());
    UErrorCode status = U_ZERO_ERROR;
    const int first = calendar->getFirstDayOfWeek(status);
    // If ICU fails, the first weekday is left as it was.
    if (U_SUCCESS(status)) firstWeekday_ = first;
    minimumDays_ = calendar->getMinimalDaysInFirstWeek();
  });
}

int NSLocale::firstWeekday() const {
  readWeekRules();
  return firstWeekday_;
}

int NSLocale::minimumDaysInFirstWeek() const {
  readWeekRules();
  return minimumDays_;
}
