/*
 * Writes JSON archives atomically through FileUtil and reads them back with JSON::parse. Object
 * archives keep their entries tagged with "$class"; value archives store any JSON under "$root"
 * with class NSObject.
 */
#include "foundation/NSKeyedArchiver.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/Sandbox.h"

bool NSKeyedArchiver::archiveRootObject(const std::string& className, const nlohmann::json& entries,
                                        const std::string& path) {
  if (!entries.is_object()) return false;
  nlohmann::json archive = entries;
  // This is set after the copy, so a "$class" key already in entries is overwritten by className.
  archive["$class"] = className;
  return FileUtil::writeFileAtomically(path, archive.dump());
}

bool NSKeyedArchiver::archiveValue(const nlohmann::json& value, const std::string& path) {
  nlohmann::json archive = {{"$class", "NSObject"}, {"$root", value}};
  return FileUtil::writeFileAtomically(path, archive.dump());
}

std::optional<nlohmann::json> NSKeyedUnarchiver::unarchiveObjectWithFile(const std::string& path) {
  std::string contents;
  if (!FileUtil::readFile(path, contents)) return std::nullopt;
  auto parsed = JSON::parse(contents);
  // A file counts as an archive only if it parses to an object with a string "$class"; anything
  // else answers absent.
  if (!parsed || !parsed->is_object() || !parsed->contains("$class") || !(*parsed)["$class"].is_string()) {
    return std::nullopt;
  }
  return parsed;
}

std::optional<nlohmann::json> NSKeyedUnarchiver::unarchiveValueWithFile(const std::string& path) {
  auto archive = unarchiveObjectWithFile(path);
  // An archive from archiveRootObject has no "$root" unless its entries held one, so it answers
  // absent here.
  if (!archive || !archive->contains("$root")) return std::nullopt;
  return (*archive)["$root"];
}
