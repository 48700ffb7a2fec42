// The page's pictures: drawn on a turn of the run loop, again while the page
// changes, each one a snapshot of the view's visible area.

#include "webkit/WebKitPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

// The shortest time between two redraws of a page that keeps changing.
constexpr guint kRedrawIntervalMs = 50;

struct SnapshotRequest {
  LifeToken::Weak alive;
  WebKitPage* page;
  unsigned long finishedLoads;
  unsigned long input;
  std::function<void(WebPagePixels, unsigned long)> deliver;
};

}  // namespace

void WebKitPage::draw() {
  if (drawPending_) return;
  drawPending_ = true;
  post([this] {
    if (!drawPending_) return;  // drawn meanwhile
    drawPending_ = false;
    snapshot();
  });
}

void WebKitPage::drawNow() {
  drawPending_ = false;
  snapshot();
}

void WebKitPage::pageChanged() {
  if (redrawTimer_) return;
  redrawTimer_ = g_timeout_add(
      kRedrawIntervalMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<WebKitPage*>(data);
        self->redrawTimer_ = 0;
        // A page grows while it loads, and after it too (a script adds to
        // it, its text is made larger): what it holds can be scrolled to.
        if (self->committed_) self->askContentSize();
        self->draw();
        return G_SOURCE_REMOVE;
      },
      this);
}

gboolean WebKitPage::onViewDrawn(GtkWidget*, cairo_t*, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  if (self->committed_) self->drawnSinceCommit_ = true;
  self->pageChanged();
  return FALSE;
}

void WebKitPage::snapshot() {
  if (snapshotting_) {
    // Asked again once the picture on its way has come.
    snapshotWanted_ = true;
    return;
  }
  snapshotting_ = true;
  snapshotWanted_ = false;
  auto* request = new SnapshotRequest{alive_.weak(), this, finishedLoads_, confirmedInput_,
                                      [this](WebPagePixels pixels, unsigned long input) {
                                        drawnInput_ = std::max(drawnInput_, input);
                                        client_.webPageDidDraw(std::move(pixels));
                                      }};
  webkit_web_view_get_snapshot(
      view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<SnapshotRequest> request(static_cast<SnapshotRequest*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, &error);
        if (error) g_error_free(error);
        if (!request->alive) {
          if (surface) cairo_surface_destroy(surface);
          return;
        }
        request->page->snapshotDelivered();
        if (!surface) return;
        WebPagePixels pixels;
        pixels.finishedLoads = request->finishedLoads;
        double scaleX = 1, scaleY = 1;
        cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
        cairo_surface_t* image = surface;
        if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
          // Redrawn into an image of the same pixel size.
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          cairo_t* probe = cairo_create(surface);
          cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
          cairo_destroy(probe);
          const int w = static_cast<int>(std::lround((x2 - x1) * scaleX));
          const int h = static_cast<int>(std::lround((y2 - y1) * scaleY));
          image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
          cairo_t* cr = cairo_create(image);
          cairo_scale(cr, scaleX, scaleY);
          cairo_set_source_surface(cr, surface, 0, 0);
          cairo_paint(cr);
          cairo_destroy(cr);
        }
        cairo_surface_flush(image);
        pixels.width = cairo_image_surface_get_width(image);
        pixels.height = cairo_image_surface_get_height(image);
        pixels.scale = scaleX > 0 ? scaleX : 1;
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data8 = cairo_image_surface_get_data(image);
        // Copied in one pass, with no zero-filling first.
        const auto width = static_cast<std::size_t>(pixels.width);
        const auto height = static_cast<std::size_t>(pixels.height);
        if (static_cast<std::size_t>(stride) == width * sizeof(std::uint32_t)) {
          const auto* first = reinterpret_cast<const std::uint32_t*>(data8);
          pixels.pixels.assign(first, first + width * height);
        } else {
          pixels.pixels.reserve(width * height);
          for (std::size_t row = 0; row < height; ++row) {
            const auto* start = reinterpret_cast<const std::uint32_t*>(data8 + row * static_cast<std::size_t>(stride));
            pixels.pixels.insert(pixels.pixels.end(), start, start + width);
          }
        }
        if (image != surface) cairo_surface_destroy(image);
        cairo_surface_destroy(surface);
        // Reaches the web view on a turn of the run loop.
        auto deliver = request->deliver;
        const unsigned long input = request->input;
        request->page->post(
            [deliver, input, pixels = std::move(pixels)]() mutable { deliver(std::move(pixels), input); });
      },
      request);
}

void WebKitPage::snapshotDelivered() {
  snapshotting_ = false;
  if (snapshotWanted_) snapshot();
}
