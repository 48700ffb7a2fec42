#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "media/CallRecord.h"
#include "media/MediaBackend.h"

class ScriptedMediaBackend;

// A stream of the scripted engine: it plays nothing, lists what it was asked
// ("open URL", "play 1", "pause", "seek 12", "close") and reports what a test
// or a person answers for it. Its position runs on the run loop's clock:
// position = seek point + elapsed time × rate while playing.
class ScriptedMediaStream : public NSObject, public MediaStream {
 public:
  ScriptedMediaStream(std::string url, MediaBackend::EventHandler handler);

  // MediaStream:
  void playAtRate(double rate) override;
  void pause() override;
  void seek(double seconds) override;
  double position() const override;
  void close() override;
  void setFrameSink(FrameSink sink) override { frameSink_ = std::move(sink); }

  const std::string& url() const { return url_; }
  const std::vector<std::string>& calls() const { return calls_.calls(); }
  bool isOpen() const { return open_; }
  bool isPlaying() const { return playing_; }
  double rate() const { return rate_; }

  // --- Answers (safe from any thread; reported on the main loop's next turn;
  // nothing once the stream is closed) ---
  void answer(MediaEvent event);
  void playable() { answer(MediaEvent::of(MediaEventKind::Playable)); }
  void playthrough() { answer(MediaEvent::of(MediaEventKind::Playthrough)); }
  void stall() { answer(MediaEvent::of(MediaEventKind::Stalled)); }
  void setDuration(double seconds) { answer(MediaEvent::of(MediaEventKind::Duration, seconds)); }
  void end() { answer(MediaEvent::of(MediaEventKind::Ended)); }
  void fail(std::string error) { answer(MediaEvent::of(MediaEventKind::Failed, 0, std::move(error))); }
  // Shows a picture of one colour (0xRRGGBB) at once (main thread; nothing once closed).
  void showFrame(std::uint32_t rgb, int width = 16, int height = 9);
  // Answers after seconds on the run loop's clock (main thread).
  void answerAfter(double seconds, MediaEvent event);

 private:
  void deliver(const MediaEvent& event);
  std::string url_;
  MediaBackend::EventHandler handler_;
  FrameSink frameSink_;
  CallRecord calls_;
  bool open_ = true;
  bool playing_ = false;
  double rate_ = 1.0;
  double base_ = 0;
  double since_ = 0;
};

// The default media engine: it plays nothing and answers nothing by itself.
// A test answers each opened stream step by step, or sets a rule per URL
// that runs when such a stream opens (on the main thread).
class ScriptedMediaBackend : public NSObject, public MediaBackend {
 public:
  using Rule = std::function<void(const std::shared_ptr<ScriptedMediaStream>&)>;

  std::shared_ptr<MediaStream> open(const std::string& url, EventHandler handler) override;

  // Every stream opened, oldest first (closed ones too).
  const std::vector<std::shared_ptr<ScriptedMediaStream>>& streams() const { return streams_; }
  std::vector<std::shared_ptr<ScriptedMediaStream>> openStreams() const;
  // The newest stream, or nullptr.
  std::shared_ptr<ScriptedMediaStream> newest() const;
  // A rule for URLs the matcher accepts; the newest matching rule runs.
  void addRule(std::function<bool(const std::string& url)> matcher, Rule rule);

  // The shared engine as a scripted one (nullptr when another engine was set).
  static std::shared_ptr<ScriptedMediaBackend> shared();

 private:
  std::vector<std::shared_ptr<ScriptedMediaStream>> streams_;
  std::vector<std::pair<std::function<bool(const std::string&)>, Rule>> rules_;
};
