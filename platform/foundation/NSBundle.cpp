/*
 * Serves the resources folder, resource paths and a text table of information values; the single
 * main bundle reads the table from Info.json when it is built, and resetForTesting reads it again.
 */
#include "foundation/NSBundle.h"

#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/Sandbox.h"

struct NSBundle::Info {
  std::map<std::string, std::string> values;
};

NSBundle::NSBundle() : info_(new Info) { load(); }

NSBundle& NSBundle::mainBundle() {
  static NSBundle* bundle = new NSBundle();  // lives for the whole process
  return *bundle;
}

std::string NSBundle::resourcePath() const {
  if (const char* env = std::getenv("ORBENTA_RESOURCES_DIR"); env && *env) return env;
  return ORBENTA_RESOURCES_DIR;
}

std::optional<std::string> NSBundle::pathForResource_ofType(const std::string& name, const std::string& type) const {
  // A name containing ".." is refused, so a lookup cannot climb out of the resources folder.
  if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
  std::string file = name;
  // "png" and ".png" both give name.png.
  if (!type.empty()) file += (type.front() == '.' ? "" : ".") + type;
  const std::string path = FileUtil::join(resourcePath(), file);
  if (!FileUtil::exists(path) || FileUtil::isDirectory(path)) return std::nullopt;
  return path;
}

std::optional<std::string> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
  auto it = info_->values.find(key);
  if (it == info_->values.end()) return std::nullopt;
  return it->second;
}

void NSBundle::setInfoValueForTesting(const std::string& key, const std::optional<std::string>& value) {
  if (value) {
    info_->values[key] = *value;
  } else {
    info_->values.erase(key);
  }
}

void NSBundle::resetForTesting() { load(); }

void NSBundle::load() {
  // The table is cleared first, so a reset also drops values set for tests, and a missing or
  // unparsable file leaves the table empty.
  info_->values.clear();
  std::string text;
  if (!FileUtil::readFile(FileUtil::join(resourcePath(), "Info.json"), text)) return;
  auto parsed = JSON::parse(text);
  if (!parsed || !parsed->is_object()) return;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) {
    // Numbers and booleans are kept as text (true gives "1"), while objects, arrays and nulls are
    // skipped.
    if (auto value = JSON::stringValue(&*it)) info_->values[it.key()] = *value;
  }
}
