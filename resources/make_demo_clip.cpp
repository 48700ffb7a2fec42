// Writes the demo portal's video clip, riverside.mp4: four seconds of an
// evening sky over the river (a sun sinking through a warm gradient, the
// city's skyline in front), 320 × 180 at 15 frames a second, MPEG-4 video in
// an MP4 file, written by the tests' media writer. Run from the repository
// root:
//   g++ -std=c++20 resources/make_demo_clip.cpp \
//     $(pkg-config --cflags --libs libavformat libavcodec libavutil) -o /tmp/mkclip \
//     && /tmp/mkclip demo/data/riverside.mp4
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "../tests/support/TestMediaWriter.h"

namespace {

constexpr int kClipWidth = 320;
constexpr int kClipHeight = 180;
constexpr int kClipFps = 15;
constexpr int kClipSeconds = 4;

struct ClipRgb {
  double r, g, b;
};

// The picture at frame i, as RGB.
ClipRgb clipPixel(int x, int y, int i) {
  const double t = static_cast<double>(i) / (kClipFps * kClipSeconds);
  const double v = static_cast<double>(y) / kClipHeight;
  // Sky: orange at the horizon to deep blue above, darkening as the sun sets.
  const double dusk = 1.0 - 0.4 * t;
  ClipRgb sky{(0.15 + 0.85 * v) * dusk, (0.12 + 0.45 * v) * dusk, (0.45 - 0.25 * v) * dusk};
  // The sun sinks towards the river.
  const double sx = kClipWidth * 0.62, sy = kClipHeight * (0.35 + 0.3 * t), sr = 18;
  const double d = std::hypot(x - sx, y - sy);
  if (d < sr)
    sky = {1.0, 0.85 - 0.3 * t, 0.45};
  else if (d < sr * 2.2) {
    const double glow = 1.0 - (d - sr) / (sr * 1.2);
    sky.r += 0.4 * glow, sky.g += 0.25 * glow;
  }
  // The river in the lower quarter reflects the sky, with ripples.
  const double river = kClipHeight * 0.75;
  if (y > river) {
    const double ripple = 0.08 * std::sin(x * 0.15 + i * 0.6 + y * 0.8);
    ClipRgb mirror = clipPixel(x, static_cast<int>(2 * river - y), i);
    return {mirror.r * 0.6 + ripple, mirror.g * 0.6 + ripple, mirror.b * 0.7 + ripple};
  }
  // The skyline along the river bank.
  unsigned seed = static_cast<unsigned>(x / 14) * 2654435761u;
  const double building = river - (12 + (seed >> 24) % 40);
  if (y > building) return {0.08, 0.07, 0.12};
  return sky;
}

std::uint32_t clipByte(double value) { return static_cast<std::uint32_t>(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s out.mp4\n", argv[0]);
    return 2;
  }
  TestMediaWriter::Spec clip;
  clip.container = "mp4";
  clip.seconds = kClipSeconds;
  clip.video = true;
  clip.width = kClipWidth;
  clip.height = kClipHeight;
  clip.fps = kClipFps;
  clip.videoBitRate = 150000;
  clip.fastStart = false;
  clip.audio = false;
  clip.picture = [](int x, int y, double t, int, int) {
    const ClipRgb c = clipPixel(x, y, static_cast<int>(std::lround(t * kClipFps)));
    return clipByte(c.r) << 16 | clipByte(c.g) << 8 | clipByte(c.b);
  };
  if (!TestMediaWriter::write(argv[1], clip)) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
