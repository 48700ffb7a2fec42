// The media helper (orbenta-media): GStreamer playing one stream at a time in
// a process of its own, driven by the program over a packet socket
// (media/MediaHelperProtocol.h). A fault inside GStreamer ends this process,
// never the program: the program sees the socket close and fails the stream.
// Once its stream is closed the helper waits, GStreamer and the plugins the
// stream loaded kept, for the next one; the program hanging up ends it.
// Started with --registry it only has GStreamer make its plugin registry.
//
// GstHelper speaks with the program; GstPlayback plays the stream;
// GstSourcesAllowed keeps a web stream to the network.
#include <gst/gst.h>
#include <fcntl.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "gstreamer/GstHelper.h"

namespace {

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
