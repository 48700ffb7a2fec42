// A bare WebKit view for the web engine benchmark: what the engine alone does
// for a page, with nothing of ours between the engine and its pixels. A module
// of its own, loaded once our engine has started, so that the benchmark's
// process (like the program's) loads WebKit's libraries only when the engine
// starts. The view lives in the GLib main context that the run loop turns.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

struct BareView {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool drawn = false;
};

void bareViewLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Drawn as our engine draws a finished page: its visible part snapshotted.
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
        if (surface) cairo_surface_destroy(surface);
        static_cast<BareView*>(data)->drawn = true;
      },
      data);
}

}  // namespace

extern "C" {

// A view of 320 x 454 points; with `related` (another bare view) it shares
// that view's settings and web process.
__attribute__((visibility("default"))) void* bench_bare_view_new(void* related) {
  auto* bare = new BareView();
  if (related) {
    bare->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(static_cast<BareView*>(related)->view));
  } else {
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-javascript", TRUE, "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    bare->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
    g_object_unref(settings);
  }
  g_signal_connect(bare->view, "load-changed", G_CALLBACK(bareViewLoadChanged), bare);
  bare->window = gtk_offscreen_window_new();
  gtk_container_add(GTK_CONTAINER(bare->window), GTK_WIDGET(bare->view));
  gtk_widget_set_size_request(GTK_WIDGET(bare->view), 320, 454);
  gtk_widget_show_all(bare->window);
  return bare;
}

// Starts loading; bench_bare_view_drawn answers true once the page is drawn.
__attribute__((visibility("default"))) void bench_bare_view_load(void* view, const char* url) {
  auto* bare = static_cast<BareView*>(view);
  bare->drawn = false;
  webkit_web_view_load_uri(bare->view, url);
}

__attribute__((visibility("default"))) bool bench_bare_view_drawn(void* view) {
  return static_cast<BareView*>(view)->drawn;
}

// Only once it is drawn (no snapshot still on its way).
__attribute__((visibility("default"))) void bench_bare_view_free(void* view) {
  auto* bare = static_cast<BareView*>(view);
  g_signal_handlers_disconnect_by_data(bare->view, bare);
  gtk_widget_destroy(bare->window);
  delete bare;
}
}
