#include "foundation/NSLog.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex gMutex;
bool gCapturing = false;
std::vector<std::string> gLines;
}  // namespace

void NSLog(const std::string& line) {
  std::lock_guard lock(gMutex);
  if (gCapturing) {
    gLines.push_back(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

namespace Log {
void beginCapture() {
  std::lock_guard lock(gMutex);
  gCapturing = true;
  gLines.clear();
}
std::vector<std::string> endCapture() {
  std::lock_guard lock(gMutex);
  gCapturing = false;
  return std::move(gLines);
}
std::vector<std::string> captured() {
  std::lock_guard lock(gMutex);
  return gLines;
}
}  // namespace Log
