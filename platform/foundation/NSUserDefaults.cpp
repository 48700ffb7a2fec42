/*
 * Keeps the key → JSON values of the current sandbox root in memory and mirrors them in one file.
 * Every public method takes mutex_ and then calls loadIfNeeded, so a changed Sandbox::root
 * discards the old values before any read or write. Each setter goes through set, which edits the
 * in-memory object and rewrites the whole file atomically. synchronize writes only when the file
 * may differ from memory.
 */
#include "foundation/NSUserDefaults.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSLog.h"
#include "foundation/Sandbox.h"

struct NSUserDefaults::Store {
  std::string root;  // sandbox root the values belong to; empty until loaded
  // Always a JSON object: loadIfNeeded replaces it only with a parsed object, which keeps
  // operator[] and erase by key valid.
  nlohmann::json values = nlohmann::json::object();
  // What this process last wrote to the root's file: a synchronize with
  // nothing changed since need not write (and wait on the disk) again.
  std::string written;
};

NSUserDefaults::NSUserDefaults() : store_(std::make_unique<Store>()) {}
NSUserDefaults::~NSUserDefaults() = default;

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
  static auto* defaults = new NSUserDefaults();  // lives for the whole process
  return *defaults;
}

std::string NSUserDefaults::filePath() {
  return FileUtil::join(Sandbox::preferencesDirectory(), "NSUserDefaults.json");
}

void NSUserDefaults::removeLeftoverTemporaryFiles() {
  // An earlier build's were named after the file (".NSUserDefaults.json.XXXXXX").
  const std::string file = std::filesystem::path(filePath()).filename().string();
  FileUtil::removeLeftoverTemporaryFiles(Sandbox::preferencesDirectory(),
                                         [&](const std::string& name) { return name == file; });
}

void NSUserDefaults::loadIfNeeded() {
  const std::string root = Sandbox::root();
  // A root equal to the one last loaded means memory is current. A new root resets values and
  // written first, so a missing file leaves empty defaults and the next synchronize writes.
  if (store_->root == root) return;
  store_->root = root;
  store_->values = nlohmann::json::object();
  store_->written.clear();
  std::string contents;
  if (!FileUtil::readFile(filePath(), contents)) return;
  auto parsed = JSON::parse(contents);
  // An array or scalar file is ignored like a malformed one. Values stay empty and the next set
  // writes over the file.
  if (parsed && parsed->is_object()) {
    store_->values = std::move(*parsed);
  } else {
    NSLog("NSUserDefaults: ignoring unreadable file " + filePath());
  }
}

bool NSUserDefaults::write() {
  FileUtil::createDirectories(Sandbox::preferencesDirectory());
  std::string text = store_->values.dump();
  // Clearing written stops synchronize from taking its shortcut, so it retries the write.
  if (!FileUtil::writeFileAtomically(filePath(), text, 0600)) {
    store_->written.clear();
    return false;
  }
  // The exact text on disk, which synchronize compares with a fresh dump.
  store_->written = std::move(text);
  return true;
}

void NSUserDefaults::set(const std::string& key, const nlohmann::json* value) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  // A null pointer (removeObjectForKey) or a JSON null erases the key, and erasing a missing key
  // changes nothing. A failed write is only logged, and the value stays in memory.
  if (value && !value->is_null()) {
    store_->values[key] = *value;
  } else {
    store_->values.erase(key);
  }
  if (!write()) NSLog("NSUserDefaults: could not write " + filePath());
}

float NSUserDefaults::floatForKey(const std::string& key) { return static_cast<float>(doubleForKey(key)); }

double NSUserDefaults::doubleForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  return JSON::doubleValue(JSON::objectOrNil(store_->values, key));
}

long long NSUserDefaults::integerForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  return JSON::integerValue(JSON::objectOrNil(store_->values, key));
}

bool NSUserDefaults::boolForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  return JSON::boolValue(JSON::objectOrNil(store_->values, key));
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  const nlohmann::json* value = JSON::objectOrNil(store_->values, key);
  // A boolean answers absent here before JSON::stringValue sees it.
  if (!value || value->is_boolean()) return std::nullopt;
  return JSON::stringValue(value);
}

std::optional<nlohmann::json> NSUserDefaults::objectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  if (const nlohmann::json* value = JSON::objectOrNil(store_->values, key)) return *value;
  return std::nullopt;
}

void NSUserDefaults::setFloat_forKey(float value, const std::string& key) {
  // The float is widened before storing, so 0.1f is kept as 0.10000000149011612 and reads back as
  // that double.
  const nlohmann::json v = static_cast<double>(value);
  set(key, &v);
}

void NSUserDefaults::setDouble_forKey(double value, const std::string& key) {
  const nlohmann::json v = value;
  set(key, &v);
}

void NSUserDefaults::setInteger_forKey(long long value, const std::string& key) {
  const nlohmann::json v = value;
  set(key, &v);
}

void NSUserDefaults::setBool_forKey(bool value, const std::string& key) {
  const nlohmann::json v = value;
  set(key, &v);
}

void NSUserDefaults::setObject_forKey(const nlohmann::json& value, const std::string& key) { set(key, &value); }

void NSUserDefaults::setString_forKey(const std::string& value, const std::string& key) {
  const nlohmann::json v = value;
  set(key, &v);
}

void NSUserDefaults::removeObjectForKey(const std::string& key) { set(key, nullptr); }

bool NSUserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  // Skips the write only when something was written, the current dump equals that text, and the
  // file still exists. For example, a synchronize right after a successful set answers true
  // without writing, while a deleted file is written again.
  if (!store_->written.empty() && store_->written == store_->values.dump() && FileUtil::exists(filePath())) {
    return true;
  }
  return write();
}
