#pragma once

// Small MPEG-4 clips for the tests of video stills and exports, written by
// TestMediaWriter.

#include <cmath>
#include <cstdint>
#include <string>

#include "support/TestMediaWriter.h"

namespace TestVideoClip {

struct Options {
  int rotation = 0;        // clockwise degrees a player turns the picture (display matrix)
  bool fastStart = false;  // index before the samples
  int frames = 10;         // video frames at 10 a second
  bool video = true;
  bool audio = false;  // a quiet AAC track as long as the frames
};

// A clip as the options say, 64 × 32 pixels. Each frame is red on its left
// half and blue on its right half; the top 8 rows are a grey whose level is
// 20 times the frame index, so a still shows which frame it came from.
inline bool writeWith(const std::string& path, const Options& o) {
  TestMediaWriter::Spec spec;
  spec.container = "mp4";
  spec.seconds = o.frames / 10.0;
  spec.video = o.video;
  spec.width = 64;
  spec.height = 32;
  spec.fps = 10;
  spec.keyFrameInterval = 3;
  spec.quantizer = 2;
  spec.rotation = o.rotation;
  spec.fastStart = o.fastStart;
  spec.picture = [](int x, int y, double t, int width, int height) -> std::uint32_t {
    if (y < 8) {
      const auto grey = static_cast<std::uint32_t>(20 * std::lround(t * 10) % 256);
      return grey << 16 | grey << 8 | grey;
    }
    return x < width / 2 ? 0xFF0000 : 0x0000FF;
  };
  spec.audio = o.audio;  // quiet
  spec.sampleRate = 8000;
  spec.audioBitRate = 16000;
  spec.sound = [](double) { return 0.0; };
  return TestMediaWriter::write(path, spec);
}

// The clip of the video-still tests: 10 frames, no audio.
inline bool write(const std::string& path, int rotation, bool fastStart = false) {
  Options o;
  o.rotation = rotation;
  o.fastStart = fastStart;
  return writeWith(path, o);
}

}  // namespace TestVideoClip
