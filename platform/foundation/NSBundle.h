#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The application bundle: its resources folder and its information values
// (version, display name) from "Info.json" in that folder.
class NSBundle {
 public:
  static NSBundle& mainBundle();

  // The resources folder ("ORBENTA_RESOURCES_DIR" in the environment, else the
  // build's resources folder).
  std::string resourcePath() const;
  // The path of resource name.type (type may be empty when name carries its
  // extension); nothing when there is no such file.
  std::optional<std::string> pathForResource_ofType(const std::string& name, const std::string& type) const;
  // A text value of the information dictionary ("CFBundleShortVersionString",
  // "CFBundleDisplayName", ...); nothing when absent.
  std::optional<std::string> objectForInfoDictionaryKey(const std::string& key) const;

  // Tests: replace one information value (nullopt removes it), or go back to the file.
  void setInfoValueForTesting(const std::string& key, const std::optional<std::string>& value);
  void resetForTesting();

 private:
  NSBundle();
  void load();
  struct Info;
  Info* info_;
};
