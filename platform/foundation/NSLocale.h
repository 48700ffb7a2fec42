#pragma once

#include <array>
#include <memory>
#include <string>

#include "foundation/NSObject.h"

// A locale as far as date formatting needs one: names of months, weekdays,
// day halves and eras, the first day of the week and the standard date and
// time patterns. Chinese ("zh...") and English (everything else) are known.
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
  bool isChinese() const { return chinese_; }

  // Index 0 = January / Sunday.
  const std::array<std::string, 12>& monthNames() const;
  const std::array<std::string, 12>& shortMonthNames() const;
  const std::array<std::string, 7>& weekdayNames() const;
  const std::array<std::string, 7>& shortWeekdayNames() const;
  const std::string& amSymbol() const;
  const std::string& pmSymbol() const;
  const std::string& eraSymbol(bool anno) const;
  // 1 = Sunday. Both known locales start weeks on Sunday; a week belongs to
  // a year when it holds at least one of its days.
  int firstWeekday() const { return 1; }
  int minimumDaysInFirstWeek() const { return 1; }

  // Patterns of the platform's formatter styles (1 short, 2 medium, 3 long,
  // 4 full) and the text that joins a date to a time.
  std::string datePattern(int style) const;
  std::string timePattern(int style) const;
  std::string dateTimeJoiner() const;

  std::string description() const override { return identifier_; }

 private:
  std::string identifier_;
  bool chinese_;
};
