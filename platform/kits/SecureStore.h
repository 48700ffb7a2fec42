#pragma once

#include <optional>
#include <string>

// The platform's secure credential store (keychain): one generic-password item
// per service and account.
//
// Items live in Library/Keychain of the sandbox, each password encrypted with
// AES-256-GCM under a random per-install key that is kept in a separate 0600
// file of that folder (never in Documents). The service and account are bound
// to the ciphertext, so an item cannot be moved to another name. Passwords are
// never written in the clear and never logged. All operations are thread-safe.
class SecureStore {
 public:
  // The item's password; absent when there is no item or it cannot be read
  // (a missing or different key, a damaged file).
  static std::optional<std::string> passwordForService(const std::string& service, const std::string& account);

  // Adds the item or replaces its password; answers whether it is stored.
  static bool setPassword(const std::string& password, const std::string& service, const std::string& account);

  // Deletes the item; answers whether no such item remains (a missing item is
  // no failure).
  static bool deletePassword(const std::string& service, const std::string& account);

  // The folder holding the key and item files of the current sandbox.
  static std::string directory();
  // Removes the temporary files of writes a killed process left in that
  // folder. At start, before anything is stored.
  static void removeLeftoverTemporaryFiles();
};
