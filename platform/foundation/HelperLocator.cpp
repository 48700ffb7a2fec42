#include "foundation/HelperLocator.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/NSPathUtilities.h"

std::vector<std::string> HelperCandidates(const char* variable, const std::string& name, const std::string& built) {
  std::vector<std::string> paths;
  if (const char* set = variable ? std::getenv(variable) : nullptr; set && *set) paths.emplace_back(set);
  if (auto folder = NSExecutableFolder(); !folder.empty()) paths.push_back(folder + "/" + name);
  if (!built.empty() && std::find(paths.begin(), paths.end(), built) == paths.end()) paths.push_back(built);
  return paths;
}

std::string FindHelperProgram(const std::vector<std::string>& candidates, std::string* tried) {
  if (tried) tried->clear();
  for (const auto& path : candidates) {
    if (access(path.c_str(), X_OK) == 0) return path;
    if (tried) *tried += (tried->empty() ? "" : ", ") + path;
  }
  return "";
}

void* OpenHelperModule(const std::vector<std::string>& candidates, std::string* error) {
  std::string failures;
  for (const auto& path : candidates) {
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* why = dlerror();
    failures += (failures.empty() ? "" : "; ") + std::string(why ? why : path + ": not loaded");
  }
  if (error) *error = failures.empty() ? "nowhere to look" : failures;
  return nullptr;
}
