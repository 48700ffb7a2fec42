#include "media/GStreamerMediaBackend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
// A helper told to close that has not ended after this long is killed.
constexpr auto kMediaClosePatience = std::chrono::seconds(5);

struct GStreamerHelperState {
  std::mutex mutex;
  std::string pathForTesting;
};

GStreamerHelperState& gstreamerHelperState() {
  static auto* state = new GStreamerHelperState();
  return *state;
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

// The program's end of one helper: its process, socket and picture slots,
// shared by the stream (main thread) and the thread that reads the socket.
struct GStreamerHelperLink {
  ~GStreamerHelperLink() {
    if (frames) munmap(frames, media_helper::kFramesBytes);
    if (socket >= 0) ::close(socket);
  }
  bool send(const media_helper::Writer& message) const {
    const auto& bytes = message.bytes();
    return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  int socket = -1;
  pid_t process = -1;
  std::uint8_t* frames = nullptr;
  std::weak_ptr<GStreamerHelperStream> stream;
  std::atomic<bool> closing{false};
  std::atomic<bool> gone{false};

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

// Starts a helper with its socket and picture memory; nullptr with *error
// when it cannot run. It waits for a stream to open.
std::shared_ptr<GStreamerHelperLink> gstreamerStartHelper(const std::string& helper, std::string* error);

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

// One stream played by a helper process of its own.
class GStreamerHelperStream : public MediaStream, public std::enable_shared_from_this<GStreamerHelperStream> {
 public:
  GStreamerHelperStream(std::shared_ptr<GStreamerHelperLink> link, MediaBackend::EventHandler handler)
      : link_(std::move(link)), handler_(std::move(handler)) {}
  ~GStreamerHelperStream() override { close(); }

  // Opens the location in the started helper.
  static std::shared_ptr<GStreamerHelperStream> start(std::shared_ptr<GStreamerHelperLink> link,
                                                      const std::string& location, bool mute,
                                                      MediaBackend::EventHandler handler);
  // Called once on the main thread when the stream has started (playing,
  // failed or closed): the backend then readies the next stream's helper.

  void playAtRate(double rate) override {
    playing_ = rate != 0;
    if (!closed_) link_->send(media_helper::Writer(media_helper::Message::Play).f64(rate));
  }
  void pause() override {
    playing_ = false;
    if (!closed_) link_->send(media_helper::Writer(media_helper::Message::Pause));
  }
  void seek(double seconds) override {
    if (!closed_) link_->send(media_helper::Writer(media_helper::Message::Seek).f64(seconds));
  }
  double position() const override {
    query();
    return position_;
  }
  bool isSeekable() const override {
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
  int helperProcess() const { return link_->process; }
  unsigned questionsAsked() const { return nextQuestion_ - 1; }

 private:
  static void readSocket(std::shared_ptr<GStreamerHelperLink> link);
  // Asks and waits; false when no answer came (the helper gone or too slow).
  bool ask(const media_helper::Writer& message, std::uint32_t id, std::chrono::seconds patience) const;
  void query() const;
  void followVirtualClock(double now);
  void deliver(const MediaEvent& event);
  void deliverFrame();

  std::shared_ptr<GStreamerHelperLink> link_;
  MediaBackend::EventHandler handler_;
  FrameSink frameSink_;
  Subscription clockObservation_;
  std::string url_;
  bool playing_ = false;
  bool closed_ = false;
  mutable std::uint32_t nextQuestion_ = 1;
  mutable double position_ = 0;
  mutable bool seekable_ = false;
};

namespace {

std::shared_ptr<GStreamerHelperLink> gstreamerStartHelper(const std::string& helper, std::string* error) {
  auto link = std::make_shared<GStreamerHelperLink>();
  auto failed = [&](const std::string& what) -> std::shared_ptr<GStreamerHelperLink> {
    *error = "The media engine could not start (" + what + "): " + std::strerror(errno);
    return nullptr;
  };
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return failed("socket");
  link->socket = pair[0];
  // The helper's descriptors are moved above the ones it takes, then put in place.
  int helperSocket = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
  ::close(pair[1]);
  if (helperSocket < 0) return failed("socket");
  int frames = memfd_create("orbenta-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (frames >= 0 && frames < 10) {
    const int moved = fcntl(frames, F_DUPFD_CLOEXEC, 10);
    ::close(frames);
    frames = moved;
  }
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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, helperSocket, media_helper::kSocketDescriptor);
  posix_spawn_file_actions_adddup2(&actions, frames, media_helper::kFramesDescriptor);
  posix_spawn_file_actions_addclosefrom_np(&actions, media_helper::kFramesDescriptor + 1);
  std::string program = helper;
  char* argv[] = {program.data(), nullptr};
  pid_t process = -1;
  const int spawned = posix_spawn(&process, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(helperSocket);
  ::close(frames);
  if (spawned != 0) {
    errno = spawned;
    return failed(helper);
  }
  link->process = process;
  return link;
}

}  // namespace

std::shared_ptr<GStreamerHelperStream> GStreamerHelperStream::start(std::shared_ptr<GStreamerHelperLink> link,
                                                                    const std::string& location, bool mute,
                                                                    MediaBackend::EventHandler handler) {
  auto stream = std::make_shared<GStreamerHelperStream>(link, std::move(handler));
  link->stream = stream;
  const bool virtualClock = RunLoop::main().isVirtualClock();
  link->send(media_helper::Writer(media_helper::Message::Open)
                 .str(location)
                 .u8(mute)
                 .u8(virtualClock)
                 .f64(RunLoop::main().now()));
  std::thread(&GStreamerHelperStream::readSocket, link).detach();
  if (virtualClock) {
    std::weak_ptr<GStreamerHelperStream> weak = stream;
    stream->clockObservation_ = RunLoop::main().addVirtualClockObserver([weak](double now) {
      if (auto self = weak.lock()) self->followVirtualClock(now);
    });
  }
  return stream;
}

// The reading thread: hands events and pictures to the main thread, answers
// the main thread's questions, and when the helper ends (closed, or fallen
// over) reaps it and fails the stream unless it was closed.
void GStreamerHelperStream::readSocket(std::shared_ptr<GStreamerHelperLink> link) {
  std::optional<std::chrono::steady_clock::time_point> closingSince;
  std::vector<char> buffer(media_helper::kMaxMessageBytes);
  for (;;) {
    if (link->closing && !closingSince) closingSince = std::chrono::steady_clock::now();
    if (closingSince && std::chrono::steady_clock::now() - *closingSince > kMediaClosePatience) {
      kill(link->process, SIGKILL);
    }
    pollfd watch{link->socket, POLLIN, 0};
    if (poll(&watch, 1, 200) == 0) continue;
    const ssize_t got = recv(link->socket, buffer.data(), buffer.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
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
        std::weak_ptr<GStreamerHelperStream> weak = link->stream;
        RunLoop::main().post([weak, event] {
          if (auto stream = weak.lock()) stream->deliver(event);
        });
        break;
      }
      case Message::Frame: {
        const std::uint8_t slot = in.u8();
        const std::int32_t width = in.i32();
        const std::int32_t height = in.i32();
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
          std::weak_ptr<GStreamerHelperStream> weak = link->stream;
          RunLoop::main().post([weak] {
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
      default:
        break;
    }
  }
  int status = 0;
  while (waitpid(link->process, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard lock(link->mutex);
    link->gone = true;
    link->answered.notify_all();
  }
  if (!link->closing) {
    const std::string why = gstreamerHelperEnd(status);
    NSLog("media: " + why);
    std::weak_ptr<GStreamerHelperStream> weak = link->stream;
    RunLoop::main().post([weak, why] {
      if (auto stream = weak.lock()) stream->deliver(MediaEvent::of(MediaEventKind::Failed, 0, why));
    });
  }
}

bool GStreamerHelperStream::ask(const media_helper::Writer& message, std::uint32_t id,
                                std::chrono::seconds patience) const {
  std::unique_lock lock(link_->mutex);
  if (link_->gone) return false;
  link_->awaited = id;
  link_->answer = false;
  lock.unlock();
  if (!link_->send(message)) return false;
  lock.lock();
  return link_->answered.wait_for(lock, patience, [&] { return link_->answer || link_->gone.load(); }) &&
         link_->answer;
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
  if (closed_ || link_->gone) return;
  const std::uint32_t id = nextQuestion_++;
  if (!ask(media_helper::Writer(media_helper::Message::Clock).u32(id).f64(now), id, kMediaClockPatience) &&
      !link_->gone) {
    // A helper that cannot follow the clock would hold the program: it ends,
    // and the stream fails as for a helper that fell over.
    kill(link_->process, SIGKILL);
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
  query();  // where it stopped stays readable
  closed_ = true;
  playing_ = false;
  clockObservation_.cancel();
  handler_ = nullptr;
  frameSink_ = nullptr;
  link_->closing = true;
  link_->send(media_helper::Writer(media_helper::Message::Close));
}

namespace {

std::string gstreamerRealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

GStreamerMediaBackend::GStreamerMediaBackend(Options options)
    : options_(options) {}

GStreamerMediaBackend::~GStreamerMediaBackend() = default;

std::vector<std::string> GStreamerMediaBackend::helperPaths() {
  {
    auto& state = gstreamerHelperState();
    std::lock_guard lock(state.mutex);
    if (!state.pathForTesting.empty()) return {state.pathForTesting};
  }
  std::vector<std::string> paths;
  if (const char* env = std::getenv("ORBENTA_MEDIA_HELPER"); env && *env) paths.emplace_back(env);
  if (auto folder = NSExecutableFolder(); !folder.empty()) paths.push_back(folder + "/" + kMediaHelperName);
  if (*ORBENTA_MEDIA_HELPER) paths.emplace_back(ORBENTA_MEDIA_HELPER);
  return paths;
}

void GStreamerMediaBackend::setHelperPathForTesting(std::string path) {
  auto& state = gstreamerHelperState();
  std::lock_guard lock(state.mutex);
  state.pathForTesting = std::move(path);
}

bool GStreamerMediaBackend::load(std::string* error) {
  std::lock_guard lock(mutex_);
  if (!tried_) {
    tried_ = true;
    std::string tried;
    for (const auto& path : helperPaths()) {
      if (access(path.c_str(), X_OK) == 0) {
        helper_ = path;
        break;
      }
      tried += (tried.empty() ? "" : ", ") + path;
    }
    if (helper_.empty()) {
      error_ = std::string("Video and sound cannot play: the media engine ") + kMediaHelperName +
               " was not found (looked at " + tried + ")";
      NSLog(error_);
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
    // Each stream starts a helper of its own. (A helper started ahead of the
    // next stream and warmed while it waited left live playlists opened in it
    // stuck at their start.)
    if (auto link = gstreamerStartHelper(helper_, &error)) {
      auto stream = GStreamerHelperStream::start(std::move(link), location, options_.mute, handler);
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
