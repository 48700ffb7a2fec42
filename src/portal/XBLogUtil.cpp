/*
 * Forwards error messages, prefixed with the calling function's name, to the platform log;
 * information messages are dropped.
 */
#include "portal/XBLogUtil.h"

#include "foundation/NSLog.h"

void XBLogUtil::logErrorWithFile_function_line_format(const char*, const char* function, int,
                                                      const std::optional<std::string>& message) {
  // An absent message logs nothing, not even the function name.
  if (!message) return;
  NSLog(std::string(function ? function : "") + " " + *message);
}

void XBLogUtil::logInfoWithFile_function_line_format(const char*, const char*, int, const std::optional<std::string>&) {
}
