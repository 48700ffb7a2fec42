#pragma once

#include <optional>
#include <string>

#include "foundation/NSDate.h"
#include "graphics/CGGeometry.h"

// Size arithmetic of the media tools and two date-text conversions.
class IMUtil {
 public:
  // A landscape size wider than the target's width is scaled to it (else it
  // stays); a portrait or square size is scaled to the target's height.
  static CGSize size_scaleFitSize(CGSize size, CGSize target);
  // The mirror rule: a portrait size wider than the target's width is scaled
  // to it (else it stays); otherwise scaled to the target's height.
  static CGSize size_scaleFillSize(CGSize size, CGSize target);
  // The date in the format in the local time zone; nothing without a date or format.
  static std::optional<std::string> timeStrWithDate_format(const std::optional<NSDate>& date,
                                                           const std::optional<std::string>& format);
  // The text read with the format in the local time zone; nothing when it does not parse.
  static std::optional<NSDate> dateWithTimeStr_format(const std::optional<std::string>& text,
                                                      const std::optional<std::string>& format);
};
