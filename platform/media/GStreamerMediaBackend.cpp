#include "media/GStreamerMediaBackend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "media/GStreamerHost.h"

#ifndef ORBENTA_GSTREAMER_MODULE
#define ORBENTA_GSTREAMER_MODULE ""
#endif

namespace {

constexpr const char* kGStreamerModuleName = "liborbenta_gstreamer.so";

struct GStreamerModuleState {
  std::mutex mutex;
  std::string pathForTesting;
  bool loaded = false;
  std::string loadedFrom;
  GStreamerBackendFactory factory = nullptr;  // the module stays loaded for the life of the process
};

GStreamerModuleState& gstreamerModuleState() {
  static auto* state = new GStreamerModuleState();
  return *state;
}

std::string gstreamerExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string exe(path, static_cast<std::size_t>(length));
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// The module's factory, loading it on the first call; nullptr with *error.
GStreamerBackendFactory gstreamerModuleFactory(std::string& error) {
  const auto paths = GStreamerMediaBackend::modulePaths();
  auto& state = gstreamerModuleState();
  std::lock_guard lock(state.mutex);
  if (state.factory) return state.factory;
  std::string tried;
  for (const auto& path : paths) {
    if (access(path.c_str(), F_OK) != 0) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      error = "the media engine " + path + " could not be loaded (GStreamer's libraries: " +
              "gstreamer1.0-plugins-base, -good, -bad, -libav)" + (why ? std::string(": ") + why : std::string());
      return nullptr;
    }
    auto factory = reinterpret_cast<GStreamerBackendFactory>(dlsym(handle, kGStreamerBackendFactorySymbol));
    if (!factory) {
      error = "the media engine " + path + " has no entry point " + kGStreamerBackendFactorySymbol;
      dlclose(handle);
      return nullptr;
    }
    state.factory = factory;
    state.loadedFrom = path;
    return factory;
  }
  error = std::string("the media engine ") + kGStreamerModuleName + " was not found (looked at " + tried + ")";
  return nullptr;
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

// A stream of the engine as the backend hands it out: it passes every call
// on and remembers its URL and whether it was told to play.
class GStreamerTrackedStream : public MediaStream {
 public:
  GStreamerTrackedStream(std::string url, std::shared_ptr<MediaStream> inner, std::shared_ptr<bool> playing)
      : url_(std::move(url)), inner_(std::move(inner)), playing_(std::move(playing)) {}
  ~GStreamerTrackedStream() override { inner_->close(); }
  void playAtRate(double rate) override {
    *playing_ = rate != 0;
    inner_->playAtRate(rate);
  }
  void pause() override {
    *playing_ = false;
    inner_->pause();
  }
  void seek(double seconds) override { inner_->seek(seconds); }
  double position() const override { return inner_->position(); }
  bool isSeekable() const override { return inner_->isSeekable(); }
  void close() override {
    *playing_ = false;
    open_ = false;
    inner_->close();
  }
  void setFrameSink(FrameSink sink) override { inner_->setFrameSink(std::move(sink)); }

  const std::string& url() const { return url_; }
  bool isOpen() const { return open_; }
  bool isPlaying() const { return *playing_; }

 private:
  std::string url_;
  std::shared_ptr<MediaStream> inner_;
  std::shared_ptr<bool> playing_;  // also cleared by the stream's end or failure
  bool open_ = true;
};

namespace {

std::string gstreamerRealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

GStreamerMediaBackend::GStreamerMediaBackend(Options options) : options_(options) {}

GStreamerMediaBackend::~GStreamerMediaBackend() = default;

std::vector<std::string> GStreamerMediaBackend::modulePaths() {
  {
    auto& state = gstreamerModuleState();
    std::lock_guard lock(state.mutex);
    if (!state.pathForTesting.empty()) return {state.pathForTesting};
  }
  std::vector<std::string> paths;
  if (const char* env = std::getenv("ORBENTA_GSTREAMER_MODULE"); env && *env) paths.emplace_back(env);
  if (auto folder = gstreamerExecutableFolder(); !folder.empty()) paths.push_back(folder + "/" + kGStreamerModuleName);
  if (*ORBENTA_GSTREAMER_MODULE) paths.emplace_back(ORBENTA_GSTREAMER_MODULE);
  return paths;
}

void GStreamerMediaBackend::setModulePathForTesting(std::string path) {
  auto& state = gstreamerModuleState();
  std::lock_guard lock(state.mutex);
  state.pathForTesting = std::move(path);
  // A module loaded before stays loaded; the next backend looks again.
  state.factory = nullptr;
}

bool GStreamerMediaBackend::load(std::string* error) {
  std::lock_guard lock(mutex_);
  if (!tried_) {
    tried_ = true;
    std::string why;
    if (auto factory = gstreamerModuleFactory(why)) {
      GStreamerHost host;
      host.post = [](std::function<void()> task) { RunLoop::main().post(std::move(task)); };
      host.isVirtualClock = [] { return RunLoop::main().isVirtualClock(); };
      host.now = [] { return RunLoop::main().now(); };
      host.observeVirtualClock = [](std::function<void(double)> observer) {
        return RunLoop::main().addVirtualClockObserver(std::move(observer));
      };
      host.mute = options_.mute;
      if (!factory(host, &engine_, &why)) engine_ = nullptr;
    }
    if (!engine_) {
      error_ = "Video and sound cannot play: " + why;
      NSLog(error_);
    }
  }
  if (!engine_ && error) *error = error_;
  return engine_ != nullptr;
}

std::shared_ptr<MediaStream> GStreamerMediaBackend::open(const std::string& url, EventHandler handler) {
  std::string error;
  const std::string location = playableLocation(url);
  if (location.empty()) {
    error = "This address cannot be played: " + url;
  } else if (load(&error)) {
    // An end or a failure stops the playing the stream was told.
    auto playing = std::make_shared<bool>(false);
    auto inner = engine_->open(location, [playing, handler](const MediaEvent& event) {
      if (event.kind == MediaEventKind::Ended || event.kind == MediaEventKind::Failed) *playing = false;
      if (handler) handler(event);
    });
    auto stream = std::make_shared<GStreamerTrackedStream>(url, std::move(inner), std::move(playing));
    std::lock_guard lock(mutex_);
    std::erase_if(streams_, [](const auto& weak) { return weak.expired(); });
    streams_.push_back(stream);
    return stream;
  }
  auto stream = std::make_shared<GStreamerUnplayableStream>(std::move(handler));
  stream->report(error);
  return stream;
}

std::string GStreamerMediaBackend::playableLocation(const std::string& url) {
  const auto colon = url.find(':');
  std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if ((scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3) {
    return url;
  }
  std::string path;
  if (scheme == "file" && url.compare(colon, 3, "://") == 0) {
    path = url.substr(colon + 3);
    if (path.rfind("localhost/", 0) == 0) path = path.substr(9);
    path = NSURL::percentDecode(path.substr(0, path.find_first_of("?#")));
  } else if (!url.empty() && url[0] == '/') {
    path = url;
  } else {
    return {};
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
    if (stream && stream->isOpen()) states.push_back({stream->url(), stream->isPlaying(), stream->position()});
  }
  return states;
}
