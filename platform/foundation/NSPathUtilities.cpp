#include "foundation/NSPathUtilities.h"

#include <sys/stat.h>

#include "foundation/Sandbox.h"

std::string NSTemporaryDirectory() {
  const std::string folder = Sandbox::temporaryDirectory();
  FileUtil::createDirectories(folder);
  ::chmod(folder.c_str(), 0700);
  return folder + "/";
}
