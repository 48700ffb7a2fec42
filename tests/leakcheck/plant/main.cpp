// A small program for the leak checker's test: with a case name it leaks in a
// callback that GLib or GStreamer calls (with their functions below ours on the
// stack), or, with "kept", makes only what the libraries keep for the life of
// the process. The test runs it under the test entries' leak checker settings.

#include <glib-object.h>
#include <gst/gst.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// A block that nothing points to once this returns; each leak is a size of its
// own, so that the report shows which one it is.
void Planted(std::size_t size) {
  void* block = ::operator new(size);
  std::memset(block, 0x5a, size);
}

gboolean LeakInIdleCallback(gpointer loop) {
  Planted(256);
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

void LeakInSignalHandler(GObject*, GParamSpec*, gpointer) {
  Planted(333);
}

gboolean LeakInBusWatch(GstBus*, GstMessage*, gpointer loop) {
  Planted(444);
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  const char* which = argc > 1 ? argv[1] : "";
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  if (std::strcmp(which, "idle") == 0) {
    g_idle_add(LeakInIdleCallback, loop);
    g_main_loop_run(loop);
  } else if (std::strcmp(which, "signal") == 0) {
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_pipeline_new("planted");
    g_signal_connect(pipeline, "notify::name", G_CALLBACK(LeakInSignalHandler), nullptr);
    gst_object_set_name(GST_OBJECT(pipeline), "renamed");
    gst_object_unref(pipeline);
  } else if (std::strcmp(which, "bus") == 0) {
    gst_init(nullptr, nullptr);
    GstBus* bus = gst_bus_new();
    const guint watch = gst_bus_add_watch(bus, LeakInBusWatch, loop);
    gst_bus_post(bus, gst_message_new_application(nullptr, gst_structure_new_empty("planted")));
    g_main_loop_run(loop);
    g_source_remove(watch);
    gst_object_unref(bus);
  } else if (std::strcmp(which, "kept") == 0) {
    // A GObject type of ours registered (its class stays for the process), GStreamer's
    // start (its types, the plugin registry) and a player made and dropped: what stays
    // allocated is the libraries' own.
    const GType type = g_type_register_static_simple(G_TYPE_OBJECT, "OrbentaPlantedObject", sizeof(GObjectClass),
                                                     nullptr, sizeof(GObject), nullptr, GTypeFlags(0));
    g_object_unref(g_object_new(type, nullptr));
    gst_init(nullptr, nullptr);
    GstElement* player = gst_element_factory_make("playbin", nullptr);
    if (player == nullptr) {
      std::fprintf(stderr, "no playbin\n");
      return 2;
    }
    gst_object_unref(player);
  } else {
    std::fprintf(stderr, "usage: %s idle|signal|bus|kept\n", argv[0]);
    return 2;
  }
  g_main_loop_unref(loop);
  return 0;
}
