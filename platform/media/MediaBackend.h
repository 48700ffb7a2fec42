#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a media engine reports about an opened stream.
enum class MediaEventKind {
  Loading,      // fetching or buffering; nothing can play yet
  Playable,     // enough is there to start playing
  Playthrough,  // it can play to the end without stalling
  Stalled,      // playing ran out of data
  Duration,     // the length is known (MediaEvent::duration; NaN for a live stream)
  Ended,        // played to the end
  Failed,       // cannot be played (MediaEvent::error)
};

struct MediaEvent {
  MediaEventKind kind = MediaEventKind::Loading;
  double duration = std::numeric_limits<double>::quiet_NaN();
  std::string error;

  static MediaEvent of(MediaEventKind kind, double duration = std::numeric_limits<double>::quiet_NaN(),
                       std::string error = {}) {
    MediaEvent event;
    event.kind = kind;
    event.duration = duration;
    event.error = std::move(error);
    return event;
  }
};

// A decoded picture of a stream, for a view that shows the movie: opaque
// 0xFFRRGGBB pixels row after row (UIImage's layout), width × height values.
struct MediaFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// One opened URL of a media engine. Main thread only.
class MediaStream {
 public:
  // Takes the picture: its pixels may be moved on, not copied.
  using FrameSink = std::function<void(MediaFrame)>;
  virtual ~MediaStream() = default;

  // Plays at the rate (1 normal; above 1 fast forward; negative backward).
  virtual void playAtRate(double rate) = 0;
  virtual void pause() = 0;
  virtual void seek(double seconds) = 0;
  // Where playing stands, in seconds.
  virtual double position() const = 0;
  // Whether seek can move it (a live stream cannot).
  virtual bool isSeekable() const { return true; }
  // Ends the stream; it reports nothing afterwards.
  virtual void close() = 0;
  // Where decoded pictures go (an engine without pictures ignores it).
  virtual void setFrameSink(FrameSink sink) {}
};

// A media engine: players ask it to open a URL and then drive the stream.
// Events reach the handler on the main thread, never inline in open().
class MediaBackend {
 public:
  using EventHandler = std::function<void(const MediaEvent&)>;
  virtual ~MediaBackend() = default;

  virtual std::shared_ptr<MediaStream> open(const std::string& url, EventHandler handler) = 0;

  // The engine the players of the process use: a ScriptedMediaBackend unless
  // another was set.
  static std::shared_ptr<MediaBackend> shared();
  static void setShared(std::shared_ptr<MediaBackend> backend);
};
