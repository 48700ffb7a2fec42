#include "media/VideoStillHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/NSPathUtilities.h"

extern char** environ;

#ifndef ORBENTA_STILL_HELPER
#define ORBENTA_STILL_HELPER ""
#endif

namespace {

constexpr const char* kStillHelperName = "orbenta-still";
constexpr const char* kStillHeader = "orbenta-still ";
// The largest side the helper answers (as FFmpeg's stills are bounded here).
constexpr int kStillMaximumSide = 16384;
// The helper's own start (loading FFmpeg) is allowed on top of the time for the work.
constexpr double kStillHelperStartSeconds = 10;

std::string numberText(double value) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

bool writeAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(descriptor, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Parses "orbenta-still W H" (the header without its newline).
bool parseHeader(const std::string& line, int& width, int& height) {
  if (line.rfind(kStillHeader, 0) != 0) return false;
  const char* at = line.data() + std::strlen(kStillHeader);
  const char* end = line.data() + line.size();
  auto first = std::from_chars(at, end, width);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ') return false;
  auto second = std::from_chars(first.ptr + 1, end, height);
  return second.ec == std::errc() && second.ptr == end && width > 0 && height > 0 && width <= kStillMaximumSide &&
         height <= kStillMaximumSide;
}

}  // namespace

std::string VideoStillHelper::findHelper() {
  std::vector<std::string> paths;
  if (const char* env = std::getenv("ORBENTA_STILL_HELPER"); env && *env) paths.emplace_back(env);
  if (auto folder = NSExecutableFolder(); !folder.empty()) paths.push_back(folder + "/" + kStillHelperName);
  if (*ORBENTA_STILL_HELPER) paths.emplace_back(ORBENTA_STILL_HELPER);
  for (const auto& path : paths) {
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

bool VideoStillHelper::writeFrame(int descriptor, const std::optional<VideoFrame>& frame) {
  if (!frame || frame->width <= 0 || frame->height <= 0 ||
      frame->rgba.size() != static_cast<std::size_t>(frame->width) * frame->height * 4) {
    return writeAll(descriptor, "none\n", 5);
  }
  const std::string header =
      std::string(kStillHeader) + std::to_string(frame->width) + " " + std::to_string(frame->height) + "\n";
  return writeAll(descriptor, header.data(), header.size()) &&
         writeAll(descriptor, reinterpret_cast<const char*>(frame->rgba.data()), frame->rgba.size());
}

std::optional<VideoFrame> VideoStillHelper::frameAtTime(const std::string& helper, const std::string& source,
                                                        double seconds, double timeoutSeconds) {
  if (helper.empty() || !std::isfinite(seconds) || !(timeoutSeconds > 0)) return std::nullopt;
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  // The source goes in as one argument of its own: nothing in it reaches a shell.
  std::string program = helper;
  std::string sourceArgument = source;
  std::string secondsArgument = numberText(seconds);
  std::string timeoutArgument = numberText(timeoutSeconds);
  char* argv[] = {program.data(), sourceArgument.data(), secondsArgument.data(), timeoutArgument.data(), nullptr};
  pid_t process = -1;
  const int spawned = posix_spawn(&process, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (spawned != 0) {
    ::close(output[0]);
    return std::nullopt;
  }

  // Reads the header, then exactly the frame's bytes, within the time allowed.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds + kStillHelperStartSeconds));
  std::string header;
  VideoFrame frame;
  std::size_t filled = 0;
  bool complete = false;
  bool failed = false;
  char buffer[65536];
  while (!complete && !failed) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd readable{output[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const bool inHeader = frame.rgba.empty();
    const std::size_t want = inHeader ? sizeof buffer : std::min(sizeof buffer, frame.rgba.size() - filled);
    const ssize_t n =
        ::read(output[0], inHeader ? buffer : reinterpret_cast<char*>(frame.rgba.data() + filled), inHeader ? 1 : want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (inHeader) {
      if (buffer[0] != '\n') {
        header.push_back(buffer[0]);
        failed = header.size() > 64;
        continue;
      }
      if (!parseHeader(header, frame.width, frame.height)) {
        failed = true;
        continue;
      }
      frame.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    } else {
      filled += static_cast<std::size_t>(n);
      complete = filled == frame.rgba.size();
    }
  }
  ::close(output[0]);
  // A helper still at work past the time allowed is stopped.
  if (!complete) kill(process, SIGKILL);
  while (waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (!complete) return std::nullopt;
  return frame;
}
