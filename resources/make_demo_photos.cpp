// Writes the demo photos the photo picker offers beside the sandbox's album
// (demo/data/photos): three small city scenes drawn with cairo. Run from the
// repository root:
//   g++ -std=c++20 resources/make_demo_photos.cpp $(pkg-config --cflags --libs cairo) -o /tmp/mkphotos \
//     && /tmp/mkphotos demo/data/photos
#include <cairo.h>

#include <cmath>
#include <string>

namespace {

struct Scene {
  const char* name;
  double sky[3];
  double ground[3];
  double sunX, sunY;
};

void drawScene(const Scene& scene, const std::string& folder) {
  constexpr int kWidth = 320, kHeight = 240;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(sky, 0, scene.sky[0], scene.sky[1], scene.sky[2]);
  cairo_pattern_add_color_stop_rgb(sky, 1, 1, 1, 1);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  cairo_set_source_rgb(cr, 1, 0.85, 0.4);
  cairo_arc(cr, scene.sunX, scene.sunY, 22, 0, 2 * M_PI);
  cairo_fill(cr);
  // Houses along the bottom, each a little different.
  cairo_set_source_rgb(cr, scene.ground[0], scene.ground[1], scene.ground[2]);
  unsigned seed = static_cast<unsigned>(scene.sunX * 7 + scene.sunY);
  for (double x = 0; x < kWidth;) {
    seed = seed * 1103515245u + 12345u;
    const double w = 24 + (seed >> 8) % 30;
    const double h = 40 + (seed >> 16) % 80;
    cairo_rectangle(cr, x, kHeight - h, w - 3, h);
    x += w;
  }
  cairo_fill(cr);
  cairo_surface_write_to_png(surface, (folder + "/" + scene.name + ".png").c_str());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  const Scene scenes[] = {
      {"old_town", {0.35, 0.55, 0.85}, {0.45, 0.3, 0.25}, 250, 60},
      {"river_bridge", {0.2, 0.45, 0.7}, {0.2, 0.25, 0.35}, 70, 80},
      {"night_market", {0.1, 0.1, 0.3}, {0.6, 0.25, 0.2}, 160, 50},
  };
  for (const auto& scene : scenes) drawScene(scene, folder);
  return 0;
}
