#pragma once

#include <optional>
#include <string>
#include <vector>

#include "media/VideoStill.h"

// Video stills made by a helper program of its own (orbenta-still, beside
// the program) rather than in the calling process: FFmpeg's libraries (with
// the codec libraries they bring, some 20 MB) are loaded by the helper for
// one frame and go with it, instead of staying loaded in the program for its
// life. The helper runs VideoStill::frameAtTime and writes the frame to its
// standard output: the line "orbenta-still WIDTH HEIGHT", then the RGBA bytes.
class VideoStillHelper {
 public:
  // The frame as VideoStill::frameAtTime answers it, made by the helper at
  // `helper`; nothing when the helper answers nothing, cannot run, or takes
  // longer than the time allowed (then it is stopped).
  static std::optional<VideoFrame> frameAtTime(const std::string& helper, const std::string& source, double seconds,
                                               double timeoutSeconds);
  // Where the helper is looked for: $ORBENTA_STILL_HELPER, beside the
  // program, then where the build put it; the first that exists, else "".
  static std::string findHelper();

  // The helper's side: writes the frame (or nothing: "none") to the
  // descriptor; false when it could not be written.
  static bool writeFrame(int descriptor, const std::optional<VideoFrame>& frame);
};
