/*
 * Builds errors and renders them as text. localizedDescription prefers the user-info description
 * entry, and description() adds every user-info entry in stored order.
 */
#include "foundation/NSError.h"

NSError::NSError(std::string domain, long code, UserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

std::shared_ptr<NSError> NSError::errorWithDomain(std::string domain, long code, UserInfo userInfo) {
  return std::make_shared<NSError>(std::move(domain), code, std::move(userInfo));
}

std::shared_ptr<NSError> NSError::withDescription(std::string domain, long code, std::string description) {
  return errorWithDomain(std::move(domain), code, {{NSLocalizedDescriptionKey, std::move(description)}});
}

const std::string* NSError::userInfoValue(const std::string& key) const {
  // A linear search that returns the first matching entry, so with duplicate keys the later ones
  // are never found.
  for (const auto& [k, v] : userInfo_) {
    if (k == key) return &v;
  }
  return nullptr;
}

std::string NSError::localizedDescription() const {
  if (const std::string* text = userInfoValue(NSLocalizedDescriptionKey)) return *text;
  // With no description entry, domain NSURLErrorDomain and code -1001 give the generic sentence
  // ending "(NSURLErrorDomain error -1001.)".
  return "The operation couldn\xE2\x80\x99t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string NSError::description() const {
  std::string text =
      "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
  // The UserInfo part is left out when there are no entries. Entries are joined as key=value with
  // a comma and a space, and values are not quoted.
  if (!userInfo_.empty()) {
    text += " UserInfo={";
    bool first = true;
    for (const auto& [k, v] : userInfo_) {
      if (!first) text += ", ";
      first = false;
      text += k + "=" + v;
    }
    text += "}";
  }
  return text;
}
