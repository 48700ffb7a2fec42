#pragma once

#include <functional>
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
// Writes the bytes, flushed to the disk, into a new temporary file beside
// path (named as writeFileAtomically names its own), then calls place with
// the temporary file's path to rename or link it into place; the temporary
// file is removed afterwards if still there. Answers place's answer (false
// when the bytes could not be written). The file is locked meanwhile, so
// that no other process takes it for a leftover.
bool writeTemporaryFileBeside(const std::string& path, const std::string& contents, unsigned mode,
                              const std::function<bool(const std::string& temporaryPath)>& place);
// Whether name is one of the temporary files the writers above make
// (".<name>.orbenta-XXXXXX").
bool isTemporaryFileName(const std::string& name);
// Removes, directly in folder, the temporary files the writers above leave
// when a process ends mid-write (killed); one being written by another
// process stays. Earlier builds named them ".<name>.XXXXXX" (six letters or
// digits); those are removed too when formerName accepts the <name> (no
// test: any name, for folders only the program writes into).
void removeLeftoverTemporaryFiles(const std::string& folder,
                                  const std::function<bool(const std::string& name)>& formerName = {});
// Joins two path components with one "/".
std::string join(const std::string& a, const std::string& b);
}  // namespace FileUtil
