#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/MediaBackend.h"

class GStreamerHelperStream;
struct GStreamerHelperPool;

// The media engine that really plays: GStreamer, in a helper program of our
// own (orbenta-media), one process for each stream playing, so the program
// never loads GStreamer and a fault inside it ends that stream's helper,
// never the program nor the other streams: the stream then fails as one that
// cannot be played. A helper whose stream has closed waits, its plugins
// loaded, for the next stream for two minutes (one helper waits at most; the
// others end), so a stream after the first starts about as fast as GStreamer
// in a warm process.
// Pictures come through shared memory; the helper plays the sound itself.
// Helpers start with the environment the program started with, and
// GStreamer's plugin registry is made ahead when the user has none. Where the
// helper or GStreamer is missing, every stream fails with a clear error and
// the rest of the program runs on.
//
// It opens http and https URLs and files inside the sandbox; any other URL
// fails. A stream of an http or https URL reaches only http and https at
// every depth (a playlist's variants, segments, keys, init sections and every
// redirect); only a file's stream may open files. A waiting helper that died
// is never handed a stream, and a stream whose helper ended before it said a
// word of it opens once more in a fresh helper. Events reach the handler on the main thread on a later turn. When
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
    int helperProcess = -1;       // the process playing it
    unsigned questionsAsked = 0;  // of its helper, waiting for the answer (tests)
  };
  std::vector<StreamState> openStreams() const;

  // The helper processes alive: playing a stream, or waiting for the next.
  struct HelperState {
    int process = -1;
    bool playing = false;
    bool waiting = false;   // its stream closed, it waits for the next one
    int streamsPlayed = 0;  // streams opened in it so far (one pipeline each)
  };
  std::vector<HelperState> helpers() const;

  // Finds the helper now (the first open does it otherwise), and has
  // GStreamer's registry made when the user has none. Answers whether it is
  // there; else *error says why, the same on every later call.
  bool load(std::string* error = nullptr);

  // Where the helper is looked for, in order: ORBENTA_MEDIA_HELPER, next to
  // the running program, the build folder.
  static std::vector<std::string> helperPaths();
  // Tests: look only here from now on (empty: the usual places); takes effect
  // for backends made afterwards.
  static void setHelperPathForTesting(std::string path);
  // Tests: a helper waits this long for the next stream before it ends (0:
  // the usual two minutes).
  static void setHelperWaitForTesting(double seconds);
  // Tests: helpers start with this environment instead of the program's
  // start environment (nullopt: that again).
  static void setHelperEnvironmentForTesting(std::optional<std::vector<std::string>> environment);

  // What the engine may open of a URL: an http or https URL as it is; a file
  // URL or absolute path inside the sandbox as its real path; else empty.
  static std::string playableLocation(const std::string& url);

 private:
  Options options_;
  mutable std::mutex mutex_;
  bool tried_ = false;
  std::string error_;
  std::string helper_;
  std::vector<std::weak_ptr<GStreamerHelperStream>> streams_;
  std::shared_ptr<GStreamerHelperPool> pool_;
};
