#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "foundation/NSObject.h"

// A locale, by its identifier ("zh_CN", "en_US_POSIX"): ICU's data for it
// names the months, weekdays and zones and gives the date and time styles
// and the week rules.
class NSLocale : public NSObject {
 public:
  explicit NSLocale(std::string identifier);

  static std::shared_ptr<NSLocale> localeWithLocaleIdentifier(const std::string& identifier);
  // The device's locale: from LC_ALL, LC_TIME or LANG ("zh_CN.UTF-8" gives
  // "zh_CN"; unset, "C" or "POSIX" give "en_US_POSIX"), unless replaced.
  static std::shared_ptr<NSLocale> currentLocale();
  // Replaces the device's locale (tests); null goes back to the environment.
  static void setCurrentLocale(std::shared_ptr<NSLocale> locale);

  const std::string& localeIdentifier() const { return identifier_; }

  // The locale's week: its first day (1 = Sunday) and how many of a year's
  // days its first week holds at least.
  int firstWeekday() const;
  int minimumDaysInFirstWeek() const;

  std::string description() const override { return identifier_; }

 private:
  void readWeekRules() const;

  std::string identifier_;
  mutable std::once_flag weekRulesRead_;
  mutable int firstWeekday_ = 1;
  mutable int minimumDays_ = 1;
};
