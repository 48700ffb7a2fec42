#pragma once

#include <optional>
#include <string>

// The two-level log utility. Messages are formatted by the caller.
class XBLogUtil {
 public:
  // Writes "function message" to the platform log when a message is given.
  static void logErrorWithFile_function_line_format(const char* file, const char* function, int line,
                                                    const std::optional<std::string>& message);
  // Drops the message: the information level writes nothing.
  static void logInfoWithFile_function_line_format(const char* file, const char* function, int line,
                                                   const std::optional<std::string>& message);
};

#define XBLogError(message) XBLogUtil::logErrorWithFile_function_line_format(__FILE__, __func__, __LINE__, (message))
#define XBLogInfo(message) XBLogUtil::logInfoWithFile_function_line_format(__FILE__, __func__, __LINE__, (message))
