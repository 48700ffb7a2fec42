#include "foundation/Sandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::mutex gSandboxMutex;
std::string gRoot;

std::string defaultRoot() {
  if (const char* env = std::getenv("ORBENTA_HOME"); env && *env) return env;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.orbenta";
}

void makeFolders(const std::string& root) {
  std::error_code ec;
  for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) {
    fs::create_directories(fs::path(root) / sub, ec);
  }
}
}  // namespace

void Sandbox::setRoot(const std::string& root) {
  std::lock_guard lock(gSandboxMutex);
  gRoot = root;
  makeFolders(gRoot);
}

std::string Sandbox::root() {
  std::lock_guard lock(gSandboxMutex);
  if (gRoot.empty()) {
    gRoot = defaultRoot();
    makeFolders(gRoot);
  }
  return gRoot;
}

std::string Sandbox::documentsDirectory() { return root() + "/Documents"; }
std::string Sandbox::cachesDirectory() { return root() + "/Library/Caches"; }
std::string Sandbox::preferencesDirectory() { return root() + "/Library/Preferences"; }
std::string Sandbox::temporaryDirectory() { return root() + "/tmp"; }

std::string Sandbox::makeTemporaryRoot() {
  std::string pattern = (fs::temp_directory_path() / "orbenta-sandbox-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  std::string root = made ? std::string(made) : (fs::temp_directory_path() / "orbenta-sandbox").string();
  setRoot(root);
  return root;
}

namespace FileUtil {

bool exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool createDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool removeItem(const std::string& path) {
  std::error_code ec;
  return fs::remove_all(path, ec) > 0 && !ec;
}

bool readFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  contents = buffer.str();
  return true;
}

bool writeFileAtomically(const std::string& path, const std::string& contents, unsigned mode) {
  const fs::path target(path);
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(pattern.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}

void removeLeftoverTemporaryFiles(const std::string& folder) {
  // The names writeFileAtomically makes: ".", the file's name, ".", and the
  // six letters or digits mkstemp chose.
  auto isLeftover = [](const std::string& name) {
    if (name.size() < 1 + 1 + 1 + 6 || name.front() != '.' || name[name.size() - 7] != '.') return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
      if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
  };
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && isLeftover(it->path().filename().string())) fs::remove(it->path(), typeError);
  }
}

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const bool slashA = a.back() == '/';
  const bool slashB = b.front() == '/';
  if (slashA && slashB) return a + b.substr(1);
  if (slashA || slashB) return a + b;
  return a + "/" + b;
}

}  // namespace FileUtil
