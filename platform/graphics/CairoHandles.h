#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

class UIImage;

// Owners of cairo and pango handles: each releases its handle once.
struct CairoSurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoContextRelease {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct CairoPatternRelease {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct CairoFontOptionsRelease {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
struct GObjectRelease {
  void operator()(void* o) const { g_object_unref(o); }
};
struct PangoFontDescriptionRelease {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct PangoFontMetricsRelease {
  void operator()(PangoFontMetrics* m) const { pango_font_metrics_unref(m); }
};

using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoContextPtr = std::unique_ptr<cairo_t, CairoContextRelease>;
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternRelease>;
using CairoFontOptionsPtr = std::unique_ptr<cairo_font_options_t, CairoFontOptionsRelease>;
using PangoLayoutPtr = std::unique_ptr<PangoLayout, GObjectRelease>;
using PangoContextPtr = std::unique_ptr<PangoContext, GObjectRelease>;
using PangoFontMapPtr = std::unique_ptr<PangoFontMap, GObjectRelease>;
using PangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionRelease>;
using PangoFontMetricsPtr = std::unique_ptr<PangoFontMetrics, PangoFontMetricsRelease>;

// A cairo image surface over the image's stored pixels, without copying
// them: it must not outlive the image, and nothing may draw into it.
CairoSurfacePtr CairoSurfaceForImage(const UIImage& image);
// A new image (scale and orientation given) holding a copy of the surface's pixels.
std::shared_ptr<UIImage> UIImageFromCairoSurface(cairo_surface_t* surface, double scale);
