#pragma once

#include <exception>
#include <memory>
#include <string>

#include "foundation/NSNotificationCenter.h"

// An exception the system raises for a programming error of its caller (a
// name, a reason, an optional user info). Thrown and caught as a C++
// exception; what() answers the reason.
class NSException : public std::exception {
 public:
  NSException(std::string name, std::string reason, NSNotificationUserInfo userInfo = {});

  static NSException exceptionWithName_reason_userInfo(std::string name, std::string reason,
                                                       NSNotificationUserInfo userInfo = {});
  // Throws this exception.
  [[noreturn]] void raise() const;

  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }
  const NSNotificationUserInfo& userInfo() const { return userInfo_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string name_;
  std::string reason_;
  NSNotificationUserInfo userInfo_;
};
