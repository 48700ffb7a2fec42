#include "foundation/NSPathUtilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "foundation/Sandbox.h"

std::string NSTemporaryDirectory() {
  const std::string folder = Sandbox::temporaryDirectory();
  FileUtil::createDirectories(folder);
  ::chmod(folder.c_str(), 0700);
  return folder + "/";
}

std::string NSExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<std::size_t>(length));
  const auto slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}
