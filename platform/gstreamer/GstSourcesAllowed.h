#pragma once

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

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
  static void networkOnly(bool only);
  static bool isWebAddress(const char* uri);
  // Told (on a streaming thread) of each address of another scheme a web
  // stream meets. A fragment that cannot be fetched ends the stream in
  // GStreamer's demuxers anyway; the stream fails at once rather than
  // through their error path, which can hang while they still expose the
  // first fragment's streams.
  static void onRefusedAddress(std::function<void(const std::string&)> told);
  // Watches what the pipeline adds at any depth: while a web stream plays, a
  // source of another scheme that is made all the same (one registered in a
  // way the registry's watch missed) never starts, and is refused as above.
  static void guard(GstElement* pipeline);

 private:
  static constexpr const char* kHttpSource = "souphttpsrc";
  static constexpr const char* kRefusingSource = "orbentarefusingsrc";

  static bool isOtherSource(GstPluginFeature* feature);
  static void takeOut(GstPluginFeature* feature);
  static void removeOtherSources();
  static void putRefusingSourceIn();
  static void restoreOtherSources();
  static void hookHttpSource();
  static gboolean setHttpUri(GstURIHandler* handler, const gchar* uri, GError** error);

  static inline std::atomic<bool> networkOnly_{false};
  static inline std::mutex mutex_;
  static inline std::vector<GstPluginFeature*> removed_;
  static inline GstPluginFeature* refusing_ = nullptr;  // made at the first web stream
  static inline bool refusingIn_ = false;
  static inline gboolean (*httpSetUri_)(GstURIHandler*, const gchar*, GError**) = nullptr;
};
