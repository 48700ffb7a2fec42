#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One decoded frame of a video as straight (not premultiplied) RGBA bytes,
// row after row from the top, 4 bytes per pixel.
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Still frames of videos, decoded with FFmpeg's libraries (loaded on first use; without
// them every call answers nothing and the first one logs why).
class VideoStill {
 public:
  // The frame shown at `seconds` (the last frame whose time is not after it;
  // the first frame for a time before the first frame), turned upright by the video track's rotation (its display
  // matrix, else its "rotate" tag), at the encoded pixel size. `source` is a local file path or an http or https URL;
  // no other protocol is opened. Nothing when the source cannot be opened or read, has no video track, the time lies
  // past its end or before its start, or the whole work takes longer than `timeoutSeconds`. Never throws.
  static std::optional<VideoFrame> frameAtTime(const std::string& source, double seconds, double timeoutSeconds = 20.0);

  // Whether frameAtTime has the helper program orbenta-still make the frame
  // (see VideoStillHelper), so that this process never loads FFmpeg for a
  // still; without a helper found it decodes here. Off by default; any thread.
  static void setUsesHelper(bool usesHelper);

  // Clockwise degrees (0, 90, 180 or 270) that turn the first video track of a
  // local file or http(s) URL upright; nothing when it cannot be opened.
  static std::optional<int> rotationOfVideo(const std::string& source, double timeoutSeconds = 20.0);
};
