#include "portal/Settings.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"

namespace {

std::mutex gSettingsMutex;
std::map<std::string, std::string>& overrides() {
  static auto* values = new std::map<std::string, std::string>();
  return *values;
}

std::optional<std::string> fileValue(const std::string& key) {
  std::string contents;
  if (!FileUtil::readFile(Settings::settingsFilePath(), contents)) return std::nullopt;
  auto parsed = JSON::parse(contents);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto it = parsed->find(key);
  if (it == parsed->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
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
  if (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}
