#include "media/GStreamerHelperStream.h"

#include <utility>

#include "foundation/RunLoop.h"
#include "media/GStreamerHelperPool.h"

namespace {

// How long a question to the helper may take before the answer is given up:
// where the stream stands, and a step of the virtual clock (which waits for
// the pipeline to settle, up to a few seconds a step).
constexpr auto kMediaQueryPatience = std::chrono::seconds(2);
constexpr auto kMediaClockPatience = std::chrono::seconds(30);

}  // namespace

std::shared_ptr<GStreamerHelperStream> GStreamerHelperStream::start(const std::shared_ptr<GStreamerHelperPool>& pool,
                                                                    const std::string& helper,
                                                                    const std::string& location, bool mute,
                                                                    MediaBackend::EventHandler handler,
                                                                    std::string* error) {
  auto stream = std::make_shared<GStreamerHelperStream>(location, mute, std::move(handler));
  stream->helper_ = helper;
  stream->pool_ = pool;
  if (!stream->useHelper(pool, error)) return nullptr;
  if (RunLoop::main().isVirtualClock()) {
    std::weak_ptr<GStreamerHelperStream> weak = stream;
    stream->clockObservation_ = RunLoop::main().addVirtualClockObserver([weak](double now) {
      if (auto self = weak.lock()) self->followVirtualClock(now);
    });
  }
  return stream;
}

bool GStreamerHelperStream::useHelper(const std::shared_ptr<GStreamerHelperPool>& pool, std::string* error) {
  for (;;) {
    auto link = pool->take(helper_, error);
    if (!link) return false;
    bool now = false;
    {
      std::lock_guard lock(link->streamMutex);
      link->reserved = false;
      // Ended meanwhile (its reading thread has looked for a stream to move): another one.
      if (link->gone) continue;
      if (link->closing) {
        link->next = weak_from_this();  // its reading thread attaches it once closed
      } else {
        link->stream = weak_from_this();
        now = true;
      }
    }
    link_ = link;
    ++link->streamsPlayed;
    if (now) attach();
    return true;
  }
}

void GStreamerHelperStream::attach() {
  if (closed_) {
    // Closed while it waited for the helper: the helper is free again.
    {
      std::lock_guard lock(link_->streamMutex);
      if (link_->stream.lock().get() == this) link_->stream.reset();
    }
    link_->release();
    return;
  }
  attached_ = true;
  link_->heard = false;
  link_->send(media_helper::Writer(media_helper::Message::Open)
                  .str(location_)
                  .u8(mute_)
                  .u8(RunLoop::main().isVirtualClock())
                  .f64(RunLoop::main().now()));
  if (askedSeek_) seek(*std::exchange(askedSeek_, std::nullopt));
  if (askedRate_) {
    const double rate = *std::exchange(askedRate_, std::nullopt);
    if (rate != 0) {
      playAtRate(rate);
    } else {
      pause();
    }
  }
}

void GStreamerHelperStream::startElsewhere() {
  if (closed_ || attached_) return;
  std::string error = "The stream cannot be played: no media engine could start";
  auto pool = pool_.lock();
  if (pool && useHelper(pool, &error)) return;
  deliver(MediaEvent::of(MediaEventKind::Failed, 0, error));
}

void GStreamerHelperStream::helperEnded(const GStreamerHelperLink* link, bool unheard, const std::string& why) {
  if (closed_ || link_.get() != link) return;
  if (unheard && attached_ && !reopened_) {
    reopened_ = true;
    attached_ = false;
    link_.reset();
    askedRate_ = lastRate_;
    askedSeek_ = lastSeek_;
    std::string error = why;
    if (auto pool = pool_.lock(); pool && useHelper(pool, &error)) return;
  }
  deliver(MediaEvent::of(MediaEventKind::Failed, 0, why));
}

bool GStreamerHelperStream::ask(const media_helper::Writer& message, std::uint32_t id,
                                std::chrono::seconds patience) const {
  if (!attached_) return false;
  std::unique_lock lock(link_->mutex);
  if (link_->gone) return false;
  link_->awaited = id;
  link_->answer = false;
  lock.unlock();
  if (!link_->send(message)) return false;
  lock.lock();
  return link_->answered.wait_for(lock, patience, [&] { return link_->answer || link_->gone.load(); }) && link_->answer;
}

void GStreamerHelperStream::query() const {
  if (closed_ || link_->gone) return;
  const std::uint32_t id = nextQuestion_++;
  if (!ask(media_helper::Writer(media_helper::Message::Query).u32(id), id, kMediaQueryPatience)) return;
  std::lock_guard lock(link_->mutex);
  position_ = link_->position;
  seekable_ = link_->seekable;
}

void GStreamerHelperStream::followVirtualClock(double now) {
  if (closed_ || !attached_ || link_->gone) return;
  const std::uint32_t id = nextQuestion_++;
  if (!ask(media_helper::Writer(media_helper::Message::Clock).u32(id).f64(now), id, kMediaClockPatience) &&
      !link_->gone) {
    // A helper that cannot follow the clock would hold the program: it ends,
    // and the stream fails as for a helper that fell over.
    link_->process->kill();
  }
}

void GStreamerHelperStream::deliver(const MediaEvent& event) {
  if (event.kind == MediaEventKind::Ended || event.kind == MediaEventKind::Failed) playing_ = false;
  if (closed_ || !handler_) return;
  auto handler = handler_;  // the handler may close the stream
  handler(event);
}

void GStreamerHelperStream::deliverFrame() {
  std::optional<MediaFrame> frame;
  if (!link_) return;  // between a helper that ended and the next
  {
    std::lock_guard lock(link_->frameMutex);
    frame.swap(link_->pendingFrame);
  }
  if (closed_ || !frame || !frameSink_) return;
  auto sink = frameSink_;  // the sink may close the stream
  sink(std::move(*frame));
}

void GStreamerHelperStream::close() {
  if (closed_) return;
  if (attached_) query();  // where it stopped stays readable
  closed_ = true;
  playing_ = false;
  clockObservation_.cancel();
  handler_ = nullptr;
  frameSink_ = nullptr;
  if (!link_) return;
  if (!attached_) {
    // Still waiting for its helper to close the last stream: it no longer
    // opens there (or, about to, gives the helper back when it would).
    std::lock_guard lock(link_->streamMutex);
    if (link_->next.lock().get() == this) link_->next.reset();
    return;
  }
  link_->closing = true;
  // The helper ends the stream and answers; a helper gone or unable to hear
  // it is ended.
  if (!link_->send(media_helper::Writer(media_helper::Message::Close))) link_->end();
}

