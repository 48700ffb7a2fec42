#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// Keyed archives: a JSON file holding "$class" and the object's keyed
// entries, written atomically.
class NSKeyedArchiver {
 public:
  // Writes {"$class": className, ...entries} to path; answers success.
  // entries must be a JSON object (its keys become the archive's keys).
  static bool archiveRootObject(const std::string& className, const nlohmann::json& entries, const std::string& path);
  // Writes any JSON value (an object graph already in JSON form) under "$root".
  static bool archiveValue(const nlohmann::json& value, const std::string& path);
};

class NSKeyedUnarchiver {
 public:
  // The archive's entries ("$class" included); absent when the file is
  // missing or unreadable.
  static std::optional<nlohmann::json> unarchiveObjectWithFile(const std::string& path);
  // The value written by archiveValue; absent when missing or unreadable.
  static std::optional<nlohmann::json> unarchiveValueWithFile(const std::string& path);
};
