#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/NSObject.h"

// Key of the user-info entry that holds an error's localized description.
inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";

// The URL-loading system's error domain and the codes the system meets.
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
enum : long {
  NSURLErrorUnknown = -1,
  NSURLErrorCancelled = -999,
  NSURLErrorBadURL = -1000,
  NSURLErrorTimedOut = -1001,
  NSURLErrorUnsupportedURL = -1002,
  NSURLErrorCannotFindHost = -1003,
  NSURLErrorCannotConnectToHost = -1004,
  NSURLErrorNetworkConnectionLost = -1005,
  NSURLErrorNotConnectedToInternet = -1009,
  NSURLErrorBadServerResponse = -1011,
  NSURLErrorCannotDecodeContentData = -1016,
  NSURLErrorDataLengthExceedsMaximum = -1103,
  NSURLErrorCannotCreateFile = -3000,
  NSURLErrorCannotWriteToFile = -3003,
};

// The platform's file-system error domain.
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

// An error: domain, code and user info whose entries keep their insertion order.
class NSError : public NSObject {
 public:
  using UserInfo = std::vector<std::pair<std::string, std::string>>;

  NSError(std::string domain, long code, UserInfo userInfo = {});

  static std::shared_ptr<NSError> errorWithDomain(std::string domain, long code, UserInfo userInfo = {});
  // An error whose only user-info entry is its localized description.
  static std::shared_ptr<NSError> withDescription(std::string domain, long code, std::string description);

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const UserInfo& userInfo() const { return userInfo_; }
  // The value under a user-info key, or nothing.
  const std::string* userInfoValue(const std::string& key) const;

  // The localized-description entry, else the platform's generic sentence.
  std::string localizedDescription() const;
  std::string description() const override;

 private:
  std::string domain_;
  long code_;
  UserInfo userInfo_;
};
