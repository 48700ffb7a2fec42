#include "media/GStreamerHelperLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "media/GStreamerHelperPool.h"
#include "media/GStreamerHelperStream.h"

namespace {

// A helper told to close its stream that has not done so after this long is killed.
constexpr auto kMediaClosePatience = std::chrono::seconds(5);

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

std::shared_ptr<GStreamerHelperLink> GStreamerHelperLink::start(const std::string& helper,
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
  launch.environment = GStreamerHelperSettings::shared().environment();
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
  std::thread(&GStreamerHelperLink::readSocket, link).detach();
  return link;
}

GStreamerHelperLink::~GStreamerHelperLink() {
  if (frames) munmap(frames, media_helper::kFramesBytes);
  if (socket >= 0) ::close(socket);
}

bool GStreamerHelperLink::send(const media_helper::Writer& message) const {
  const auto& bytes = message.bytes();
  return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void GStreamerHelperLink::end() const { shutdown(socket, SHUT_RDWR); }

bool GStreamerHelperLink::alive() const {
  if (gone) return false;
  pollfd watch{socket, POLLRDHUP, 0};
  if (poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) return false;
  // Looked at without reaping (its reading thread reaps it).
  return process->running();
}

void GStreamerHelperLink::release() {
  if (auto owner = pool.lock()) {
    owner->giveBack(shared_from_this());
  } else {
    end();
  }
}

// ---------------------------------------------------------------- the reading thread

void GStreamerHelperLink::readSocket(std::shared_ptr<GStreamerHelperLink> link) {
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
    link->handle(in);
  }
  link->onEnded();
}

void GStreamerHelperLink::handle(media_helper::Reader& in) {
  using media_helper::Message;
  switch (in.type()) {
    case Message::Event:
      return onEvent(in);
    case Message::Frame:
      return onFrame(in);
    case Message::Clocked:
    case Message::State:
      return onAnswer(in);
    case Message::Closed:
      return onClosed();
    default:
      return;
  }
}

void GStreamerHelperLink::onEvent(media_helper::Reader& in) {
  MediaEvent event;
  const int kind = in.u8();
  event.duration = in.f64();
  event.error = in.str();
  if (!in.ok() || kind < 0 || kind > static_cast<int>(MediaEventKind::Failed)) return;
  event.kind = static_cast<MediaEventKind>(kind);
  RunLoop::main().post([weak = currentStream(), event] {
    if (auto current = weak.lock()) current->deliver(event);
  });
}

void GStreamerHelperLink::onFrame(media_helper::Reader& in) {
  const std::uint8_t slot = in.u8();
  const std::int32_t width = in.i32();
  const std::int32_t height = in.i32();
  // A picture of a stream closing is not wanted, and its slot is left
  // alone: the helper clears the slots when the next stream opens.
  if (closing) return;
  if (!in.ok() || slot >= media_helper::kFrameSlots || width <= 0 || height <= 0 ||
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > media_helper::kFrameSlotBytes) {
    return;
  }
  MediaFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::memcpy(frame.pixels.data(), media_helper::frameSlot(frames, slot), frame.pixels.size() * sizeof(std::uint32_t));
  media_helper::frameSlotHeader(frames)->unread[slot].store(0, std::memory_order_release);
  bool post = false;
  {
    std::lock_guard lock(frameMutex);
    post = !pendingFrame;  // the main thread takes only the newest picture
    pendingFrame = std::move(frame);
  }
  if (post) {
    // Pictures come for as long as the video plays: the screen is not
    // waiting on them to settle.
    RunLoop::main().postOngoing([weak = currentStream()] {
      if (auto current = weak.lock()) current->deliverFrame();
    });
  }
}

// Clocked and State: the answer to the main thread's question.
void GStreamerHelperLink::onAnswer(media_helper::Reader& in) {
  using media_helper::Message;
  const std::uint32_t id = in.u32();
  const double at = in.type() == Message::State ? in.f64() : 0;
  const bool canSeek = in.type() == Message::State && in.u8() != 0;
  if (!in.ok()) return;
  std::lock_guard lock(mutex);
  if (id != awaited) return;  // the answer to a question given up
  answer = true;
  position = at;
  seekable = canSeek;
  answered.notify_all();
}

void GStreamerHelperLink::onClosed() {
  if (!closing) return;
  {
    std::lock_guard lock(frameMutex);
    pendingFrame.reset();
  }
  bool free = false;
  std::weak_ptr<GStreamerHelperStream> waiting;
  {
    std::lock_guard lock(streamMutex);
    waiting = next;
    stream = next;
    next.reset();
    free = stream.expired() && !reserved;
    closingSince.reset();
    closing = false;
  }
  if (!waiting.expired()) {
    // The stream that waited for this helper opens in it.
    RunLoop::main().post([waiting, link = shared_from_this()] {
      if (auto opening = waiting.lock()) {
        opening->attach();
      } else {
        link->release();
      }
    });
    return;
  }
  if (!free) return;  // taken for a stream about to open
  release();
}

void GStreamerHelperLink::onEnded() {
  const bool unheard = !heard;
  const int status = process->wait();
  {
    std::lock_guard lock(mutex);
    gone = true;
    answered.notify_all();
  }
  if (auto owner = pool.lock()) owner->forget(this);
  // Its stream fails unless it was closed; a stream that waited for it to
  // close its last one (never opened in it) opens in another helper.
  std::weak_ptr<GStreamerHelperStream> failing, waiting;
  {
    std::lock_guard lock(streamMutex);
    if (!closing) failing = stream;
    waiting = next;
  }
  if (!waiting.expired()) {
    RunLoop::main().post([waiting] {
      if (auto opening = waiting.lock()) opening->startElsewhere();
    });
  }
  if (failing.expired()) return;
  const std::string why = gstreamerHelperEnd(status);
  NSLog("media: " + why);
  RunLoop::main().post([failing, why, unheard, ended = this] {
    if (auto failed = failing.lock()) failed->helperEnded(ended, unheard, why);
  });
}
