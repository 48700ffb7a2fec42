#include "foundation/NSLog.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex gLogMutex;
bool gCapturing = false;
std::vector<std::string> gLines;
}  // namespace

void NSLog(const std::string& line) {
  std::lock_guard lock(gLogMutex);
  if (gCapturing) {
    gLines.push_back(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

namespace Log {
void beginCapture() {
  std::lock_guard lock(gLogMutex);
  gCapturing = true;
  gLines.clear();
}
std::vector<std::string> endCapture() {
  std::lock_guard lock(gLogMutex);
  gCapturing = false;
  return std::move(gLines);
}
std::vector<std::string> captured() {
  std::lock_guard lock(gLogMutex);
  return gLines;
}
}  // namespace Log
