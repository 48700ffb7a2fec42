/*
 * Forwards the two size-scaling rules to UIImage_XB and converts between dates and text with a new
 * formatter set to the device's local time zone. Each conversion returns nothing when either input
 * is missing.
 */
#include "account/IMUtil.h"

#include "foundation/NSDateFormatter.h"
#include "foundation/NSTimeZone.h"
#include "portal/UIImage+XB.h"

CGSize IMUtil::size_scaleFitSize(CGSize size, CGSize target) { return UIImage_XB::size_scaleFitSize(size, target); }

CGSize IMUtil::size_scaleFillSize(CGSize size, CGSize target) { return UIImage_XB::size_scaleFillSize(size, target); }

std::optional<std::string> IMUtil::timeStrWithDate_format(const std::optional<NSDate>& date,
                                                          const std::optional<std::string>& format) {
  // A missing date or format ends the call before a formatter is made; an empty format string is
  // still passed on to the formatter.
  if (!date || !format) return std::nullopt;
  NSDateFormatter formatter;
  formatter.setTimeZone(NSTimeZone::localTimeZone());
  formatter.setDateFormat(*format);
  return formatter.stringFromDate(*date);
}

std::optional<NSDate> IMUtil::dateWithTimeStr_format(const std::optional<std::string>& text,
                                                     const std::optional<std::string>& format) {
  if (!text || !format) return std::nullopt;
  NSDateFormatter formatter;
  formatter.setTimeZone(NSTimeZone::localTimeZone());
  formatter.setDateFormat(*format);
  return formatter.dateFromString(*text);
}
