/*
 * Holds the process-wide media backend slot behind a mutex, plus the scripted backend and streams
 * used when no real engine is set. The backend keeps every stream it opens and runs on each the
 * newest rule whose matcher accepts the URL. A stream logs each call as text and derives its
 * position from a base, a start instant on the main run loop's clock and a rate. Answered events
 * reach the owner's handler on the main loop only while the stream is open.
 */
#include "media/ScriptedMediaBackend.h"

#include <cstdio>
#include <mutex>

#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"

namespace {

std::string scriptedMediaNumber(double value) { return NumberText::general(value); }

std::mutex& sharedBackendMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<MediaBackend>& sharedBackendSlot() {
  static std::shared_ptr<MediaBackend> backend = std::make_shared<ScriptedMediaBackend>();
  return backend;
}

}  // namespace

// ---------------------------------------------------------------- MediaBackend

std::shared_ptr<MediaBackend> MediaBackend::shared() {
  std::lock_guard lock(sharedBackendMutex());
  return sharedBackendSlot();
}

void MediaBackend::setShared(std::shared_ptr<MediaBackend> backend) {
  std::lock_guard lock(sharedBackendMutex());
  // Setting null installs a fresh scripted backend, so shared() never answers null.
  sharedBackendSlot() = backend ? std::move(backend) : std::make_shared<ScriptedMediaBackend>();
}

// ---------------------------------------------------------------- stream

ScriptedMediaStream::ScriptedMediaStream(std::string url, MediaBackend::EventHandler handler)
    : url_(std::move(url)), handler_(std::move(handler)) {
  calls_.add("open " + url_);
  since_ = RunLoop::main().now();
}

void ScriptedMediaStream::playAtRate(double rate) {
  if (!open_) return;
  // The elapsed part is folded into base_ before the rate changes: base 10, playing at rate 1 for
  // 5 s, then play 2 gives base 15, and later position = 15 + elapsed × 2.
  base_ = position();
  since_ = RunLoop::main().now();
  rate_ = rate;
  playing_ = true;
  calls_.add("play " + scriptedMediaNumber(rate));
}

void ScriptedMediaStream::pause() {
  if (!open_) return;
  base_ = position();
  playing_ = false;
  calls_.add("pause");
}

void ScriptedMediaStream::seek(double seconds) {
  if (!open_) return;
  // The playing state is kept; since_ restarts so elapsed time counts from the seek point.
  base_ = seconds;
  since_ = RunLoop::main().now();
  calls_.add("seek " + scriptedMediaNumber(seconds));
}

double ScriptedMediaStream::position() const {
  if (!playing_) return base_;
  // For example base 12, rate 0.5, 4 s since since_: 12 + 4 × 0.5 = 14.
  return base_ + (RunLoop::main().now() - since_) * rate_;
}

void ScriptedMediaStream::close() {
  if (!open_) return;
  base_ = position();
  playing_ = false;
  open_ = false;
  // With handler_ and frameSink_ cleared, answers still queued and later frames reach nothing.
  handler_ = nullptr;
  frameSink_ = nullptr;
  calls_.add("close");
}

void ScriptedMediaStream::showFrame(std::uint32_t rgb, int width, int height) {
  if (!open_ || !frameSink_) return;
  MediaFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u | rgb);
  auto sink = frameSink_;  // the sink may close the stream
  sink(std::move(frame));
}

void ScriptedMediaStream::answer(MediaEvent event) {
  // Queued answers hold the stream weakly, so a stream released before its turn drops them.
  auto weak = weakSelf<ScriptedMediaStream>();
  RunLoop::main().post([weak, event = std::move(event)] {
    if (auto self = weak.lock()) self->deliver(event);
  });
}

void ScriptedMediaStream::answerAfter(double seconds, MediaEvent event) {
  auto weak = weakSelf<ScriptedMediaStream>();
  RunLoop::main().dispatchAfter(seconds, [weak, event = std::move(event)] {
    if (auto self = weak.lock()) self->deliver(event);
  });
}

void ScriptedMediaStream::deliver(const MediaEvent& event) {
  if (!open_ || !handler_) return;
  // Ending or failing freezes the position as pause does.
  if (event.kind == MediaEventKind::Ended || event.kind == MediaEventKind::Failed) {
    base_ = position();
    playing_ = false;
  }
  auto handler = handler_;  // the handler may close the stream
  handler(event);
}

// ---------------------------------------------------------------- backend

std::shared_ptr<MediaStream> ScriptedMediaBackend::open(const std::string& url, EventHandler handler) {
  auto stream = std::make_shared<ScriptedMediaStream>(url, std::move(handler));
  streams_.push_back(stream);
  // Rules are searched newest first and only one runs, during open before the stream is returned;
  // its answers are posted, so they arrive after open returns.
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (it->first(url)) {
      it->second(stream);
      break;
    }
  }
  return stream;
}

std::vector<std::shared_ptr<ScriptedMediaStream>> ScriptedMediaBackend::openStreams() const {
  std::vector<std::shared_ptr<ScriptedMediaStream>> list;
  for (const auto& stream : streams_) {
    if (stream->isOpen()) list.push_back(stream);
  }
  return list;
}

std::shared_ptr<ScriptedMediaStream> ScriptedMediaBackend::newest() const {
  return streams_.empty() ? nullptr : streams_.back();
}

void ScriptedMediaBackend::addRule(std::function<bool(const std::string& url)> matcher, Rule rule) {
  rules_.emplace_back(std::move(matcher), std::move(rule));
}

std::shared_ptr<ScriptedMediaBackend> ScriptedMediaBackend::shared() {
  return std::dynamic_pointer_cast<ScriptedMediaBackend>(MediaBackend::shared());
}
