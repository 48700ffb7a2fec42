/*
 * Finds the helper program once, opens each stream in a helper process through the pool, and turns
 * any failure into a stream that only reports the error on a later turn. playableLocation decides
 * what may be opened: http URLs unchanged, file URLs and absolute paths only when their real path
 * lies inside the sandbox. load caches the search result and its error, and the first success also
 * starts registry preparation in the background. The test setters write the shared settings under
 * their mutex. openStreams and helpers gather snapshots for display.
 */
#include "media/GStreamerMediaBackend.h"

#include <glob.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "foundation/ChildProcess.h"
#include "foundation/HelperLocator.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "media/GStreamerHelperPool.h"
#include "media/GStreamerHelperStream.h"

#ifndef ORBENTA_MEDIA_HELPER
// Empty when the build names no helper location.
#define ORBENTA_MEDIA_HELPER ""
#endif

namespace {

constexpr const char* kMediaHelperName = "orbenta-media";

// The value of a variable of an environment ("" when it has none).
std::string gstreamerVariable(const std::vector<std::string>& environment, const std::string& name) {
  for (const auto& entry : environment) {
    // The entry must be longer than the name and have '=' right after it: for "HOME", "HOME=/u"
    // gives "/u" and "HOME=" gives "", while "HOMEDIR=/x" is skipped. The first match wins.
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
    // A registry named by a variable decides alone, readable or not; GST_REGISTRY_1_0 is looked at
    // before GST_REGISTRY.
    if (!file.empty()) return access(file.c_str(), R_OK) == 0;
  }
  std::string cache = gstreamerVariable(environment, "XDG_CACHE_HOME");
  // A missing or relative XDG_CACHE_HOME falls back to HOME, so HOME=/h looks for
  // /h/.cache/gstreamer-1.0/registry.*.bin.
  if (cache.empty() || cache[0] != '/') {
    const std::string home = gstreamerVariable(environment, "HOME");
    if (home.empty()) return true;  // no folder of the user's: nothing to make ahead
    cache = home + "/.cache";
  }
  glob_t found{};
  const std::string pattern = cache + "/gstreamer-1.0/registry.*.bin";
  // glob returns nonzero when nothing matches; globfree runs in both cases.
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
    // Posted so the failure reaches the handler on a later turn; the weak pointer means a stream
    // already released gets nothing, and close clears the handler so a closed one gets nothing
    // either.
    RunLoop::main().post([weak, error = std::move(error)] {
      auto self = weak.lock();
      if (!self || !self->handler_) return;
      // Copied because the handler may close the stream, which clears handler_.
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

// Makes GStreamer's plugin registry ahead of the first stream when the user
// has none yet (a fresh machine): a helper that only loads GStreamer, in the
// background, reaped by a thread of its own.
void gstreamerPrepareRegistry(const std::string& helper) {
  auto environment = GStreamerHelperSettings::shared().environment();
  // Nothing starts when a registry is already there.
  if (gstreamerRegistryExists(environment)) return;
  ChildProcess::Launch launch;
  launch.arguments = {helper, "--registry"};
  launch.environment = std::move(environment);
  launch.closeOthers = true;
  // The child is not waited for here; a launch that fails is dropped silently.
  if (auto process = ChildProcess::start(launch, nullptr)) ChildProcess::reapInBackground(std::move(process));
}

std::string gstreamerRealPath(const std::string& path) {
  char resolved[PATH_MAX];
  // Empty when the path cannot be resolved, for instance a missing file, and playableLocation
  // refuses empty.
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

GStreamerMediaBackend::GStreamerMediaBackend(Options options)
    : options_(options), pool_(std::make_shared<GStreamerHelperPool>()) {}

// Ends the waiting helper now; helpers still playing end once their streams close.
GStreamerMediaBackend::~GStreamerMediaBackend() { pool_->shutDown(); }

std::vector<std::string> GStreamerMediaBackend::helperPaths() {
  {
    auto& state = GStreamerHelperSettings::shared();
    std::lock_guard lock(state.mutex);
    // A test path replaces every usual candidate.
    if (!state.pathForTesting.empty()) return {state.pathForTesting};
  }
  return HelperCandidates("ORBENTA_MEDIA_HELPER", kMediaHelperName, ORBENTA_MEDIA_HELPER);
}

void GStreamerMediaBackend::setHelperPathForTesting(std::string path) {
  auto& state = GStreamerHelperSettings::shared();
  std::lock_guard lock(state.mutex);
  state.pathForTesting = std::move(path);
}

void GStreamerMediaBackend::setHelperWaitForTesting(double seconds) {
  auto& state = GStreamerHelperSettings::shared();
  std::lock_guard lock(state.mutex);
  // Zero or a negative number restores the usual 120 seconds.
  state.waitSeconds = seconds > 0 ? seconds : GStreamerHelperSettings::kUsualWaitSeconds;
}

void GStreamerMediaBackend::setHelperEnvironmentForTesting(std::optional<std::vector<std::string>> environment) {
  auto& state = GStreamerHelperSettings::shared();
  std::lock_guard lock(state.mutex);
  state.environmentForTesting = std::move(environment);
}

bool GStreamerMediaBackend::load(std::string* error) {
  std::lock_guard lock(mutex_);
  // The search runs on the first call only; helper_ and error_ are kept, so later calls answer the
  // same without searching again.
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
  // *error is written only on failure.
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
      // Closed-and-released streams are pruned before each append.
      std::erase_if(streams_, [](const auto& weak) { return weak.expired(); });
      streams_.push_back(stream);
      return stream;
    }
    NSLog(error);
  }
  // Reached for a refused URL, a missing helper or a helper that could not start, so open always
  // returns a stream.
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
    // An http URL with an empty host is refused; otherwise it is returned unchanged, not resolved.
    if (parsed->isHTTPURL()) return parsed->host()->empty() ? std::string() : url;
    // A file URL is accepted only with an empty host or localhost.
    if (!parsed->isFileURL() || !(parsed->host()->empty() || *parsed->host() == "localhost")) return {};
    path = parsed->path();
  }
  // Only files inside the sandbox, after links are followed.
  const std::string real = gstreamerRealPath(path);
  const std::string root = gstreamerRealPath(Sandbox::root());
  // Requiring root plus "/" as a prefix refuses the root itself and its siblings: with root /s,
  // /s/a.mp4 passes, while /s2/a.mp4 and /s fail.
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
    // The waiting link is read under the pool's lock and then compared by pointer with each link
    // alive() returns.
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
