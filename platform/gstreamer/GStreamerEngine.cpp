// The media helper (orbenta-media): GStreamer playing one stream at a time in
// a process of its own, driven by the program over a packet socket
// (media/MediaHelperProtocol.h). A fault inside GStreamer ends this process,
// never the program: the program sees the socket close and fails the stream.
// Once its stream is closed the helper waits, GStreamer and the plugins the
// stream loaded kept, for the next one; the program hanging up ends it.
// Started with --registry it only has GStreamer make its plugin registry.
//
// The stream is one playbin with an appsink for video
// (BGRx frames, UIImage's pixel layout), written into the picture slots the
// program shares with us, and the sound device or a null sink for audio.
// GStreamer's threads never answer the program themselves: a bus sync
// handler posts to this process's main loop, which handles the messages and
// reports. When the program runs on its virtual clock the pipeline runs on a
// GstTestClock that follows the program's clock step by step.
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/base/gstbasesrc.h>
#include <gst/check/gsttestclock.h>
#include <gst/gst.h>
#include <glib-unix.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cerrno>
#include <functional>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/GStreamerHost.h"
#include "media/MediaHelperProtocol.h"

namespace {

constexpr double kGstNoDuration = std::numeric_limits<double>::quiet_NaN();
// The virtual clock moves the pipeline's clock in steps of at most this long,
// so the streams are fed step by step as in real playing.
constexpr GstClockTime kGstClockStep = GST_SECOND / 2;
// A step gives up waiting for the sinks after this long without progress (a
// stream waiting for the network).
constexpr auto kGstStepPatience = std::chrono::milliseconds(250);
// How long the virtual clock waits for a seek, a resume or the first start
// (which includes this process's own start) to settle.
constexpr auto kGstSettlePatience = std::chrono::seconds(10);
// How often, between steps, a wait for a time the clock has passed is released (milliseconds).
constexpr guint kGstOverdueInterval = 20;

double gstSeconds(gint64 nanoseconds) { return static_cast<double>(nanoseconds) / GST_SECOND; }
GstClockTime gstNanoseconds(double seconds) {
  return seconds <= 0 ? 0 : static_cast<GstClockTime>(std::llround(seconds * GST_SECOND));
}

// Whether the pipeline reads a playlist (HLS, DASH): one of its elements is
// an adaptive demuxer, whatever the address looks like.
bool gstReadsPlaylist(GstElement* pipeline) {
  bool found = false;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
  GValue item = G_VALUE_INIT;
  for (bool more = true; more && !found;) {
    switch (gst_iterator_next(it, &item)) {
      case GST_ITERATOR_OK: {
        GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
        const char* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
        found = klass && std::strstr(klass, "Adaptive");
        g_value_reset(&item);
        break;
      }
      case GST_ITERATOR_RESYNC:
        gst_iterator_resync(it);
        break;
      default:
        more = false;
        break;
    }
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return found;
}

// The source that stands for every scheme but http and https while a web
// stream plays. Its start fails as a download the server refused, so that a
// playlist's fragment, key or variant of another scheme takes the demuxers'
// path for a fragment the network failed (with no source at all for its
// scheme, the HLS demuxer posts a missing-plugin error while it holds its own
// lock, which can deadlock against the decoder's threads).
struct GstRefusingSource {
  GstBaseSrc parent;
  gchar* uri;
};
struct GstRefusingSourceClass {
  GstBaseSrcClass parent_class;
};

// The schemes it stands for: those of the sources taken out (set once, before
// its type is made).
std::vector<std::string>& gstRefusedSchemes() {
  static std::vector<std::string> schemes;
  return schemes;
}

GType gst_refusing_source_get_type();

// Told (on a streaming thread) of each address refused so. A fragment that
// cannot be fetched ends the stream in GStreamer's demuxers anyway; the
// stream fails at once rather than through their error path, which can hang
// while they still expose the first fragment's streams.
std::mutex gstRefusedMutex;
std::function<void(const std::string&)> gstOnRefusedAddress;

void gstRefusedAddress(const std::string& uri) {
  std::function<void(const std::string&)> told;
  {
    std::lock_guard lock(gstRefusedMutex);
    told = gstOnRefusedAddress;
  }
  if (told) told(uri);
}

void gstRefusingSourceInitHandler(gpointer iface, gpointer) {
  auto* handler = static_cast<GstURIHandlerInterface*>(iface);
  handler->get_type = [](GType) { return GST_URI_SRC; };
  handler->get_protocols = [](GType) -> const gchar* const* {
    static const std::vector<const gchar*> names = [] {
      std::vector<const gchar*> list;
      for (const auto& scheme : gstRefusedSchemes()) list.push_back(scheme.c_str());
      list.push_back(nullptr);
      return list;
    }();
    return names.data();
  };
  handler->get_uri = [](GstURIHandler* self) { return g_strdup(reinterpret_cast<GstRefusingSource*>(self)->uri); };
  handler->set_uri = [](GstURIHandler* self, const gchar* uri, GError**) -> gboolean {
    auto* source = reinterpret_cast<GstRefusingSource*>(self);
    g_free(source->uri);
    source->uri = g_strdup(uri);
    return TRUE;
  };
}

G_DEFINE_TYPE_WITH_CODE(GstRefusingSource, gst_refusing_source, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, gstRefusingSourceInitHandler))

void gst_refusing_source_init(GstRefusingSource*) {}

void gst_refusing_source_class_init(GstRefusingSourceClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = [](GObject* object) {
    g_free(reinterpret_cast<GstRefusingSource*>(object)->uri);
    G_OBJECT_CLASS(gst_refusing_source_parent_class)->finalize(object);
  };
  static GstStaticPadTemplate source = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
  gst_element_class_add_static_pad_template(GST_ELEMENT_CLASS(klass), &source);
  gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Refusing source", "Source",
                                        "Fails every address it is given", "Orbenta");
  GST_BASE_SRC_CLASS(klass)->start = [](GstBaseSrc* self) -> gboolean {
    const gchar* uri = reinterpret_cast<GstRefusingSource*>(self)->uri;
    gstRefusedAddress(uri ? uri : "");
    GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ, ("Only http and https are fetched: %s", uri ? uri : ""), (nullptr));
    return FALSE;
  };
}

// What a stream may fetch. A stream the network named (an http or https
// address) reaches only the network at every depth: GStreamer fetches a
// playlist's variants, segments, keys and init sections with whichever
// source handles the address's scheme (files, pipes, devices included), so
// while such a stream plays every source but the HTTP one is out of the
// registry, and the HTTP source takes only http and https (it also speaks
// icy); libsoup follows redirects only to those. An address of another
// scheme then fails as that fragment's network error would. A file of the
// program's own (a path) has the sources back.
class GstSourcesAllowed {
 public:
  static void networkOnly(bool only) {
    networkOnly_ = only;
    if (only) {
      hookHttpSource();
      removeLocalSources();
    } else {
      restoreLocalSources();
    }
  }
  static bool isWebAddress(const char* uri) {
    gchar* scheme = uri ? gst_uri_get_protocol(uri) : nullptr;  // lower case
    const bool web = scheme && (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
    g_free(scheme);
    return web;
  }

 private:
  static constexpr const char* kHttpSource = "souphttpsrc";
  static constexpr const char* kRefusingSource = "orbentarefusingsrc";

  static bool isLocalSource(GstPluginFeature* feature) {
    if (!GST_IS_ELEMENT_FACTORY(feature)) return false;
    auto* factory = GST_ELEMENT_FACTORY(feature);
    return gst_element_factory_get_uri_type(factory) == GST_URI_SRC &&
           std::strcmp(GST_OBJECT_NAME(factory), kHttpSource) != 0 &&
           std::strcmp(GST_OBJECT_NAME(factory), kRefusingSource) != 0;
  }

  // Out of the registry, kept to be put back. The rank alone would not do: a
  // URI's source is looked up whatever its rank.
  static void takeOut(GstPluginFeature* feature) {
    std::lock_guard lock(mutex_);
    removed_.push_back(GST_PLUGIN_FEATURE(gst_object_ref(feature)));
    gst_registry_remove_feature(gst_registry_get(), feature);
  }

  static void removeLocalSources() {
    GstRegistry* registry = gst_registry_get();
    static const bool watching = [registry] {
      // A plugin loaded later (its first element used) registers its sources
      // anew: those are taken out as well.
      g_signal_connect(registry, "feature-added", G_CALLBACK(+[](GstRegistry*, GstPluginFeature* feature, gpointer) {
                         if (networkOnly_ && isLocalSource(feature)) takeOut(feature);
                       }),
                       nullptr);
      return true;
    }();
    (void)watching;
    GList* sources = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_SRC, GST_RANK_NONE);
    for (GList* item = sources; item; item = item->next) {
      auto* feature = GST_PLUGIN_FEATURE(item->data);
      if (!isLocalSource(feature)) continue;
      if (!refusing_) {
        // The schemes the refusing source stands for, once.
        for (const gchar* const* scheme = gst_element_factory_get_uri_protocols(GST_ELEMENT_FACTORY(feature));
             scheme && *scheme; ++scheme) {
          auto& schemes = gstRefusedSchemes();
          if (std::find(schemes.begin(), schemes.end(), *scheme) == schemes.end()) schemes.emplace_back(*scheme);
        }
      }
      takeOut(feature);
    }
    gst_plugin_feature_list_free(sources);
    putRefusingSourceIn();
  }

  static void putRefusingSourceIn() {
    GstRegistry* registry = gst_registry_get();
    if (!refusing_) {
      if (gstRefusedSchemes().empty()) return;
      gst_element_register(nullptr, kRefusingSource, GST_RANK_NONE, gst_refusing_source_get_type());
      refusing_ = gst_registry_lookup_feature(registry, kRefusingSource);  // kept for the life of the process
    } else if (!refusingIn_) {
      gst_registry_add_feature(registry, GST_PLUGIN_FEATURE(gst_object_ref(refusing_)));
    }
    refusingIn_ = refusing_ != nullptr;
  }

  // In the order taken out: a source registered anew replaces the one its
  // plugin had before it loaded.
  static void restoreLocalSources() {
    std::vector<GstPluginFeature*> removed;
    {
      std::lock_guard lock(mutex_);
      removed.swap(removed_);
    }
    GstRegistry* registry = gst_registry_get();
    if (refusingIn_) {
      gst_registry_remove_feature(registry, refusing_);
      refusingIn_ = false;
    }
    for (GstPluginFeature* feature : removed) {
      gst_registry_add_feature(registry, feature);
      gst_object_unref(feature);
    }
  }

  // Every address the HTTP source is handed goes through its URI handler
  // (the demuxers' fragments and downloads, playbin's source).
  static void hookHttpSource() {
    if (httpSetUri_) return;
    GstElementFactory* factory = gst_element_factory_find(kHttpSource);
    if (!factory) return;
    auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
    gst_object_unref(factory);
    if (!loaded) return;
    const GType type = gst_element_factory_get_element_type(loaded);
    gst_object_unref(loaded);
    gpointer klass = g_type_class_ref(type);  // kept for the life of the process
    auto* handler = static_cast<GstURIHandlerInterface*>(g_type_interface_peek(klass, GST_TYPE_URI_HANDLER));
    if (!handler || !handler->set_uri) return;
    httpSetUri_ = handler->set_uri;
    handler->set_uri = &GstSourcesAllowed::setHttpUri;
  }

  static gboolean setHttpUri(GstURIHandler* handler, const gchar* uri, GError** error) {
    if (networkOnly_ && !isWebAddress(uri)) {
      g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_UNSUPPORTED_PROTOCOL, "Only http and https are fetched: %s",
                  uri ? uri : "");
      return FALSE;
    }
    return httpSetUri_(handler, uri, error);
  }

  static inline std::atomic<bool> networkOnly_{false};
  static inline std::mutex mutex_;
  static inline std::vector<GstPluginFeature*> removed_;
  static inline GstPluginFeature* refusing_ = nullptr;  // made at the first web stream
  static inline bool refusingIn_ = false;
  static inline gboolean (*httpSetUri_)(GstURIHandler*, const gchar*, GError**) = nullptr;
};

// Whether the machine has a sound device GStreamer can open (asked once).
bool gstHasSoundDevice() {
  static const bool has = [] {
    // Without a sound server's socket or a sound card there is nothing to try
    // (and ALSA would print its complaints).
    namespace fs = std::filesystem;
    std::error_code ec;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    bool candidate =
        std::getenv("PULSE_SERVER") != nullptr || (runtime && (fs::exists(fs::path(runtime) / "pulse" / "native", ec) ||
                                                               fs::exists(fs::path(runtime) / "pipewire-0", ec)));
    for (const auto& entry : fs::directory_iterator("/dev/snd", ec)) {
      if (entry.path().filename().string().rfind("pcmC", 0) == 0) candidate = true;
    }
    if (!candidate) return false;
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink) return false;
    gst_object_ref_sink(sink);
    bool usable = gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
    if (usable && GST_IS_BIN(sink)) {
      // autoaudiosink falls back to a fake sink when nothing else opens.
      GstIterator* it = gst_bin_iterate_sinks(GST_BIN(sink));
      GValue item = G_VALUE_INIT;
      while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        const char* name = factory ? GST_OBJECT_NAME(factory) : "";
        if (std::strstr(name, "fake")) usable = false;
        g_value_reset(&item);
      }
      g_value_unset(&item);
      gst_iterator_free(it);
    }
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
    return usable;
  }();
  return has;
}

struct GstHostRef {
  GStreamerHost host;
};

// The state of one stream, shared with GStreamer's threads through weak
// references; only close() (main thread) tears the pipeline down.
class GstPlayback : public MediaStream, public std::enable_shared_from_this<GstPlayback> {
 public:
  GstPlayback(std::shared_ptr<GstHostRef> host, MediaBackend::EventHandler handler)
      : host_(std::move(host)), handler_(std::move(handler)) {}
  ~GstPlayback() override { close(); }

  bool start(const std::string& url, std::string* error);

  // MediaStream:
  void playAtRate(double rate) override;
  void pause() override;
  void seek(double seconds) override;
  double position() const override;
  bool isSeekable() const override;
  void close() override;
  // Pictures go to the writer, called on a streaming thread with the mapped
  // BGRx rows (set before start()).
  using FrameWriter = std::function<void(int width, int height, const std::uint8_t* rows, std::size_t stride)>;
  void setFrameWriter(FrameWriter writer) { frameWriter_ = std::move(writer); }
  void followVirtualClock(double now);
  void releaseOverdueWaits();

  // GStreamer's threads:
  static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer data);
  static GstFlowReturn onNewSample(GstAppSink* sink, gpointer data);
  static GstFlowReturn onNewPreroll(GstAppSink* sink, gpointer data);
  static GstFlowReturn takeSample(GstSample* sample, gpointer data);
  static GstPadProbeReturn onSinkPadData(GstPad* pad, GstPadProbeInfo* info, gpointer data);

 private:
  using WeakSelf = std::weak_ptr<GstPlayback>;
  static WeakSelf* newWeakSelf(const std::shared_ptr<GstPlayback>& self) { return new WeakSelf(self); }
  static void deleteWeakSelf(gpointer data) { delete static_cast<WeakSelf*>(data); }

  void handle(GstMessage* message);
  void report(MediaEvent event);
  void fail(const std::string& text);
  void prerolled();
  void reportDuration();
  void applyPendingSeek();
  void noteServer(const GstStructure* headers);
  bool canSeek() const;
  void takeFrame(GstSample* sample);
  void settleSinks();
  bool releaseDueWait();

  std::shared_ptr<GstHostRef> host_;
  MediaBackend::EventHandler handler_;
  FrameWriter frameWriter_;
  GstElement* pipeline_ = nullptr;
  GstElement* videoSink_ = nullptr;
  GstElement* audioSink_ = nullptr;
  GstClock* testClock_ = nullptr;
  Subscription clockObservation_;
  guint overdueSource_ = 0;

  // Shared with GStreamer's threads.
  std::atomic<bool> closed_{false};
  std::atomic<bool> eosSeen_{false};
  std::atomic<bool> errorSeen_{false};
  std::atomic<int> sinksWithData_{0};
  std::atomic<int> sinksAtEos_{0};
  std::atomic<bool> audioHasData_{false}, videoHasData_{false};

  // Main thread.
  bool wantPlaying_ = false;
  bool prerolled_ = false;
  bool playingReported_ = false;
  bool failed_ = false;
  bool ended_ = false;
  bool live_ = false;        // no length and no seeking (a live playlist or source)
  bool liveSource_ = false;  // a live source (no preroll): it plays at its own pace, never buffers
  bool playlist_ = false;
  bool durationReported_ = false;
  bool serverKnown_ = false;        // the web source's server has answered
  bool serverServesParts_ = false;  // ... and serves byte ranges
  bool buffering_ = false;          // below 100 %: held paused until the stream has enough again
  bool stalled_ = false;            // told Stalled since it last played through
  double duration_ = kGstNoDuration;
  double rate_ = 1.0;
  std::optional<double> pendingSeek_;
  mutable double lastPosition_ = 0;
};

bool GstPlayback::start(const std::string& url, std::string* error) {
  // One player element for every stream, playlists too: playbin plays on
  // through a playlist's segment that comes late where playbin3 gives up.
  pipeline_ = gst_element_factory_make("playbin", nullptr);
  if (!pipeline_) {
    *error = "GStreamer has no playbin (gstreamer1.0-plugins-base)";
    return false;
  }
  gst_object_ref_sink(pipeline_);
  std::string uri = url;
  const bool local = !url.empty() && url[0] == '/';
  if (local) {
    // A file of the sandbox the program chose (the platform checked the path).
    gchar* fileUri = gst_filename_to_uri(url.c_str(), nullptr);
    uri = fileUri ? fileUri : "";
    g_free(fileUri);
  } else if (!GstSourcesAllowed::isWebAddress(url.c_str())) {
    *error = "This address cannot be played: " + url;
    return false;
  }
  GstSourcesAllowed::networkOnly(!local);
  {
    WeakSelf weak = weak_from_this();
    std::lock_guard lock(gstRefusedMutex);
    gstOnRefusedAddress = [weak, host = host_](const std::string& refused) {
      host->host.post([weak, refused] {
        if (auto stream = weak.lock()) stream->fail("Only http and https are fetched: " + refused);
      });
    };
  }

  const bool virtualClock = host_->host.isVirtualClock();
  const bool toDevice = !host_->host.mute && !virtualClock && gstHasSoundDevice();
  audioSink_ = gst_element_factory_make(toDevice ? "autoaudiosink" : "fakesink", "audio-out");
  videoSink_ = gst_element_factory_make("appsink", "video-out");
  if (!audioSink_ || !videoSink_) {
    *error = "GStreamer's sinks are missing (gstreamer1.0-plugins-base)";
    if (audioSink_) gst_object_unref(gst_object_ref_sink(audioSink_));
    if (videoSink_) gst_object_unref(gst_object_ref_sink(videoSink_));
    audioSink_ = videoSink_ = nullptr;
    return false;
  }
  if (!toDevice) g_object_set(audioSink_, "sync", TRUE, nullptr);
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx,pixel-aspect-ratio=1/1");
  g_object_set(videoSink_, "caps", caps, "sync", TRUE, "max-buffers", 2, "drop", FALSE, "emit-signals", FALSE, nullptr);
  gst_caps_unref(caps);

  auto self = shared_from_this();
  GstAppSinkCallbacks callbacks = {};
  callbacks.new_sample = &GstPlayback::onNewSample;
  callbacks.new_preroll = &GstPlayback::onNewPreroll;
  gst_app_sink_set_callbacks(GST_APP_SINK(videoSink_), &callbacks, newWeakSelf(self), &GstPlayback::deleteWeakSelf);
  for (GstElement* sink : {audioSink_, videoSink_}) {
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    if (!pad) continue;  // autoaudiosink's ghost pad appears on READY; its data is not counted then
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &GstPlayback::onSinkPadData, newWeakSelf(self), &GstPlayback::deleteWeakSelf);
    g_object_set_data(G_OBJECT(pad), "orbenta-video", GINT_TO_POINTER(sink == videoSink_));
    gst_object_unref(pad);
  }
  g_object_set(pipeline_, "uri", uri.c_str(), "audio-sink", audioSink_, "video-sink", videoSink_, nullptr);
  // Pictures are turned as the stream's orientation tag says (a phone's
  // portrait clip); without a tag the filter passes them through.
  if (GstElement* turn = gst_element_factory_make("videoflip", "video-turn")) {
    gst_util_set_object_arg(G_OBJECT(turn), "video-direction", "auto");
    g_object_set(pipeline_, "video-filter", turn, nullptr);
  }

  if (virtualClock) {
    testClock_ = gst_test_clock_new_with_start_time(gstNanoseconds(host_->host.now()));
    gst_pipeline_use_clock(GST_PIPELINE(pipeline_), testClock_);
    WeakSelf weak = self;
    clockObservation_ = host_->host.observeVirtualClock([weak](double now) {
      if (auto stream = weak.lock()) stream->followVirtualClock(now);
    });
    overdueSource_ = g_timeout_add_full(
        G_PRIORITY_DEFAULT, kGstOverdueInterval,
        [](gpointer data) -> gboolean {
          if (auto stream = static_cast<WeakSelf*>(data)->lock()) stream->releaseOverdueWaits();
          return G_SOURCE_CONTINUE;
        },
        newWeakSelf(self), &GstPlayback::deleteWeakSelf);
  }
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_sync_handler(bus, &GstPlayback::onBusMessage, newWeakSelf(self), &GstPlayback::deleteWeakSelf);
  gst_object_unref(bus);

  report(MediaEvent::of(MediaEventKind::Loading));
  // Ready the stream (the players play it right after opening).
  if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_NO_PREROLL) live_ = liveSource_ = true;
  return true;
}

// ---------------------------------------------------------------- GStreamer's threads

GstBusSyncReply GstPlayback::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
  WeakSelf weak = *static_cast<WeakSelf*>(data);
  auto self = weak.lock();
  if (!self || self->closed_) return GST_BUS_DROP;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) self->errorSeen_ = true;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) self->eosSeen_ = true;
  // Only what handle() reads wakes the main loop (a stream's start posts a
  // hundred other messages: each element's state, tags, thread status).
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED:
      if (GST_MESSAGE_SRC(message) != GST_OBJECT(self->pipeline_)) return GST_BUS_DROP;
      break;
    case GST_MESSAGE_ELEMENT:
      if (!gst_message_has_name(message, "http-headers")) return GST_BUS_DROP;
      break;
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_DURATION_CHANGED:
    case GST_MESSAGE_BUFFERING:
    case GST_MESSAGE_CLOCK_LOST:
    case GST_MESSAGE_LATENCY:
      break;
    default:
      return GST_BUS_DROP;
  }
  std::shared_ptr<GstMessage> held(gst_message_ref(message), [](GstMessage* m) { gst_message_unref(m); });
  self->host_->host.post([weak, held] {
    if (auto stream = weak.lock()) stream->handle(held.get());
  });
  return GST_BUS_DROP;
}

GstFlowReturn GstPlayback::takeSample(GstSample* sample, gpointer data) {
  if (!sample) return GST_FLOW_EOS;
  if (auto self = static_cast<WeakSelf*>(data)->lock()) self->takeFrame(sample);
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

GstFlowReturn GstPlayback::onNewSample(GstAppSink* sink, gpointer data) {
  return takeSample(gst_app_sink_pull_sample(sink), data);
}

// The first picture, shown while the stream is ready but not yet playing.
GstFlowReturn GstPlayback::onNewPreroll(GstAppSink* sink, gpointer data) {
  return takeSample(gst_app_sink_pull_preroll(sink), data);
}

GstPadProbeReturn GstPlayback::onSinkPadData(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto self = static_cast<WeakSelf*>(data)->lock();
  if (!self) return GST_PAD_PROBE_OK;
  const bool video = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(pad), "orbenta-video")) != 0;
  std::atomic<bool>& hasData = video ? self->videoHasData_ : self->audioHasData_;
  if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    if (!hasData.exchange(true)) ++self->sinksWithData_;
  } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info)) {
    if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) ++self->sinksAtEos_;
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) self->sinksAtEos_ = 0;
  }
  return GST_PAD_PROBE_OK;
}

void GstPlayback::takeFrame(GstSample* sample) {
  if (closed_) return;
  GstStructure* shape = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
  int width = 0, height = 0;
  gst_structure_get_int(shape, "width", &width);
  gst_structure_get_int(shape, "height", &height);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (width <= 0 || height <= 0 || !buffer) return;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  const std::size_t stride = (static_cast<std::size_t>(width) * 4 + 3) & ~std::size_t(3);
  if (map.size >= stride * static_cast<std::size_t>(height) && frameWriter_)
    frameWriter_(width, height, map.data, stride);
  gst_buffer_unmap(buffer, &map);
}

// ---------------------------------------------------------------- main thread

void GstPlayback::report(MediaEvent event) {
  WeakSelf weak = weak_from_this();
  host_->host.post([weak, event = std::move(event)] {
    auto stream = weak.lock();
    if (!stream || stream->closed_ || !stream->handler_) return;
    auto handler = stream->handler_;  // the handler may close the stream
    handler(event);
  });
}

void GstPlayback::fail(const std::string& text) {
  if (failed_ || closed_) return;
  failed_ = true;
  wantPlaying_ = false;
  // Stop the streaming threads now; the player closes the stream on the report.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  report(MediaEvent::of(MediaEventKind::Failed, 0, text.empty() ? "The stream cannot be played" : text));
}

void GstPlayback::handle(GstMessage* message) {
  if (closed_ || failed_) return;
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      GError* err = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_error(message, &err, &debug);
      // The text is GStreamer's (a refused port reads only "Internal data stream error").
      std::string text = err && err->message ? err->message : "";
      if (err) g_error_free(err);
      g_free(debug);
      fail(text);
      break;
    }
    case GST_MESSAGE_EOS:
      if (ended_) break;
      ended_ = true;
      wantPlaying_ = false;
      // Everything has come: nothing waits for more any longer.
      buffering_ = false;
      if (stalled_) {
        stalled_ = false;
        report(MediaEvent::of(MediaEventKind::Playthrough));
      }
      if (!std::isnan(duration_)) lastPosition_ = duration_;
      report(MediaEvent::of(MediaEventKind::Ended));
      break;
    case GST_MESSAGE_STATE_CHANGED: {
      if (GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline_)) break;
      GstState oldState, newState, pending;
      gst_message_parse_state_changed(message, &oldState, &newState, &pending);
      if (newState == GST_STATE_PAUSED && !prerolled_) prerolled();
      // Playing, the first time and again after a stall, it plays through.
      if (newState == GST_STATE_PLAYING && (!playingReported_ || stalled_)) {
        if (!prerolled_) prerolled();
        playingReported_ = true;
        stalled_ = false;
        report(MediaEvent::of(MediaEventKind::Playthrough));
      }
      break;
    }
    case GST_MESSAGE_ASYNC_DONE:
      if (!prerolled_) prerolled();
      reportDuration();
      applyPendingSeek();
      break;
    case GST_MESSAGE_DURATION_CHANGED:
      if (prerolled_) reportDuration();
      break;
    case GST_MESSAGE_BUFFERING: {
      // Below 100 % the stream is held paused until it has enough again, at
      // 100 % it plays on when it is meant to (a live playlist as any other:
      // only a live source, which cannot be held, plays at its own pace). On
      // the virtual clock nothing waits for the network.
      if (liveSource_ || testClock_) break;
      int percent = 100;
      gst_message_parse_buffering(message, &percent);
      if (percent < 100 && !buffering_) {
        buffering_ = true;
        if (wantPlaying_) gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        if (playingReported_ && !stalled_) {
          stalled_ = true;
          report(MediaEvent::of(MediaEventKind::Stalled));
        }
      } else if (percent >= 100 && buffering_) {
        buffering_ = false;
        // Playing again tells that it plays through (the state change).
        if (wantPlaying_) gst_element_set_state(pipeline_, GST_STATE_PLAYING);
      }
      break;
    }
    case GST_MESSAGE_CLOCK_LOST:
      if (wantPlaying_) {
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
      }
      break;
    case GST_MESSAGE_LATENCY:
      gst_bin_recalculate_latency(GST_BIN(pipeline_));
      break;
    case GST_MESSAGE_ELEMENT:
      noteServer(gst_message_get_structure(message));
      break;
    default:
      break;
  }
}

void GstPlayback::prerolled() {
  prerolled_ = true;
  playlist_ = gstReadsPlaylist(pipeline_);
  report(MediaEvent::of(MediaEventKind::Playable));
  reportDuration();
}

void GstPlayback::reportDuration() {
  gint64 length = -1;
  const bool known = gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &length) && length > 0;
  if (known && !live_) {
    const double seconds = gstSeconds(length);
    if (durationReported_ && seconds == duration_) return;
    duration_ = seconds;
    durationReported_ = true;
    report(MediaEvent::of(MediaEventKind::Duration, seconds));
  } else if (!known && playlist_ && !durationReported_) {
    // A playlist without a length once it is ready is live: it has no duration.
    live_ = true;
    durationReported_ = true;
    report(MediaEvent::of(MediaEventKind::Duration, kGstNoDuration));
  }
}

// The web source's first answer tells whether its server serves parts of the
// file (byte ranges), which a seek in a file needs; a playlist's seeks take
// whole segments and need none.
void GstPlayback::noteServer(const GstStructure* headers) {
  if (serverKnown_ || !headers || !gst_structure_has_name(headers, "http-headers")) return;
  guint status = 0;
  gst_structure_get_uint(headers, "http-status-code", &status);
  if (status != 200 && status != 206) return;
  serverKnown_ = true;
  const GstStructure* response = nullptr;
  if (const GValue* value = gst_structure_get_value(headers, "response-headers");
      value && GST_VALUE_HOLDS_STRUCTURE(value)) {
    response = gst_value_get_structure(value);
  }
  std::string ranges;
  if (response) {
    for (int i = 0, n = gst_structure_n_fields(response); i < n; ++i) {
      const char* name = gst_structure_nth_field_name(response, i);
      if (g_ascii_strcasecmp(name, "Accept-Ranges") != 0) continue;
      if (const char* text = gst_structure_get_string(response, name)) ranges = text;
    }
  }
  std::transform(ranges.begin(), ranges.end(), ranges.begin(), [](unsigned char c) { return std::tolower(c); });
  serverServesParts_ = status == 206 || ranges.find("bytes") != std::string::npos;
}

bool GstPlayback::canSeek() const { return !live_ && (playlist_ || !serverKnown_ || serverServesParts_); }

void GstPlayback::applyPendingSeek() {
  if (!pendingSeek_ || !prerolled_) return;
  if (!canSeek()) {
    // A stream that cannot seek plays on from where it is.
    pendingSeek_.reset();
    return;
  }
  const double target = *pendingSeek_;
  pendingSeek_.reset();
  const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
  if (rate_ > 0) {
    gst_element_seek(pipeline_, rate_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, gint64(gstNanoseconds(target)),
                     GST_SEEK_TYPE_NONE, 0);
  } else {
    gst_element_seek(pipeline_, rate_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_SET,
                     gint64(gstNanoseconds(target)));
  }
  lastPosition_ = target;
  ended_ = false;
}

void GstPlayback::playAtRate(double rate) {
  if (closed_ || failed_ || !pipeline_) return;
  if (rate == 0) return pause();
  wantPlaying_ = true;
  if (rate != rate_) {
    rate_ = rate;
    if (!live_ && !pendingSeek_) pendingSeek_ = position();
    applyPendingSeek();
  }
  if (ended_) {
    // Playing again after the end starts over.
    pendingSeek_ = 0.0;
    applyPendingSeek();
  }
  if (!buffering_) gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

void GstPlayback::pause() {
  if (closed_ || failed_ || !pipeline_) return;
  lastPosition_ = position();
  wantPlaying_ = false;
  gst_element_set_state(pipeline_, GST_STATE_PAUSED);
}

void GstPlayback::seek(double seconds) {
  if (closed_ || failed_ || !pipeline_ || live_) return;
  pendingSeek_ = std::max(0.0, seconds);
  applyPendingSeek();  // waits for the stream to be ready when it is not yet
}

bool GstPlayback::isSeekable() const {
  if (closed_ || failed_ || !canSeek() || !prerolled_ || !pipeline_) return false;
  GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
  gboolean canSeek = FALSE;
  if (gst_element_query(pipeline_, query)) gst_query_parse_seeking(query, nullptr, &canSeek, nullptr, nullptr);
  gst_query_unref(query);
  return canSeek;
}

double GstPlayback::position() const {
  if (closed_ || !pipeline_) return lastPosition_;
  if (pendingSeek_) return *pendingSeek_;
  if (ended_) return lastPosition_;
  gint64 at = -1;
  if (prerolled_ && !failed_ && gst_element_query_position(pipeline_, GST_FORMAT_TIME, &at) && at >= 0) {
    lastPosition_ = gstSeconds(at);
  }
  return lastPosition_;
}

void GstPlayback::close() {
  if (closed_.exchange(true)) return;
  if (!pipeline_) return;
  lastPosition_ = ended_ ? lastPosition_ : [this] {
    gint64 at = -1;
    return prerolled_ && gst_element_query_position(pipeline_, GST_FORMAT_TIME, &at) && at >= 0 ? gstSeconds(at)
                                                                                                : lastPosition_;
  }();
  clockObservation_.cancel();
  if (overdueSource_) g_source_remove(overdueSource_);
  overdueSource_ = 0;
  handler_ = nullptr;
  // Joins the streaming threads; what they still post is dropped (closed_).
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
  if (testClock_) gst_object_unref(testClock_);
  testClock_ = nullptr;
}

// ---------------------------------------------------------------- the virtual clock

void GstPlayback::followVirtualClock(double now) {
  if (closed_ || !testClock_) return;
  auto* clock = GST_TEST_CLOCK(testClock_);
  const GstClockTime target = gstNanoseconds(now);
  // A seek or a resume still settling finishes first, so virtual time does
  // not pass while the pipeline is not yet playing.
  if (wantPlaying_ && !failed_) {
    const auto giveUp = std::chrono::steady_clock::now() + kGstSettlePatience;
    while (!errorSeen_ && std::chrono::steady_clock::now() < giveUp) {
      GstState state = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
      gst_element_get_state(pipeline_, &state, &pending, 20 * GST_MSECOND);
      if (state == GST_STATE_PLAYING && pending == GST_STATE_VOID_PENDING) break;
    }
  }
  GstClockTime at = gst_clock_get_time(testClock_);
  while (at < target && !closed_) {
    at = std::min(at + kGstClockStep, target);
    gst_test_clock_set_time(clock, at);
    settleSinks();
  }
}

// A sink that asks for a time the clock has already passed (a step gave up
// on it, or its data came later) would wait for the next step, which may
// never come: GstTestClock holds even a past wait until it is released.
void GstPlayback::releaseOverdueWaits() {
  if (closed_ || !testClock_) return;
  while (releaseDueWait()) {
  }
}

// Releases the earliest clock wait if the clock has reached its time.
bool GstPlayback::releaseDueWait() {
  GstClockID id = gst_test_clock_process_next_clock_id(GST_TEST_CLOCK(testClock_));
  if (id) gst_clock_id_unref(id);
  return id != nullptr;
}

// Releases the clock waits that are due until every sink still receiving data
// waits on a future time: then the pipeline has played exactly up to the clock's time.
void GstPlayback::settleSinks() {
  GstState state = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
  gst_element_get_state(pipeline_, &state, &pending, 0);
  if (state != GST_STATE_PLAYING || !wantPlaying_) return;
  auto* clock = GST_TEST_CLOCK(testClock_);
  auto lastProgress = std::chrono::steady_clock::now();
  while (!errorSeen_ && !closed_) {
    if (releaseDueWait()) {
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    const int active = sinksWithData_.load() - sinksAtEos_.load();
    if (active <= 0 ? (eosSeen_.load() || sinksWithData_.load() > 0)
                    : gst_test_clock_peek_id_count(clock) >= guint(active))
      break;
    if (std::chrono::steady_clock::now() - lastProgress > kGstStepPatience) break;
    g_usleep(200);
  }
}

// ---------------------------------------------------------------- the helper's process

// The helper's side of the socket and of the picture slots.
class GstHelper {
 public:
  GstHelper() : host_(std::make_shared<GstHostRef>()) {}

  bool attach(std::string* error) {
    void* frames = mmap(nullptr, media_helper::kFramesBytes, PROT_READ | PROT_WRITE, MAP_SHARED,
                        media_helper::kFramesDescriptor, 0);
    if (frames == MAP_FAILED) {
      *error = std::string("the picture slots could not be shared: ") + std::strerror(errno);
      return false;
    }
    frames_ = static_cast<std::uint8_t*>(frames);
    return true;
  }

  void run() {
    auto& host = host_->host;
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
    host.observeVirtualClock = [this](std::function<void(double)> observer) {
      clockObserver_ = std::move(observer);
      return Subscription([this] { clockObserver_ = nullptr; });
    };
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

  // Before the stream opens: a failure the program learns as the stream's.
  void failAtStart(const std::string& error) { startError_ = error; }

 private:
  void send(const media_helper::Writer& message) {
    const auto& bytes = message.bytes();
    // The program gone (any thread may send): nothing is left to play for.
    if (::send(media_helper::kSocketDescriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 && errno != EINTR)
      _exit(0);
  }

  // The program has hung up (it ended, or keeps no helper waiting): the
  // process ends at once, its stream's threads and memory with it.
  [[noreturn]] void finish() { _exit(0); }

  // Ends the stream; the helper waits for the next one, its plugins loaded.
  void closeStream() {
    if (stream_) stream_->close();  // joins the stream's threads
    stream_.reset();
    virtualClock_ = false;
    // What the stream held goes back to the system while the helper waits.
    malloc_trim(0);
    send(media_helper::Writer(media_helper::Message::Closed));
  }

  void readCommand() {
    char buffer[media_helper::kMaxMessageBytes];
    const ssize_t got = recv(media_helper::kSocketDescriptor, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) finish();
    media_helper::Reader in(buffer, static_cast<std::size_t>(got));
    using media_helper::Message;
    switch (in.type()) {
      case Message::Open: {
        const std::string url = in.str();
        host_->host.mute = in.u8() != 0;
        virtualClock_ = in.u8() != 0;
        now_ = in.f64();
        if (!in.ok() || stream_) break;
        open(url);
        break;
      }
      case Message::Play: {
        const double rate = in.f64();
        if (stream_ && in.ok()) stream_->playAtRate(rate);
        break;
      }
      case Message::Pause:
        if (stream_) stream_->pause();
        break;
      case Message::Seek: {
        const double seconds = in.f64();
        if (stream_ && in.ok()) stream_->seek(seconds);
        break;
      }
      case Message::Clock: {
        const std::uint32_t id = in.u32();
        const double now = in.f64();
        if (!in.ok()) break;
        now_ = now;
        if (clockObserver_) clockObserver_(now);
        // What the step made GStreamer report goes out before the answer, as
        // it would reach the program's run loop before the step returned.
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
        send(media_helper::Writer(Message::Clocked).u32(id));
        break;
      }
      case Message::Query: {
        const std::uint32_t id = in.u32();
        const double position = stream_ ? stream_->position() : 0;
        const bool seekable = stream_ && stream_->isSeekable();
        send(media_helper::Writer(Message::State).u32(id).f64(position).u8(seekable));
        break;
      }
      case Message::Close:
        closeStream();
        break;
      default:
        break;
    }
  }

  void open(const std::string& url) {
    // The picture slots are this stream's: the program no longer reads those
    // of the last one.
    if (frames_) {
      for (auto& unread : media_helper::frameSlotHeader(frames_)->unread) unread.store(0, std::memory_order_release);
    }
    lastSlot_ = 1;
    auto handler = [this](const MediaEvent& event) {
      send(media_helper::Writer(media_helper::Message::Event)
               .u8(static_cast<std::uint8_t>(event.kind))
               .f64(event.duration)
               .str(event.error));
    };
    std::string error = startError_;
    if (error.empty()) {
      stream_ = std::make_shared<GstPlayback>(host_, handler);
      stream_->setFrameWriter([this](int width, int height, const std::uint8_t* rows, std::size_t stride) {
        writeFrame(width, height, rows, stride);
      });
      if (stream_->start(url, &error)) return;
      stream_->close();
      stream_.reset();
    }
    handler(MediaEvent::of(MediaEventKind::Failed, 0, error));
  }

  // A streaming thread: the picture goes into a slot the program is not
  // reading, made opaque; with both slots still unread it is dropped.
  void writeFrame(int width, int height, const std::uint8_t* rows, std::size_t stride) {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (bytes > media_helper::kFrameSlotBytes) return;
    auto* header = media_helper::frameSlotHeader(frames_);
    int slot = -1;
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
      for (int x = 0; x < width; ++x) to[x] = row[x] | 0xFF000000u;
    }
    header->unread[slot].store(1, std::memory_order_release);
    lastSlot_ = slot;
    send(media_helper::Writer(media_helper::Message::Frame).u8(static_cast<std::uint8_t>(slot)).i32(width).i32(height));
  }

  std::shared_ptr<GstHostRef> host_;
  std::shared_ptr<GstPlayback> stream_;
  std::string startError_;
  bool virtualClock_ = false;
  double now_ = 0;
  std::function<void(double)> clockObserver_;
  std::uint8_t* frames_ = nullptr;
  int lastSlot_ = 1;
};

std::string gstStartError() {
  GError* initError = nullptr;
  if (!gst_init_check(nullptr, nullptr, &initError)) {
    std::string error = std::string("GStreamer could not start: ") + (initError ? initError->message : "unknown");
    if (initError) g_error_free(initError);
    return error;
  }
  for (const char* needed : {"playbin", "appsink", "fakesink", "souphttpsrc"}) {
    GstElementFactory* factory = gst_element_factory_find(needed);
    if (!factory) return std::string("GStreamer's element ") + needed + " is missing";
    gst_object_unref(factory);
  }
  // MP3 (a radio station) is decoded by mpg123 rather than by libav, which
  // has the same rank and would win the tie: a sound then needs no libav (a
  // plugin that loads some 180 libraries).
  if (GstPluginFeature* mpg123 = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec")) {
    gst_plugin_feature_set_rank(mpg123, GST_RANK_MARGINAL + 1);
    gst_object_unref(mpg123);
  }
  return {};
}

}  // namespace

// GStreamer keeps its registry and plugins for the life of the process.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  // The helper ends with the program that started it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc > 1 && std::strcmp(argv[1], "--registry") == 0) {
    // Only GStreamer's plugin registry, written where GStreamer keeps it for
    // the user, ahead of the first stream.
    return gst_init_check(nullptr, nullptr, nullptr) ? 0 : 1;
  }
  if (fcntl(media_helper::kSocketDescriptor, F_GETFD) < 0) {
    std::fprintf(stderr, "orbenta-media is started by orbenta, which hands it its socket\n");
    return 2;
  }
  GstHelper helper;
  std::string error;
  if (!helper.attach(&error)) helper.failAtStart(error);
  if (const std::string why = gstStartError(); !why.empty()) helper.failAtStart(why);
  helper.run();
  return 0;
}
