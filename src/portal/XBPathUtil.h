#pragma once

#include <string>

// The application's standard directories (class operations only).
class XBPathUtil {
 public:
  // The caches directory of the user's domain (Library/Caches in the sandbox).
  static std::string cacheDirectory();
  // The documents directory of the user's domain.
  static std::string documentsDirectory();
  // Marks the file at path as excluded from backup; logs
  // "error to set do not backup attribute, error = %@" on failure.
  static void addSkipBackupAttribute(const std::string& path);
};
