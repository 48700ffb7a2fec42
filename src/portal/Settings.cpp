/*
 * Resolves each setting from an in-process override map, then an environment variable, then a
 * cached copy of a JSON settings file, and derives the server root and API base from the result.
 * gSettingsMutex guards the overrides and gFileMutex the file cache. value releases the first lock
 * before reading the file, so the two are never held together. The file is stat'ed on every read
 * and parsed again only when its FileVersion changes.
 */
#include "portal/Settings.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"

namespace {

std::mutex gSettingsMutex;
std::map<std::string, std::string>& overrides() {
  // Allocated and never deleted, so it stays usable however late during exit it is called.
  static auto* values = new std::map<std::string, std::string>();
  return *values;
}

// The settings file as last read: parsed once, and again only when another
// file takes its place (another sandbox, or the file written anew: its
// identity, size or modification time differ).
struct FileVersion {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  // -1 marks a file that stat could not find, so it differs from an empty file of size 0. A file
  // that stays missing keeps comparing equal and is not read again.
  off_t size = -1;
  timespec modified{};
  bool operator==(const FileVersion& o) const {
    return path == o.path && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

std::mutex gFileMutex;
std::optional<FileVersion> gReadVersion;
std::map<std::string, std::string> gFileValues;

FileVersion currentVersion() {
  FileVersion version;
  version.path = Settings::settingsFilePath();
  struct stat info {};
  if (::stat(version.path.c_str(), &info) == 0) {
    version.device = info.st_dev;
    version.inode = info.st_ino;
    version.size = info.st_size;
    version.modified = info.st_mtim;
  }
  return version;
}

// The file's texts by key; a missing or malformed file has none.
std::map<std::string, std::string> readFileValues(const std::string& path) {
  std::map<std::string, std::string> values;
  std::string contents;
  if (!FileUtil::readFile(path, contents)) return values;
  auto parsed = JSON::parse(contents);
  if (!parsed || !parsed->is_object()) return values;
  for (const auto& [key, item] : parsed->items()) {
    if (item.is_string()) values.emplace(key, item.get<std::string>());
  }
  return values;
}

std::optional<std::string> fileValue(const std::string& key) {
  // stat runs before the lock is taken, so only the comparison and any re-read are serialised.
  const FileVersion version = currentVersion();
  std::lock_guard lock(gFileMutex);
  if (!gReadVersion || !(*gReadVersion == version)) {
    gFileValues = readFileValues(version.path);
    gReadVersion = version;
  }
  if (auto it = gFileValues.find(key); it != gFileValues.end()) return it->second;
  return std::nullopt;
}

// The root as a usable server root, or nothing.
std::optional<std::string> validRoot(std::string root) {
  auto url = NSURL::URLWithString(root);
  if (!url || !url->isHTTPURL() || !url->host() || url->host()->empty()) return std::nullopt;
  if (root.back() != '/') root += '/';
  return root;
}

}  // namespace

std::string Settings::environmentName(const std::string& key) {
  std::string name = "ORBENTA_";
  for (std::size_t i = 0; i < key.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    // An underscore goes before each capital that follows a non-capital: "apiBaseURL" becomes
    // ORBENTA_API_BASE_URL, since R and L follow capitals.
    if (std::isupper(c) && i > 0 && !std::isupper(static_cast<unsigned char>(key[i - 1]))) name += '_';
    name += static_cast<char>(std::toupper(c));
  }
  return name;
}

std::string Settings::settingsFilePath() {
  if (const char* path = std::getenv("ORBENTA_SETTINGS_FILE"); path && *path) return path;
  return FileUtil::join(Sandbox::root(), "settings.json");
}

std::optional<std::string> Settings::value(const std::string& key) {
  {
    std::lock_guard lock(gSettingsMutex);
    if (auto it = overrides().find(key); it != overrides().end()) return it->second;
  }
  // An empty variable counts as unset, and the file is consulted.
  if (const char* env = std::getenv(environmentName(key).c_str()); env && *env) return std::string(env);
  return fileValue(key);
}

void Settings::setValue(const std::string& key, std::optional<std::string> value) {
  std::lock_guard lock(gSettingsMutex);
  if (value) {
    overrides()[key] = std::move(*value);
  } else {
    overrides().erase(key);
  }
}

void Settings::setServerRoot(std::optional<std::string> root) { setValue("serverRoot", std::move(root)); }

void Settings::resetForTesting() {
  std::lock_guard lock(gSettingsMutex);
  overrides().clear();
}

bool Settings::hasConfiguredServerRoot() {
  auto configured = value("serverRoot");
  // A configured value that validRoot rejects counts as not configured.
  return configured && validRoot(*configured);
}

std::string Settings::serverRoot() {
  if (auto configured = value("serverRoot")) {
    if (auto root = validRoot(*configured)) return *root;
    NSLog("Settings: the server root \"" + *configured + "\" is not an http URL; using " + kDemoServerRoot);
  }
  return kDemoServerRoot;
}

std::string Settings::apiBaseURL() {
  std::string base;
  if (auto configured = value("apiBaseURL"); configured && validRoot(*configured)) {
    base = *configured;
  } else {
    base = serverRoot() + "do/myapi";
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string Settings::portalSiteURL() {
  std::string root = serverRoot();
  // serverRoot always ends in "/", so exactly one slash is removed.
  if (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}
