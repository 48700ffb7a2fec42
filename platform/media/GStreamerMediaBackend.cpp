#include "media/GStreamerMediaBackend.h"

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "foundation/ChildProcess.h"
#include "foundation/HelperLocator.h"
#include "foundation/NSLog.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "media/MediaHelperProtocol.h"

#ifndef ORBENTA_MEDIA_HELPER
#define ORBENTA_MEDIA_HELPER ""
#endif

extern char** environ;

namespace {

constexpr const char* kMediaHelperName = "orbenta-media";
// How long a question to the helper may take before the answer is given up:
// where the stream stands, and a step of the virtual clock (which waits for
// the pipeline to settle, up to a few seconds a step).
constexpr auto kMediaQueryPatience = std::chrono::seconds(2);
constexpr auto kMediaClockPatience = std::chrono::seconds(30);
// A helper told to close its stream that has not done so after this long is killed.
constexpr auto kMediaClosePatience = std::chrono::seconds(5);
// How long a helper waits for the next stream before it ends: its plugins
// loaded, it starts a stream about as fast as GStreamer in a warm process,
// and holds some 40 MB while it waits.
constexpr double kMediaHelperWaitSeconds = 120;

// The environment the program started with, taken before main runs: the
// helpers start with it, not with what the program's own engines set for
// themselves later (the web engine points the toolkit's cache, data and
// configuration folders into the sandbox, where GStreamer would build its
// plugin registry anew).
std::vector<std::string> gstreamerCopyEnvironment() {
  std::vector<std::string> copy;
  for (char** entry = environ; entry && *entry; ++entry) copy.emplace_back(*entry);
  return copy;
}
const std::vector<std::string> kGStreamerStartEnvironment = gstreamerCopyEnvironment();

struct GStreamerHelperState {
  std::mutex mutex;
  std::string pathForTesting;
  double waitSeconds = kMediaHelperWaitSeconds;
  std::optional<std::vector<std::string>> environmentForTesting;
};

GStreamerHelperState& gstreamerHelperState() {
  static auto* state = new GStreamerHelperState();
  return *state;
}

std::chrono::steady_clock::duration gstreamerHelperWait() {
  auto& state = gstreamerHelperState();
  std::lock_guard lock(state.mutex);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(state.waitSeconds));
}

std::vector<std::string> gstreamerHelperEnvironment() {
  auto& state = gstreamerHelperState();
  std::lock_guard lock(state.mutex);
  return state.environmentForTesting ? *state.environmentForTesting : kGStreamerStartEnvironment;
}

// The value of a variable of an environment ("" when it has none).
std::string gstreamerVariable(const std::vector<std::string>& environment, const std::string& name) {
  for (const auto& entry : environment) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return {};
}

// Whether GStreamer's plugin registry is there for a helper of this
// environment: the file it names, else one in the user's cache folder.
bool gstreamerRegistryExists(const std::vector<std::string>& environment) {
  for (const char* named : {"GST_REGISTRY_1_0", "GST_REGISTRY"}) {
    const std::string file = gstreamerVariable(environment, named);
    if (!file.empty()) return access(file.c_str(), R_OK) == 0;
  }
  std::string cache = gstreamerVariable(environment, "XDG_CACHE_HOME");
  if (cache.empty() || cache[0] != '/') {
    const std::string home = gstreamerVariable(environment, "HOME");
    if (home.empty()) return true;  // no folder of the user's: nothing to make ahead
    cache = home + "/.cache";
  }
  glob_t found{};
  const std::string pattern = cache + "/gstreamer-1.0/registry.*.bin";
  const bool exists = glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return exists;
}

// A stream that cannot play: it reports the error once and does nothing else.
class GStreamerUnplayableStream : public MediaStream, public std::enable_shared_from_this<GStreamerUnplayableStream> {
 public:
  explicit GStreamerUnplayableStream(MediaBackend::EventHandler handler) : handler_(std::move(handler)) {}
  void report(std::string error) {
    std::weak_ptr<GStreamerUnplayableStream> weak = weak_from_this();
    RunLoop::main().post([weak, error = std::move(error)] {
      auto self = weak.lock();
      if (!self || !self->handler_) return;
      auto handler = self->handler_;
      handler(MediaEvent::of(MediaEventKind::Failed, 0, error));
    });
  }
  void playAtRate(double) override {}
  void pause() override {}
  void seek(double) override {}
  double position() const override { return 0; }
  bool isSeekable() const override { return false; }
  void close() override { handler_ = nullptr; }

 private:
  MediaBackend::EventHandler handler_;
};

}  // namespace

struct GStreamerHelperPool;

// The program's end of one helper process: its socket and picture slots,
// shared by the stream playing in it (main thread), the pool while it waits
// for a stream, and the thread that reads its socket for its whole life.
struct GStreamerHelperLink {
  ~GStreamerHelperLink() {
    if (frames) munmap(frames, media_helper::kFramesBytes);
    if (socket >= 0) ::close(socket);
  }
  bool send(const media_helper::Writer& message) const {
    const auto& bytes = message.bytes();
    return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Hangs up: the helper ends, then its reading thread.
  void end() const { shutdown(socket, SHUT_RDWR); }

  std::weak_ptr<GStreamerHelperStream> currentStream() {
    std::lock_guard lock(streamMutex);
    return stream;
  }

  int socket = -1;
  std::unique_ptr<ChildProcess> process;
  std::uint8_t* frames = nullptr;
  std::weak_ptr<GStreamerHelperPool> pool;
  std::atomic<int> streamsPlayed{0};
  // Told to close its stream and not yet answered Closed.
  std::atomic<bool> closing{false};
  std::optional<std::chrono::steady_clock::time_point> closingSince;  // reading thread
  std::atomic<bool> gone{false};
  // Whether it has said anything since the program last sent it a stream.
  std::atomic<bool> heard{false};
  // Since when it waits for a stream (the pool's, under its lock).
  std::optional<std::chrono::steady_clock::time_point> waitingSince;

  // The stream playing (set by the main thread before it opens, cleared once
  // closed), and the one that opens once it has closed: a stream may take a
  // helper still closing its last one (a channel switched), its Open queued
  // behind the Close.
  std::mutex streamMutex;
  std::weak_ptr<GStreamerHelperStream> stream;
  std::weak_ptr<GStreamerHelperStream> next;
  bool reserved = false;  // taken for the next stream, which is not yet set

  // A question of the main thread and its answer.
  std::mutex mutex;
  std::condition_variable answered;
  std::uint32_t awaited = 0;
  bool answer = false;
  double position = 0;
  bool seekable = false;

  // The newest picture not yet handed to the main thread.
  std::mutex frameMutex;
  std::optional<MediaFrame> pendingFrame;
};

namespace {

// Why a helper ended, for the failure a player shows.
std::string gstreamerHelperEnd(int status) {
  if (WIFSIGNALED(status)) {
    const int number = WTERMSIG(status);
    const char* name = strsignal(number);
    return "The stream cannot be played: its media engine stopped (" + std::string(name ? name : "signal") + ", " +
           std::to_string(number) + ")";
  }
  return "The stream cannot be played: its media engine ended (status " +
         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
}

}  // namespace

// The helpers of a backend: a helper whose stream has closed waits, its
// plugins loaded, for the next stream (one helper at most waits; others end).
struct GStreamerHelperPool : std::enable_shared_from_this<GStreamerHelperPool> {
  // A helper for a stream: the one waiting, else one started now (main
  // thread: a helper ends with the thread that started it). nullptr with
  // *error when none can start.
  std::shared_ptr<GStreamerHelperLink> take(const std::string& helper, std::string* error);
  // A helper whose stream has closed (its reading thread).
  void giveBack(const std::shared_ptr<GStreamerHelperLink>& link);
  // A helper that ended (its reading thread).
  void forget(const GStreamerHelperLink* link);
  // Ends the helper when it has waited too long for a stream (its reading thread).
  void expire(const std::shared_ptr<GStreamerHelperLink>& link);
  // The backend is gone: the waiting helper ends, and so do the others once
  // their streams close.
  void shutDown();

  // The helpers alive, for a person and for tests.
  std::vector<std::shared_ptr<GStreamerHelperLink>> alive();

  std::mutex mutex;
  std::shared_ptr<GStreamerHelperLink> waiting;
  std::vector<std::weak_ptr<GStreamerHelperLink>> all;
  bool ended = false;
};

// One stream played by a helper process. A stream that takes a helper still
// closing its last stream (a channel switched) opens there once that has
// closed, what it was asked meanwhile kept; should that helper end instead,
// the stream opens in another.
class GStreamerHelperStream : public MediaStream, public std::enable_shared_from_this<GStreamerHelperStream> {
 public:
  GStreamerHelperStream(std::string location, bool mute, MediaBackend::EventHandler handler)
      : location_(std::move(location)), mute_(mute), handler_(std::move(handler)) {}
  ~GStreamerHelperStream() override { close(); }

  // Opens the location in a helper of the pool (main thread). nullptr with
  // *error when no helper can start.
  static std::shared_ptr<GStreamerHelperStream> start(const std::shared_ptr<GStreamerHelperPool>& pool,
                                                      const std::string& helper, const std::string& location, bool mute,
                                                      MediaBackend::EventHandler handler, std::string* error);

  void playAtRate(double rate) override {
    playing_ = rate != 0;
    lastRate_ = rate;
    if (closed_) return;
    if (!attached_) {
      askedRate_ = rate;
    } else {
      link_->send(media_helper::Writer(media_helper::Message::Play).f64(rate));
    }
  }
  void pause() override {
    playing_ = false;
    lastRate_ = 0.0;
    if (closed_) return;
    if (!attached_) {
      askedRate_ = 0.0;
    } else {
      link_->send(media_helper::Writer(media_helper::Message::Pause));
    }
  }
  void seek(double seconds) override {
    if (closed_) return;
    lastSeek_ = seconds;
    if (!attached_) {
      askedSeek_ = seconds;
    } else {
      link_->send(media_helper::Writer(media_helper::Message::Seek).f64(seconds));
    }
  }
  double position() const override {
    if (!attached_) return askedSeek_.value_or(position_);
    query();
    return position_;
  }
  bool isSeekable() const override {
    if (!attached_) return false;
    query();
    return seekable_;
  }
  void close() override;
  void setFrameSink(FrameSink sink) override { frameSink_ = std::move(sink); }

  // For a person at the terminal: what it plays and whether it was told to
  // play (an end or a failure stops that too).
  void setURL(std::string url) { url_ = std::move(url); }
  const std::string& url() const { return url_; }
  bool isOpen() const { return !closed_; }
  bool isPlaying() const { return playing_; }
  int helperProcess() const { return link_ ? link_->process->pid() : -1; }
  unsigned questionsAsked() const { return nextQuestion_ - 1; }

  // The reading thread of a helper, for its whole life.
  static void readSocket(std::shared_ptr<GStreamerHelperLink> link);
  // Its helper ended while it was open (main thread): it fails, unless the
  // helper ended before it said a word of the stream (it was gone before the
  // stream reached it): then the stream opens once more in a fresh helper.
  void helperEnded(const GStreamerHelperLink* link, bool unheard, const std::string& why);

 private:
  // Takes a helper and opens there now, or once it has closed its last stream.
  bool useHelper(const std::shared_ptr<GStreamerHelperPool>& pool, std::string* error);
  // Opens in the helper, then what was asked before (main thread).
  void attach();
  // The helper this stream waited for has ended: another one (main thread).
  void startElsewhere();
  // Asks and waits; false when no answer came (the helper gone or too slow).
  bool ask(const media_helper::Writer& message, std::uint32_t id, std::chrono::seconds patience) const;
  void query() const;
  void followVirtualClock(double now);
  void deliver(const MediaEvent& event);
  void deliverFrame();

  std::string location_;
  bool mute_ = false;
  std::string helper_;
  std::weak_ptr<GStreamerHelperPool> pool_;
  std::shared_ptr<GStreamerHelperLink> link_;
  MediaBackend::EventHandler handler_;
  FrameSink frameSink_;
  Subscription clockObservation_;
  std::string url_;
  bool attached_ = false;
  std::optional<double> askedRate_;  // asked before it was open in its helper
  std::optional<double> askedSeek_;
  std::optional<double> lastRate_;  // what it was last asked, for a fresh helper
  std::optional<double> lastSeek_;
  bool reopened_ = false;
  bool playing_ = false;
  bool closed_ = false;
  mutable std::uint32_t nextQuestion_ = 1;
  mutable double position_ = 0;
  mutable bool seekable_ = false;
};

namespace {

// Starts a helper with its socket, picture memory and reading thread; it
// waits for a stream. nullptr with *error when it cannot run.
std::shared_ptr<GStreamerHelperLink> gstreamerStartHelper(const std::string& helper,
                                                          const std::shared_ptr<GStreamerHelperPool>& pool,
                                                          std::string* error) {
  auto link = std::make_shared<GStreamerHelperLink>();
  auto failed = [&](const std::string& what) -> std::shared_ptr<GStreamerHelperLink> {
    *error = "The media engine could not start (" + what + "): " + std::strerror(errno);
    return nullptr;
  };
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return failed("socket");
  link->socket = pair[0];
  const int helperSocket = pair[1];
  const int frames = memfd_create("orbenta-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  // The size is sealed: a helper that ends cannot leave the program a mapping past the memory's end.
  if (frames < 0 || ftruncate(frames, static_cast<off_t>(media_helper::kFramesBytes)) != 0 ||
      fcntl(frames, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    if (frames >= 0) ::close(frames);
    ::close(helperSocket);
    return failed("picture memory");
  }
  void* mapped = mmap(nullptr, media_helper::kFramesBytes, PROT_READ | PROT_WRITE, MAP_SHARED, frames, 0);
  if (mapped == MAP_FAILED) {
    ::close(frames);
    ::close(helperSocket);
    return failed("picture memory");
  }
  link->frames = static_cast<std::uint8_t*>(mapped);

  ChildProcess::Launch launch;
  launch.arguments = {helper};
  launch.environment = gstreamerHelperEnvironment();
  launch.descriptors = {{helperSocket, media_helper::kSocketDescriptor}, {frames, media_helper::kFramesDescriptor}};
  launch.closeOthers = true;
  auto process = ChildProcess::start(launch, nullptr);
  const int startError = errno;
  ::close(helperSocket);
  ::close(frames);
  if (!process) {
    errno = startError;
    return failed(helper);
  }
  link->process = std::move(process);
  link->pool = pool;
  std::thread(&GStreamerHelperStream::readSocket, link).detach();
  return link;
}

// Makes GStreamer's plugin registry ahead of the first stream when the user
// has none yet (a fresh machine): a helper that only loads GStreamer, in the
// background, reaped by a thread of its own.
void gstreamerPrepareRegistry(const std::string& helper) {
  auto environment = gstreamerHelperEnvironment();
  if (gstreamerRegistryExists(environment)) return;
  ChildProcess::Launch launch;
  launch.arguments = {helper, "--registry"};
  launch.environment = std::move(environment);
  launch.closeOthers = true;
  if (auto process = ChildProcess::start(launch, nullptr)) ChildProcess::reapInBackground(std::move(process));
}

}  // namespace

namespace {

// Whether a helper is still there: not seen to end by its reading thread, its
// socket not hung up, its process not ended. A helper killed while it waited
// is so never handed a stream, even before its reading thread has noticed.
bool gstreamerHelperAlive(const GStreamerHelperLink& link) {
  if (link.gone) return false;
  pollfd watch{link.socket, POLLRDHUP, 0};
  if (poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) return false;
  // Looked at without reaping (its reading thread reaps it).
  return link.process->running();
}

}  // namespace

std::shared_ptr<GStreamerHelperLink> GStreamerHelperPool::take(const std::string& helper, std::string* error) {
  {
    std::lock_guard lock(mutex);
    auto link = std::move(waiting);
    waiting.reset();
    if (link) link->waitingSince.reset();
    if (link && gstreamerHelperAlive(*link)) return link;
    if (link) link->end();
    // A helper still closing its stream (a channel switched) is as warm.
    for (const auto& weak : all) {
      auto closing = weak.lock();
      if (!closing || !closing->closing || !gstreamerHelperAlive(*closing)) continue;
      std::lock_guard reserve(closing->streamMutex);
      if (!closing->closing || closing->reserved || !closing->next.expired()) continue;
      closing->reserved = true;
      return closing;
    }
  }
  auto link = gstreamerStartHelper(helper, shared_from_this(), error);
  if (!link) return nullptr;
  std::lock_guard lock(mutex);
  std::erase_if(all, [](const auto& weak) { return weak.expired(); });
  all.push_back(link);
  return link;
}

void GStreamerHelperPool::giveBack(const std::shared_ptr<GStreamerHelperLink>& link) {
  std::shared_ptr<GStreamerHelperLink> surplus;
  {
    std::lock_guard lock(mutex);
    if (ended || link->gone || (waiting && waiting != link)) {
      surplus = link;
    } else {
      waiting = link;
      link->waitingSince = std::chrono::steady_clock::now();
    }
  }
  if (surplus) surplus->end();
}

void GStreamerHelperPool::expire(const std::shared_ptr<GStreamerHelperLink>& link) {
  {
    std::lock_guard lock(mutex);
    if (waiting != link || !link->waitingSince ||
        std::chrono::steady_clock::now() - *link->waitingSince < gstreamerHelperWait()) {
      return;
    }
    waiting.reset();
    link->waitingSince.reset();
  }
  link->end();
}

void GStreamerHelperPool::forget(const GStreamerHelperLink* link) {
  std::lock_guard lock(mutex);
  if (waiting.get() == link) waiting.reset();
}

void GStreamerHelperPool::shutDown() {
  std::shared_ptr<GStreamerHelperLink> idle;
  {
    std::lock_guard lock(mutex);
    ended = true;
    idle = std::move(waiting);
    waiting.reset();
  }
  if (idle) idle->end();
}

std::vector<std::shared_ptr<GStreamerHelperLink>> GStreamerHelperPool::alive() {
  std::vector<std::shared_ptr<GStreamerHelperLink>> links;
  std::lock_guard lock(mutex);
  for (const auto& weak : all) {
    if (auto link = weak.lock(); link && !link->gone) links.push_back(link);
  }
  return links;
}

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
    if (auto pool = pool_.lock()) {
      pool->giveBack(link_);
    } else {
      link_->end();
    }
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

// The reading thread: hands events and pictures to the main thread, answers
// the main thread's questions, gives the helper back to the pool once its
// stream has closed, and when the helper ends (hung up, or fallen over)
// reaps it and fails its stream unless that was closed.
void GStreamerHelperStream::readSocket(std::shared_ptr<GStreamerHelperLink> link) {
  std::vector<char> buffer(media_helper::kMaxMessageBytes);
  for (;;) {
    if (link->closing) {
      const auto now = std::chrono::steady_clock::now();
      if (!link->closingSince) link->closingSince = now;
      if (now - *link->closingSince > kMediaClosePatience) link->process->kill();
    }
    pollfd watch{link->socket, POLLIN, 0};
    if (poll(&watch, 1, 200) == 0) {
      if (auto pool = link->pool.lock()) pool->expire(link);
      continue;
    }
    const ssize_t got = recv(link->socket, buffer.data(), buffer.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    link->heard = true;
    media_helper::Reader in(buffer.data(), static_cast<std::size_t>(got));
    using media_helper::Message;
    switch (in.type()) {
      case Message::Event: {
        MediaEvent event;
        const int kind = in.u8();
        event.duration = in.f64();
        event.error = in.str();
        if (!in.ok() || kind < 0 || kind > static_cast<int>(MediaEventKind::Failed)) break;
        event.kind = static_cast<MediaEventKind>(kind);
        RunLoop::main().post([weak = link->currentStream(), event] {
          if (auto stream = weak.lock()) stream->deliver(event);
        });
        break;
      }
      case Message::Frame: {
        const std::uint8_t slot = in.u8();
        const std::int32_t width = in.i32();
        const std::int32_t height = in.i32();
        // A picture of a stream closing is not wanted, and its slot is left
        // alone: the helper clears the slots when the next stream opens.
        if (link->closing) break;
        if (!in.ok() || slot >= media_helper::kFrameSlots || width <= 0 || height <= 0 ||
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > media_helper::kFrameSlotBytes) {
          break;
        }
        MediaFrame frame;
        frame.width = width;
        frame.height = height;
        frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        std::memcpy(frame.pixels.data(), media_helper::frameSlot(link->frames, slot),
                    frame.pixels.size() * sizeof(std::uint32_t));
        media_helper::frameSlotHeader(link->frames)->unread[slot].store(0, std::memory_order_release);
        bool post = false;
        {
          std::lock_guard lock(link->frameMutex);
          post = !link->pendingFrame;  // the main thread takes only the newest picture
          link->pendingFrame = std::move(frame);
        }
        if (post) {
          // Pictures come for as long as the video plays: the screen is not
          // waiting on them to settle.
          RunLoop::main().postOngoing([weak = link->currentStream()] {
            if (auto stream = weak.lock()) stream->deliverFrame();
          });
        }
        break;
      }
      case Message::Clocked:
      case Message::State: {
        const std::uint32_t id = in.u32();
        const double position = in.type() == Message::State ? in.f64() : 0;
        const bool seekable = in.type() == Message::State && in.u8() != 0;
        if (!in.ok()) break;
        std::lock_guard lock(link->mutex);
        if (id != link->awaited) break;  // the answer to a question given up
        link->answer = true;
        link->position = position;
        link->seekable = seekable;
        link->answered.notify_all();
        break;
      }
      case Message::Closed: {
        if (!link->closing) break;
        {
          std::lock_guard lock(link->frameMutex);
          link->pendingFrame.reset();
        }
        bool free = false;
        std::weak_ptr<GStreamerHelperStream> next;
        {
          std::lock_guard lock(link->streamMutex);
          next = link->next;
          link->stream = link->next;
          link->next.reset();
          free = link->stream.expired() && !link->reserved;
          link->closingSince.reset();
          link->closing = false;
        }
        if (!next.expired()) {
          // The stream that waited for this helper opens in it.
          RunLoop::main().post([next, link] {
            if (auto stream = next.lock()) {
              stream->attach();
            } else if (auto pool = link->pool.lock()) {
              pool->giveBack(link);
            } else {
              link->end();
            }
          });
          break;
        }
        if (!free) break;  // taken for a stream about to open
        if (auto pool = link->pool.lock()) {
          pool->giveBack(link);
        } else {
          link->end();
        }
        break;
      }
      default:
        break;
    }
  }
  const bool unheard = !link->heard;
  const int status = link->process->wait();
  {
    std::lock_guard lock(link->mutex);
    link->gone = true;
    link->answered.notify_all();
  }
  if (auto pool = link->pool.lock()) pool->forget(link.get());
  // Its stream fails unless it was closed; a stream that waited for it to
  // close its last one (never opened in it) opens in another helper.
  std::weak_ptr<GStreamerHelperStream> failing, waiting;
  {
    std::lock_guard lock(link->streamMutex);
    if (!link->closing) failing = link->stream;
    waiting = link->next;
  }
  if (!waiting.expired()) {
    RunLoop::main().post([waiting] {
      if (auto stream = waiting.lock()) stream->startElsewhere();
    });
  }
  if (failing.expired()) return;
  const std::string why = gstreamerHelperEnd(status);
  NSLog("media: " + why);
  RunLoop::main().post([failing, why, unheard, ended = link.get()] {
    if (auto stream = failing.lock()) stream->helperEnded(ended, unheard, why);
  });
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

namespace {

std::string gstreamerRealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

GStreamerMediaBackend::GStreamerMediaBackend(Options options)
    : options_(options), pool_(std::make_shared<GStreamerHelperPool>()) {}

GStreamerMediaBackend::~GStreamerMediaBackend() { pool_->shutDown(); }

std::vector<std::string> GStreamerMediaBackend::helperPaths() {
  {
    auto& state = gstreamerHelperState();
    std::lock_guard lock(state.mutex);
    if (!state.pathForTesting.empty()) return {state.pathForTesting};
  }
  return HelperCandidates("ORBENTA_MEDIA_HELPER", kMediaHelperName, ORBENTA_MEDIA_HELPER);
}

void GStreamerMediaBackend::setHelperPathForTesting(std::string path) {
  auto& state = gstreamerHelperState();
  std::lock_guard lock(state.mutex);
  state.pathForTesting = std::move(path);
}

void GStreamerMediaBackend::setHelperWaitForTesting(double seconds) {
  auto& state = gstreamerHelperState();
  std::lock_guard lock(state.mutex);
  state.waitSeconds = seconds > 0 ? seconds : kMediaHelperWaitSeconds;
}

void GStreamerMediaBackend::setHelperEnvironmentForTesting(std::optional<std::vector<std::string>> environment) {
  auto& state = gstreamerHelperState();
  std::lock_guard lock(state.mutex);
  state.environmentForTesting = std::move(environment);
}

bool GStreamerMediaBackend::load(std::string* error) {
  std::lock_guard lock(mutex_);
  if (!tried_) {
    tried_ = true;
    helper_ = FindHelperProgram(helperPaths(), "the media engine", kMediaHelperName, &error_);
    if (helper_.empty()) {
      error_ = "Video and sound cannot play: " + error_;
      NSLog(error_);
    } else {
      gstreamerPrepareRegistry(helper_);
    }
  }
  if (helper_.empty() && error) *error = error_;
  return !helper_.empty();
}

std::shared_ptr<MediaStream> GStreamerMediaBackend::open(const std::string& url, EventHandler handler) {
  std::string error;
  const std::string location = playableLocation(url);
  if (location.empty()) {
    error = "This address cannot be played: " + url;
  } else if (load(&error)) {
    if (auto stream = GStreamerHelperStream::start(pool_, helper_, location, options_.mute, handler, &error)) {
      stream->setURL(url);
      std::lock_guard lock(mutex_);
      std::erase_if(streams_, [](const auto& weak) { return weak.expired(); });
      streams_.push_back(stream);
      return stream;
    }
    NSLog(error);
  }
  auto stream = std::make_shared<GStreamerUnplayableStream>(std::move(handler));
  stream->report(error);
  return stream;
}

std::string GStreamerMediaBackend::playableLocation(const std::string& url) {
  std::string path;
  if (!url.empty() && url[0] == '/') {
    path = url;
  } else {
    // A web address with a host as it is; a file URL (of this machine) by its path.
    const auto parsed = NSURL::URLWithString(url);
    if (!parsed || !parsed->host()) return {};
    if (parsed->isHTTPURL()) return parsed->host()->empty() ? std::string() : url;
    if (!parsed->isFileURL() || !(parsed->host()->empty() || *parsed->host() == "localhost")) return {};
    path = parsed->path();
  }
  // Only files inside the sandbox, after links are followed.
  const std::string real = gstreamerRealPath(path);
  const std::string root = gstreamerRealPath(Sandbox::root());
  if (real.empty() || root.empty() || real.rfind(root + "/", 0) != 0) return {};
  return real;
}

std::vector<GStreamerMediaBackend::StreamState> GStreamerMediaBackend::openStreams() const {
  std::vector<StreamState> states;
  std::lock_guard lock(mutex_);
  for (const auto& weak : streams_) {
    auto stream = weak.lock();
    if (stream && stream->isOpen()) {
      states.push_back(
          {stream->url(), stream->isPlaying(), stream->position(), stream->helperProcess(), stream->questionsAsked()});
    }
  }
  return states;
}

std::vector<GStreamerMediaBackend::HelperState> GStreamerMediaBackend::helpers() const {
  std::vector<HelperState> states;
  std::shared_ptr<GStreamerHelperLink> waiting;
  {
    std::lock_guard lock(pool_->mutex);
    waiting = pool_->waiting;
  }
  for (const auto& link : pool_->alive()) {
    HelperState state;
    state.process = link->process->pid();
    state.waiting = link == waiting;
    state.streamsPlayed = link->streamsPlayed;
    auto stream = link->currentStream().lock();
    state.playing = stream && stream->isOpen();
    states.push_back(state);
  }
  return states;
}
