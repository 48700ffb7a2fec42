/*
 * Runs the helper's side of the protocol on one GLib main loop: each packet from the program is a
 * command handed to the single open GstPlayback, and that stream's events, pictures and answers go
 * back as packets. The host callbacks set up in run let the stream post work to this loop and
 * follow the program's virtual clock from any thread. Pictures travel through two shared slots,
 * each flagged unread until the program takes it. attach comes before run, and a failure recorded
 * by failAtStart surfaces as the next opened stream's Failed event.
 */
#include "gstreamer/GstHelper.h"

#include <glib-unix.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "gstreamer/GstPlayback.h"

// The host is shared so the stream and its posted tasks can hold it.
GstHelper::GstHelper() : host_(std::make_shared<GstHostRef>()) {}

bool GstHelper::attach(std::string* error) {
  void* frames = mmap(nullptr, media_helper::kFramesBytes, PROT_READ | PROT_WRITE, MAP_SHARED,
                      media_helper::kFramesDescriptor, 0);
  // frames_ then stays null, and main records the failure, so open reports it instead of starting
  // a stream.
  if (frames == MAP_FAILED) {
    *error = std::string("the picture slots could not be shared: ") + std::strerror(errno);
    return false;
  }
  frames_ = static_cast<std::uint8_t*>(frames);
  return true;
}

void GstHelper::run() {
  auto& host = host_->host;
  // Any thread may post: the task is moved to the heap, run once on the main loop, and freed by
  // the source's destroy callback.
  host.post = [](std::function<void()> task) {
    auto* held = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  };
  host.isVirtualClock = [this] { return virtualClock_; };
  host.now = [this] { return now_; };
  // Only one observer is kept; a later call replaces it, and cancelling the subscription clears
  // it.
  host.observeVirtualClock = [this](std::function<void(double)> observer) {
    clockObserver_ = std::move(observer);
    return Subscription([this] { clockObserver_ = nullptr; });
  };
  // Readable, hang-up and error all lead to readCommand, where a hang-up reads as zero bytes and
  // ends the process.
  g_unix_fd_add(
      media_helper::kSocketDescriptor, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](gint, GIOCondition, gpointer self) -> gboolean {
        static_cast<GstHelper*>(self)->readCommand();
        return G_SOURCE_CONTINUE;
      },
      this);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
}

void GstHelper::send(const media_helper::Writer& message) {
  const auto& bytes = message.bytes();
  // The program gone (any thread may send): nothing is left to play for.
  if (::send(media_helper::kSocketDescriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 && errno != EINTR)
    _exit(0);
}

void GstHelper::finish() { _exit(0); }

// ---------------------------------------------------------------- the program's commands

void GstHelper::readCommand() {
  char buffer[media_helper::kMaxMessageBytes];
  // The socket keeps packet boundaries, so one recv yields exactly one command.
  const ssize_t got = recv(media_helper::kSocketDescriptor, buffer, sizeof buffer, 0);
  // An interrupted or empty read waits for the next wake-up; zero bytes or another error means the
  // program hung up.
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) finish();
  media_helper::Reader in(buffer, static_cast<std::size_t>(got));
  using media_helper::Message;
  switch (in.type()) {
    case Message::Open:
      return onOpen(in);
    case Message::Play:
      return onPlay(in);
    case Message::Pause:
      return onPause();
    case Message::Seek:
      return onSeek(in);
    case Message::Clock:
      return onClock(in);
    case Message::Query:
      return onQuery(in);
    case Message::Close:
      return closeStream();
    default:
      return;
  }
}

void GstHelper::onOpen(media_helper::Reader& in) {
  const std::string url = in.str();
  // These are stored before the stream starts because GstPlayback::start reads mute and the clock
  // kind through the host.
  host_->host.mute = in.u8() != 0;
  virtualClock_ = in.u8() != 0;
  now_ = in.f64();
  if (!in.ok() || stream_) return;
  open(url);
}

void GstHelper::onPlay(media_helper::Reader& in) {
  const double rate = in.f64();
  if (stream_ && in.ok()) stream_->playAtRate(rate);
}

void GstHelper::onPause() {
  if (stream_) stream_->pause();
}

void GstHelper::onSeek(media_helper::Reader& in) {
  const double seconds = in.f64();
  if (stream_ && in.ok()) stream_->seek(seconds);
}

void GstHelper::onClock(media_helper::Reader& in) {
  const std::uint32_t id = in.u32();
  const double now = in.f64();
  if (!in.ok()) return;
  now_ = now;
  if (clockObserver_) clockObserver_(now);
  // What the step made GStreamer report goes out before the answer, as
  // it would reach the program's run loop before the step returned.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  send(media_helper::Writer(media_helper::Message::Clocked).u32(id));
}

void GstHelper::onQuery(media_helper::Reader& in) {
  const std::uint32_t id = in.u32();
  // Without a stream the answer is position 0, not seekable.
  const double position = stream_ ? stream_->position() : 0;
  const bool seekable = stream_ && stream_->isSeekable();
  send(media_helper::Writer(media_helper::Message::State).u32(id).f64(position).u8(seekable));
}

void GstHelper::closeStream() {
  if (stream_) stream_->close();  // joins the stream's threads
  stream_.reset();
  virtualClock_ = false;
  // What the stream held goes back to the system while the helper waits.
  malloc_trim(0);
  send(media_helper::Writer(media_helper::Message::Closed));
}

// ---------------------------------------------------------------- the stream

void GstHelper::open(const std::string& url) {
  // The picture slots are this stream's: the program no longer reads those
  // of the last one.
  if (frames_) {
    for (auto& unread : media_helper::frameSlotHeader(frames_)->unread) unread.store(0, std::memory_order_release);
  }
  // With 1 as the last slot, the first picture tries slot 0 (1 - 1).
  lastSlot_ = 1;
  auto handler = [this](const MediaEvent& event) {
    send(media_helper::Writer(media_helper::Message::Event)
             .u8(static_cast<std::uint8_t>(event.kind))
             .f64(event.duration)
             .str(event.error));
  };
  // A failure recorded at start makes every open fail with its text instead of playing.
  std::string error = startError_;
  if (error.empty()) {
    stream_ = std::make_shared<GstPlayback>(host_, handler);
    stream_->setFrameWriter([this](int width, int height, const std::uint8_t* rows, std::size_t stride) {
      writeFrame(width, height, rows, stride);
    });
    if (stream_->start(url, &error)) return;
    // Closing before the reset joins whatever threads the failed start already began.
    stream_->close();
    stream_.reset();
  }
  handler(MediaEvent::of(MediaEventKind::Failed, 0, error));
}

void GstHelper::writeFrame(int width, int height, const std::uint8_t* rows, std::size_t stride) {
  // For example 1920 × 1080 needs 8,294,400 bytes; a picture larger than a slot is dropped.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (bytes > media_helper::kFrameSlotBytes) return;
  auto* header = media_helper::frameSlotHeader(frames_);
  int slot = -1;
  // The slot not written last is tried first, so the program can still read the newest picture
  // while the next one fills: with lastSlot_ 0 the order is 1, then 0.
  for (int candidate : {1 - lastSlot_, lastSlot_}) {
    if (header->unread[candidate].load(std::memory_order_acquire) == 0) {
      slot = candidate;
      break;
    }
  }
  if (slot < 0) return;
  auto* out = reinterpret_cast<std::uint32_t*>(media_helper::frameSlot(frames_, slot));
  for (int y = 0; y < height; ++y) {
    // BGRx in memory is 0x??RRGGBB on this little-endian machine.
    const auto* row = reinterpret_cast<const std::uint32_t*>(rows + stride * static_cast<std::size_t>(y));
    std::uint32_t* to = out + static_cast<std::size_t>(width) * y;
    // The x byte of BGRx is not defined, so alpha is forced to 0xFF to make the pixel opaque.
    for (int x = 0; x < width; ++x) to[x] = row[x] | 0xFF000000u;
  }
  // The release store comes after the pixels, so a reader that sees the flag set sees the whole
  // picture.
  header->unread[slot].store(1, std::memory_order_release);
  lastSlot_ = slot;
  send(media_helper::Writer(media_helper::Message::Frame).u8(static_cast<std::uint8_t>(slot)).i32(width).i32(height));
}
