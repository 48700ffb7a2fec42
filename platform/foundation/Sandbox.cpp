/*
 * Keeps one process-wide sandbox root behind a mutex, fills it lazily from the environment, and
 * creates its four subfolders whenever it is set, ignoring creation errors. The FileUtil helpers
 * pass std::error_code to std::filesystem, so failures come back as false rather than exceptions.
 * Writes go through a hidden temporary file beside the target, named with a mark and six mkstemp
 * letters, and held under an exclusive flock until it is placed or removed. The leftover sweep
 * recognises the same names and removes only files whose lock it can take without blocking, so a
 * file that a live process is still writing stays.
 */
#include "foundation/Sandbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::mutex gSandboxMutex;
std::string gRoot;

// An empty ORBENTA_HOME or HOME counts as unset; with neither set, the root becomes
// "/tmp/.orbenta".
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
  // An empty root means none is set yet; the lock is held across this first fill, so concurrent
  // first callers agree on one root.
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
  // mkdtemp rewrites the trailing XXXXXX in the buffer; if it fails, the root falls back to one
  // fixed name that every run shares.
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
  // Answers by checking again, so an existing folder gives true, while an existing regular file at
  // path gives false.
  return fs::is_directory(path, ec);
}

bool removeItem(const std::string& path) {
  std::error_code ec;
  // remove_all counts what it removed, so a path that did not exist answers false.
  return fs::remove_all(path, ec) > 0 && !ec;
}

bool readFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // contents is changed only on success.
  if (in.bad()) return false;
  contents = buffer.str();
  return true;
}

namespace {
constexpr const char* kTemporaryMark = ".orbenta-";
constexpr std::size_t kTemporaryLetters = 6;  // mkstemp's

bool endsInTemporaryLetters(const std::string& name) {
  if (name.size() < kTemporaryLetters) return false;
  for (std::size_t i = name.size() - kTemporaryLetters; i < name.size(); ++i) {
    // The unsigned char cast keeps std::isalnum defined for bytes above 127.
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Whether path still names the file open as fd (not removed or replaced).
bool namesOpenFile(const std::string& path, int fd) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Makes a new temporary file beside path, locked for as long as fd is open;
// -1 when it cannot be made.
int makeLockedTemporaryFile(const std::string& path, std::string& temporary) {
  const fs::path target(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "/a/prefs.json" the template is "/a/.prefs.json.orbenta-XXXXXX"; mkostemp overwrites the
    // X's in place, so the template is rebuilt on each attempt.
    temporary = (target.parent_path() / ("." + target.filename().string() + kTemporaryMark + "XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    // A creation failure, such as a missing folder, ends the loop at once instead of retrying.
    if (fd < 0) return -1;
    // A file system without locks: written unlocked.
    if (::flock(fd, LOCK_EX) != 0) return fd;
    // Between its making and its lock, another process's sweep may have
    // removed it: then it is made again.
    if (namesOpenFile(temporary, fd)) {
      return fd;
    }
    ::close(fd);
  }
  // All 100 files were lost to sweeps before they could be locked.
  return -1;
}
}  // namespace

bool writeTemporaryFileBeside(const std::string& path, const std::string& contents, unsigned mode,
                              const std::function<bool(const std::string&)>& place) {
  std::string temporary;
  const int fd = makeLockedTemporaryFile(path, temporary);
  if (fd < 0) return false;
  // mkostemp creates the file as 0600; fchmod gives it the requested mode before it is placed.
  bool ok = fchmod(fd, mode) == 0;
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, data, left);
    // EINTR retries; a write of zero bytes counts as failure, so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // The fsync runs before place, so the bytes are on disk before the name points at them; a null
  // place answers false.
  ok = ok && ::fsync(fd) == 0;
  ok = ok && place && place(temporary);
  // Linked or not placed: removed while still locked (renamed, its name may
  // already be another's).
  if (namesOpenFile(temporary, fd)) {
    ::unlink(temporary.c_str());
  }
  // Closing comes after the unlink, so the lock lasts until the name is gone; a failed close also
  // fails the answer.
  ok = (::close(fd) == 0) && ok;
  return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& contents, unsigned mode) {
  return writeTemporaryFileBeside(path, contents, mode, [&path](const std::string& temporary) {
    return std::rename(temporary.c_str(), path.c_str()) == 0;
  });
}

bool isTemporaryFileName(const std::string& name) {
  // ".", the file's name, ".orbenta-" and the six letters or digits mkstemp chose.
  const std::size_t mark = std::char_traits<char>::length(kTemporaryMark);
  // The shortest match is ".a.orbenta-Ab12cD", 17 characters: a dot, one name character, the mark
  // and six letters.
  if (name.size() < 1 + 1 + mark + kTemporaryLetters || name.front() != '.') return false;
  return name.compare(name.size() - kTemporaryLetters - mark, mark, kTemporaryMark) == 0 &&
         endsInTemporaryLetters(name);
}

void removeLeftoverTemporaryFiles(const std::string& folder,
                                  const std::function<bool(const std::string&)>& formerName) {
  auto isLeftover = [&formerName](const std::string& name) {
    if (isTemporaryFileName(name)) return true;
    // An earlier build's: ".", the file's name, "." and the six letters or digits.
    if (name.size() < 1 + 1 + 1 + kTemporaryLetters || name.front() != '.' ||
        name[name.size() - kTemporaryLetters - 1] != '.' || !endsInTemporaryLetters(name)) {
      return false;
    }
    // Strips the leading dot and the ".XXXXXX" tail, so ".prefs.json.Ab12cD" is tested as
    // "prefs.json"; without formerName, every such name passes.
    return !formerName || formerName(name.substr(1, name.size() - 1 - kTemporaryLetters - 1));
  };
  std::error_code ec;
  // increment(ec) ends the walk quietly on an error instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || !isLeftover(it->path().filename().string())) continue;
    // One that another process is writing is locked by it; a killed
    // process's lock went with it.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // is_regular_file follows links, but O_NOFOLLOW makes open refuse a symbolic link, so only the
    // entry itself is locked and removed.
    if (fd < 0) continue;
    // A busy lock means a live writer holds it, so the file is skipped.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove(it->path(), typeError);
    ::close(fd);
  }
}

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const bool slashA = a.back() == '/';
  const bool slashB = b.front() == '/';
  // Only one slash is dropped, so join("a/", "/b") gives "a/b", but "a//" and "b" give "a//b".
  if (slashA && slashB) return a + b.substr(1);
  if (slashA || slashB) return a + b;
  return a + "/" + b;
}

}  // namespace FileUtil
