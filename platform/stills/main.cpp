// orbenta-still SOURCE SECONDS TIMEOUT: one still of a video, made with
// FFmpeg in a process of its own so that the program that asks never loads
// FFmpeg's libraries (see VideoStillHelper). Writes the frame VideoStill
// answers to its standard output ("orbenta-still WIDTH HEIGHT", then the
// RGBA bytes), or "none"; exits 0 once written.

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "media/VideoStill.h"
#include "media/VideoStillHelper.h"

namespace {

bool parseNumber(const char* text, double& value) {
  const char* end = text + std::strlen(text);
  const auto parsed = std::from_chars(text, end, value);
  return parsed.ec == std::errc() && parsed.ptr == end;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Ends with the program that asked, also when that one is killed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  double seconds = 0;
  double timeout = 0;
  if (argc != 4 || !parseNumber(argv[2], seconds) || !parseNumber(argv[3], timeout)) {
    std::fprintf(stderr, "Usage: orbenta-still SOURCE SECONDS TIMEOUT_SECONDS\n");
    return 2;
  }
  const auto frame = VideoStill::frameAtTime(argv[1], seconds, timeout);
  return VideoStillHelper::writeFrame(STDOUT_FILENO, frame) ? 0 : 1;
}
