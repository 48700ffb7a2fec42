/*
 * Builds an ordered list of places a helper may be and picks the first usable one: programs by
 * whether they can be run, modules by whether they exist, then by loading them and looking up
 * their entry point. Each error message lists every path that was tried.
 */
#include "foundation/HelperLocator.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/NSPathUtilities.h"

std::vector<std::string> HelperCandidates(const char* variable, const std::string& name, const std::string& built) {
  std::vector<std::string> paths;
  // An empty value counts as unset.
  if (const char* set = variable ? std::getenv(variable) : nullptr; set && *set) paths.emplace_back(set);
  // Skipped when the running program's folder is unknown.
  if (auto folder = NSExecutableFolder(); !folder.empty()) paths.push_back(folder + "/" + name);
  // built is left out when it repeats an earlier path, so a variable set to that same path yields
  // it once.
  if (!built.empty() && std::find(paths.begin(), paths.end(), built) == paths.end()) paths.push_back(built);
  return paths;
}

namespace {

std::string helperNotFound(const std::string& kind, const std::string& name, const std::string& tried) {
  return kind + " " + name + " was not found (looked at " + tried + ")";
}

}  // namespace

std::string FindHelperProgram(const std::vector<std::string>& candidates, const std::string& program,
                              const std::string& name, std::string* error) {
  std::string tried;
  for (const auto& path : candidates) {
    if (access(path.c_str(), X_OK) == 0) return path;
    // The paths tried are joined with ", " for the message.
    tried += (tried.empty() ? "" : ", ") + path;
  }
  if (error) *error = helperNotFound(program, name, tried);
  return "";
}

std::string FindHelperModule(const std::vector<std::string>& candidates, const std::string& module,
                             const std::string& name, std::string* error) {
  std::string tried;
  for (const auto& path : candidates) {
    // A bare name is returned unchecked; dlopen then searches the library path for it.
    if (path.find('/') == std::string::npos || access(path.c_str(), F_OK) == 0) return path;
    tried += (tried.empty() ? "" : ", ") + path;
  }
  *error = helperNotFound(module, name, tried);
  return "";
}

void* OpenHelperModule(const std::string& path, const std::string& module, const std::string& needs,
                       const char* symbol, std::string* error) {
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here, not at a first
  // call; RTLD_LOCAL keeps its symbols from later loads.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    *error = module + " " + path + " could not be loaded (" + needs + ")" + (why ? std::string(": ") + why : "");
    return nullptr;
  }
  void* entry = dlsym(handle, symbol);
  if (!entry) {
    *error = module + " " + path + " has no entry point " + symbol;
    // On success the handle stays open, since the entry point lives in the loaded module.
    dlclose(handle);
  }
  return entry;
}

void* LoadHelperModule(const std::vector<std::string>& candidates, const std::string& module, const std::string& name,
                       const std::string& needs, const char* symbol, std::string* error) {
  const std::string path = FindHelperModule(candidates, module, name, error);
  return path.empty() ? nullptr : OpenHelperModule(path, module, needs, symbol, error);
}
