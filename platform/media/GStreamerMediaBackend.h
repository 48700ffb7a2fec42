#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/MediaBackend.h"

class GStreamerTrackedStream;

// The media engine that really plays: GStreamer, in a module of our own
// (liborbenta_gstreamer.so) loaded with dlopen on the first open(), so the
// program starts without GStreamer's libraries. Where the module or
// GStreamer is missing, every stream fails with a clear error and the rest
// of the program runs on.
//
// It opens http and https URLs and files inside the sandbox; any other URL
// fails. Events reach the handler on the main thread on a later turn. When
// the main run loop runs on its virtual clock, a stream's position follows
// that clock exactly.
class GStreamerMediaBackend : public MediaBackend {
 public:
  struct Options {
    bool mute = false;  // audio to a null sink, never to the sound device
  };
  GStreamerMediaBackend() : GStreamerMediaBackend(Options{}) {}
  explicit GStreamerMediaBackend(Options options);
  ~GStreamerMediaBackend() override;

  std::shared_ptr<MediaStream> open(const std::string& url, EventHandler handler) override;

  // The streams open now, oldest first (for a person at the terminal).
  struct StreamState {
    std::string url;
    bool playing = false;  // told to play and not ended, failed or paused since
    double position = 0;
  };
  std::vector<StreamState> openStreams() const;

  // Loads the engine now (the first open does it otherwise). Answers whether
  // it runs; else *error says why, the same on every later call.
  bool load(std::string* error = nullptr);

  // Where the module is looked for, in order: ORBENTA_GSTREAMER_MODULE, next
  // to the running program, the build folder.
  static std::vector<std::string> modulePaths();
  // Tests: look only here from now on (empty: the usual places); takes effect
  // for backends made afterwards.
  static void setModulePathForTesting(std::string path);

  // What the engine may open of a URL: an http or https URL as it is; a file
  // URL or absolute path inside the sandbox as its real path; else empty.
  static std::string playableLocation(const std::string& url);

 private:
  Options options_;
  mutable std::mutex mutex_;
  bool tried_ = false;
  std::string error_;
  std::shared_ptr<MediaBackend> engine_;
  std::vector<std::weak_ptr<GStreamerTrackedStream>> streams_;
};
