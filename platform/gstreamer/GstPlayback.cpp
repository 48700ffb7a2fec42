#include "gstreamer/GstPlayback.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "gstreamer/GstSourcesAllowed.h"

namespace {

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

}  // namespace

bool GstPlayback::start(const std::string& url, std::string* error) {
  // One player element for every stream, playlists too: playbin plays on
  // through a playlist's segment that comes late where playbin3 gives up.
  pipeline_ = gst_element_factory_make("playbin", nullptr);
  if (!pipeline_) {
    *error = "GStreamer has no playbin (gstreamer1.0-plugins-base)";
    return false;
  }
  gst_object_ref_sink(pipeline_);
  GstSourcesAllowed::guard(pipeline_);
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
  GstSourcesAllowed::onRefusedAddress([weak = WeakSelf(weak_from_this()), host = host_](const std::string& refused) {
    host->host.post([weak, refused] {
      if (auto stream = weak.lock()) stream->fail("Only http and https are fetched: " + refused);
    });
  });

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

  if (virtualClock) useVirtualClock();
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

