#pragma once

#include <string>

// The application's sandbox: Documents, Library/Caches, Library/Preferences
// and tmp under one root. The root is a setting; tests make a temporary one.
class Sandbox {
 public:
  // Sets the root and makes the four folders.
  static void setRoot(const std::string& root);
  // The current root ("ORBENTA_HOME", else ~/.orbenta, until set).
  static std::string root();
  static std::string documentsDirectory();
  static std::string cachesDirectory();
  static std::string preferencesDirectory();
  static std::string temporaryDirectory();
  // Makes a fresh, empty temporary root and sets it (tests).
  static std::string makeTemporaryRoot();
};

// Small file helpers used across the platform.
namespace FileUtil {
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// Makes the folder and its parents; answers whether it exists afterwards.
bool createDirectories(const std::string& path);
bool removeItem(const std::string& path);
// Reads a whole file; absent when it cannot be read.
bool readFile(const std::string& path, std::string& contents);
// Writes through a unique temporary file in the same folder, then renames it
// over the destination. Answers whether the destination now holds the bytes.
bool writeFileAtomically(const std::string& path, const std::string& contents, unsigned mode = 0644);
// Removes, directly in folder, the temporary files writeFileAtomically
// leaves when the process ends mid-write (".<name>.XXXXXX"). Only safe while
// nothing writes into the folder (at start).
void removeLeftoverTemporaryFiles(const std::string& folder);
// Joins two path components with one "/".
std::string join(const std::string& a, const std::string& b);
}  // namespace FileUtil
