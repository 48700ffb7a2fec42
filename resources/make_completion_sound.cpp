// Writes the scanner's completion sound, qrcode_completed.mp3: two short
// rising beeps (880 Hz then 1320 Hz, 0.12 s each with a soft fade), mono,
// 44.1 kHz, MP3, written by the tests' media writer. Run from the repository
// root:
//   g++ -std=c++20 resources/make_completion_sound.cpp \
//     $(pkg-config --cflags --libs libavformat libavcodec libavutil) -o /tmp/mksound \
//     && /tmp/mksound resources/qrcode_completed.mp3
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "../tests/support/TestMediaWriter.h"

namespace {

std::vector<float> makeTone() {
  const int rate = 44100;
  std::vector<float> samples;
  const double freqs[] = {880.0, 1320.0};
  for (double f : freqs) {
    const int n = static_cast<int>(rate * 0.12);
    for (int i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / rate;
      double fade = std::min(1.0, std::min(i, n - i) / (rate * 0.01));
      samples.push_back(static_cast<float>(0.5 * fade * std::sin(2 * M_PI * f * t)));
    }
    samples.insert(samples.end(), rate / 25, 0.0f);  // 40 ms of silence
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s out.mp3\n", argv[0]);
    return 2;
  }
  const std::vector<float> samples = makeTone();
  TestMediaWriter::Spec sound;
  sound.container = "mp3";
  sound.sampleRate = 44100;
  sound.audioBitRate = 64000;
  sound.seconds = static_cast<double>(samples.size()) / sound.sampleRate;
  sound.sound = [&samples](double t) {
    const auto i = static_cast<std::size_t>(std::llround(t * 44100));
    return i < samples.size() ? samples[i] : 0.0;
  };
  if (!TestMediaWriter::write(argv[1], sound)) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
