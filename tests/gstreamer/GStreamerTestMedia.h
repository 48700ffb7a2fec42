#pragma once

// The media the GStreamer tests play, written once per test program with
// FFmpeg: a 3-second tone (AAC in ADTS, MP3), a 4-second clip (MPEG-4 video
// 96 × 64 and AAC in MP4, its index at the end), four 2-second
// transport-stream segments of the same picture for a live playlist, an
// 8-second clip (its index first), an 8-second MP3 and a phone's portrait clip (96 × 64 stored,
// to be turned a quarter clockwise).

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "media/GStreamerMediaBackend.h"
#include "support/TestMediaWriter.h"

// How long a test waits for what it checks: what only a fault reaches (a
// stream started by a helper of its own on a busy machine takes seconds).
inline constexpr double kGstTestLimit = 60;

// Whether what was set going around closed or failed streams has come
// back: no helper still plays a stream that is no longer open, and nothing
// waits to run on the main run loop.
inline bool gstTestHelpersAnswered(const GStreamerMediaBackend& backend) {
  if (RunLoop::main().hasPostedWork()) return false;
  std::size_t playing = 0;
  for (const auto& helper : backend.helpers()) playing += helper.playing ? 1 : 0;
  return playing <= backend.openStreams().size();
}

// Asks a playing stream's helper where it stands and waits for the answer:
// what the helper sent before it has then arrived, and the main run loop has
// run what that brought. Then a check that no further event came means it.
inline void gstTestRoundTrip(MediaStream& stream) {
  stream.position();
  RunLoop::main().runUntilIdle();
}

struct GStreamerTestMedia {
  std::string aac, mp3, mp4;
  std::string longMp4, rotatedMp4, longMp3;
  std::vector<std::string> segments;
};

inline const GStreamerTestMedia& gstreamerTestMedia() {
  static const GStreamerTestMedia media = [] {
    GStreamerTestMedia m;
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("gst-media-" + std::to_string(getpid()))).string();
    TestMediaWriter::Spec tone;
    tone.seconds = 3;
    m.aac = TestMediaWriter::bytes(scratch + ".aac", tone);
    tone.container = "mp3";
    m.mp3 = TestMediaWriter::bytes(scratch + ".mp3", tone);
    TestMediaWriter::Spec clip;
    clip.container = "mp4";
    clip.seconds = 4;
    clip.video = true;
    clip.fastStart = false;  // the index at the end: the player asks for it with a range request
    m.mp4 = TestMediaWriter::bytes(scratch + ".mp4", clip);
    for (int i = 0; i < 4; ++i) {
      TestMediaWriter::Spec segment = clip;
      segment.container = "mpegts";
      segment.seconds = 2;
      segment.startSeconds = 2.0 * i;
      m.segments.push_back(TestMediaWriter::bytes(scratch + ".ts", segment));
    }
    tone.seconds = 8;
    m.longMp3 = TestMediaWriter::bytes(scratch + ".mp3", tone);
    TestMediaWriter::Spec longClip = clip;
    longClip.seconds = 8;
    longClip.fastStart = true;
    m.longMp4 = TestMediaWriter::bytes(scratch + ".mp4", longClip);
    TestMediaWriter::Spec portrait = clip;
    portrait.rotation = 90;
    m.rotatedMp4 = TestMediaWriter::bytes(scratch + ".mp4", portrait);
    return m;
  }();
  return media;
}
