#include "foundation/NSLocale.h"

#include <cstdlib>
#include <mutex>

namespace {

const std::array<std::string, 12> kEnMonths = {"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
const std::array<std::string, 12> kEnShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<std::string, 7> kEnWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
const std::array<std::string, 7> kEnShortWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

const std::array<std::string, 12> kZhMonths = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                               "七月", "八月", "九月", "十月", "十一月", "十二月"};
const std::array<std::string, 12> kZhShortMonths = {"1月", "2月", "3月", "4月",  "5月",  "6月",
                                                    "7月", "8月", "9月", "10月", "11月", "12月"};
const std::array<std::string, 7> kZhWeekdays = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const std::array<std::string, 7> kZhShortWeekdays = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

std::mutex gLocaleMutex;
std::shared_ptr<NSLocale> gCurrent;

std::string environmentIdentifier() {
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

NSLocale::NSLocale(std::string identifier)
    : identifier_(std::move(identifier)), chinese_(identifier_.rfind("zh", 0) == 0) {}

std::shared_ptr<NSLocale> NSLocale::localeWithLocaleIdentifier(const std::string& identifier) {
  return std::make_shared<NSLocale>(identifier);
}

std::shared_ptr<NSLocale> NSLocale::currentLocale() {
  std::lock_guard lock(gLocaleMutex);
  if (gCurrent) return gCurrent;
  return std::make_shared<NSLocale>(environmentIdentifier());
}

void NSLocale::setCurrentLocale(std::shared_ptr<NSLocale> locale) {
  std::lock_guard lock(gLocaleMutex);
  gCurrent = std::move(locale);
}

const std::array<std::string, 12>& NSLocale::monthNames() const { return chinese_ ? kZhMonths : kEnMonths; }
const std::array<std::string, 12>& NSLocale::shortMonthNames() const {
  return chinese_ ? kZhShortMonths : kEnShortMonths;
}
const std::array<std::string, 7>& NSLocale::weekdayNames() const { return chinese_ ? kZhWeekdays : kEnWeekdays; }
const std::array<std::string, 7>& NSLocale::shortWeekdayNames() const {
  return chinese_ ? kZhShortWeekdays : kEnShortWeekdays;
}

const std::string& NSLocale::amSymbol() const {
  static const std::string en = "AM", zh = "上午";
  return chinese_ ? zh : en;
}

const std::string& NSLocale::pmSymbol() const {
  static const std::string en = "PM", zh = "下午";
  return chinese_ ? zh : en;
}

const std::string& NSLocale::eraSymbol(bool anno) const {
  static const std::string ad = "AD", bc = "BC", zhAd = "公元", zhBc = "公元前";
  if (chinese_) return anno ? zhAd : zhBc;
  return anno ? ad : bc;
}

std::string NSLocale::datePattern(int style) const {
  if (chinese_) {
    switch (style) {
      case 1:
        return "y/M/d";
      case 2:
        return "y年M月d日";
      case 3:
        return "y年M月d日";
      case 4:
        return "y年M月d日 EEEE";
      default:
        return "";
    }
  }
  switch (style) {
    case 1:
      return "M/d/yy";
    case 2:
      return "MMM d, y";
    case 3:
      return "MMMM d, y";
    case 4:
      return "EEEE, MMMM d, y";
    default:
      return "";
  }
}

std::string NSLocale::timePattern(int style) const {
  if (chinese_) {
    switch (style) {
      case 1:
        return "HH:mm";
      case 2:
        return "HH:mm:ss";
      case 3:
        return "z HH:mm:ss";
      case 4:
        return "zzzz HH:mm:ss";
      default:
        return "";
    }
  }
  switch (style) {
    case 1:
      return "h:mm a";
    case 2:
      return "h:mm:ss a";
    case 3:
      return "h:mm:ss a z";
    case 4:
      return "h:mm:ss a zzzz";
    default:
      return "";
  }
}

std::string NSLocale::dateTimeJoiner() const { return chinese_ ? " " : ", "; }
