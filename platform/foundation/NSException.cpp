/*
 * Constructs exceptions and throws them. raise() throws a copy of *this by value, so a handler
 * receives an NSException whose what() is its reason.
 */
#include "foundation/NSException.h"

NSException::NSException(std::string name, std::string reason, NSNotificationUserInfo userInfo)
    : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo)) {}

NSException NSException::exceptionWithName_reason_userInfo(std::string name, std::string reason,
                                                           NSNotificationUserInfo userInfo) {
  return NSException(std::move(name), std::move(reason), std::move(userInfo));
}

void NSException::raise() const { throw *this; }
