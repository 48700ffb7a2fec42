#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "foundation/NSObject.h"

// The application's user defaults: a small key → value store kept as one JSON
// file in the sandbox's Library/Preferences folder ("NSUserDefaults.json").
//
// Values are JSON values. Every setter takes effect at once in memory and is
// written to disk (atomically) straight away, so nothing set is lost when the
// process ends; synchronize writes again and answers whether the file now
// holds the values. A missing or unreadable file reads as empty defaults.
// When the sandbox root changes (tests make a fresh one per case) the store
// forgets what it held and reads the file of the new root.
// Safe from any thread.
class NSUserDefaults : public NSObject {
 public:
  NSUserDefaults();
  ~NSUserDefaults() override;

  static NSUserDefaults& standardUserDefaults();

  // Readings follow the platform: a missing key gives 0, false or absent; a
  // text is read as a number ("1.5" → 1.5) or a boolean ("YES", "true", "1").
  float floatForKey(const std::string& key);
  double doubleForKey(const std::string& key);
  long long integerForKey(const std::string& key);
  bool boolForKey(const std::string& key);
  // A text, or a number written as text; absent for anything else.
  std::optional<std::string> stringForKey(const std::string& key);
  // The stored value; absent when the key is missing.
  std::optional<nlohmann::json> objectForKey(const std::string& key);

  void setFloat_forKey(float value, const std::string& key);
  void setDouble_forKey(double value, const std::string& key);
  void setInteger_forKey(long long value, const std::string& key);
  void setBool_forKey(bool value, const std::string& key);
  // Stores a value; a JSON null removes the key.
  void setObject_forKey(const nlohmann::json& value, const std::string& key);
  void setString_forKey(const std::string& value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  // Writes the values to disk; answers success.
  bool synchronize();

  // The file the values live in under the current sandbox root.
  static std::string filePath();
  // Removes the temporary files of writes a killed process left beside it.
  // At start, before anything is written.
  static void removeLeftoverTemporaryFiles();

 private:
  struct Store;
  void loadIfNeeded();  // with mutex_ held
  bool write();         // with mutex_ held
  void set(const std::string& key, const nlohmann::json* value);

  std::mutex mutex_;
  std::unique_ptr<Store> store_;
};
