/*
 * Produces a still through a separate helper program and reads its answer over a pipe, and also
 * writes that answer on the helper's side. The answer is one text line with the header, width and
 * height, followed by width × height × 4 RGBA bytes, or the line "none". frameAtTime passes
 * source, time and timeout as separate arguments and reads the header byte by byte, then the
 * pixels in blocks. A single deadline covers both reads and the helper's start, and the child is
 * killed when the answer is incomplete.
 */
#include "media/VideoStillHelper.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "foundation/ChildProcess.h"
#include "foundation/HelperLocator.h"

#ifndef ORBENTA_STILL_HELPER
// Handed to HelperCandidates as the build-time location; empty when the build defines none.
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
  // std::to_chars gives the shortest text that parses back to the same double, independent of
  // locale: 2.5 becomes "2.5".
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

bool writeAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(descriptor, data, size);
    // An interrupted write is retried; zero bytes or any other error answers false.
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
  // from_chars takes no leading '+' or space; the width must be followed by exactly one space.
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ') return false;
  auto second = std::from_chars(first.ptr + 1, end, height);
  // The whole line must be consumed, and the sides are bounded so the pixel buffer is at most
  // 16384 × 16384 × 4 bytes.
  return second.ec == std::errc() && second.ptr == end && width > 0 && height > 0 && width <= kStillMaximumSide &&
         height <= kStillMaximumSide;
}

}  // namespace

std::string VideoStillHelper::findHelper() {
  return FindHelperProgram(HelperCandidates("ORBENTA_STILL_HELPER", kStillHelperName, ORBENTA_STILL_HELPER));
}

bool VideoStillHelper::writeFrame(int descriptor, const std::optional<VideoFrame>& frame) {
  // A frame whose byte count disagrees with its size is written as "none" rather than a header the
  // reader would wait on.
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
  // The source goes in as one argument of its own: nothing in it reaches a shell.
  ChildProcess::Launch launch;
  launch.arguments = {helper, source, numberText(seconds), numberText(timeoutSeconds)};
  launch.input = ChildProcess::Stream::Null;
  launch.output = ChildProcess::Stream::Pipe;
  auto process = ChildProcess::start(launch, nullptr);
  if (!process) return std::nullopt;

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
    const bool inHeader = frame.rgba.empty();
    // The header is read one byte at a time so no pixel byte lands in it; pixels come in blocks of
    // up to 64 KiB.
    const std::size_t want = inHeader ? 1 : std::min(sizeof buffer, frame.rgba.size() - filled);
    const long n =
        process->read(inHeader ? buffer : reinterpret_cast<char*>(frame.rgba.data() + filled), want, deadline);
    // A read giving no bytes, at the end of output or past the deadline, leaves the answer
    // incomplete.
    if (n <= 0) break;
    if (inHeader) {
      if (buffer[0] != '\n') {
        header.push_back(buffer[0]);
        // A helper that never sends a newline is cut off after 64 header characters.
        failed = header.size() > 64;
        continue;
      }
      // A "none" line fails here, so it ends as no frame.
      if (!parseHeader(header, frame.width, frame.height)) {
        failed = true;
        continue;
      }
      frame.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    } else {
      filled += static_cast<std::size_t>(n);
      // Complete only at the exact byte count; bytes after the frame are never read.
      complete = filled == frame.rgba.size();
    }
  }
  process->closeOutput();
  // A helper still at work past the time allowed is stopped.
  if (!complete) process->kill();
  // The child is waited for in every case, complete or not.
  process->wait();
  if (!complete) return std::nullopt;
  return frame;
}
