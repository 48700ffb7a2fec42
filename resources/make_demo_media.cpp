// Writes the demo portal's broadcast media into demo/data/broadcast:
//  - for each TV channel (news, city, public) three 2-second MPEG-TS segments
//    (MPEG-4 video 192 × 108 at 10 frames a second, AAC sound) that the demo
//    portal serves as a sliding live playlist: the channel's colours, its
//    name, a clock hand turning and a "LIVE" badge;
//  - for each radio station (news, traffic, music) a 12-second MP3 of a
//    little tune, which the demo portal sends again and again as an endless
//    stream.
// Run from the repository root:
//   g++ -std=c++20 -O2 resources/make_demo_media.cpp \
//     $(pkg-config --cflags --libs libavformat libavcodec libavutil cairo) -o /tmp/mkmedia \
//     && /tmp/mkmedia demo/data/broadcast
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "../tests/support/TestMediaWriter.h"

namespace {

struct DemoChannel {
  const char* name;
  const char* label;
  double r, g, b;  // the channel's colour
};

constexpr DemoChannel kDemoChannels[] = {
    {"news", "LANVEY 1  NEWS", 0.10, 0.30, 0.65},
    {"city", "LANVEY 2  CITY", 0.70, 0.25, 0.15},
    {"public", "LANVEY 3  PUBLIC", 0.15, 0.50, 0.30},
};

// One channel's picture, drawn with cairo once per frame time.
class DemoChannelPicture {
 public:
  explicit DemoChannelPicture(const DemoChannel& channel) : channel_(channel) {}
  ~DemoChannelPicture() {
    if (surface_) cairo_surface_destroy(surface_);
  }

  std::uint32_t operator()(int x, int y, double t, int width, int height) {
    if (!surface_ || t != drawnAt_) draw(t, width, height);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_) +
                                                             y * cairo_image_surface_get_stride(surface_));
    return row[x] & 0xFFFFFF;
  }

 private:
  void draw(double t, int width, int height) {
    if (!surface_) surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    drawnAt_ = t;
    cairo_t* cr = cairo_create(surface_);
    // A gradient in the channel's colour, light at the top.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(sky, 0, channel_.r + 0.3, channel_.g + 0.3, channel_.b + 0.3);
    cairo_pattern_add_color_stop_rgb(sky, 1, channel_.r * 0.5, channel_.g * 0.5, channel_.b * 0.5);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // A studio clock whose hand turns once every six seconds.
    const double cx = width * 0.72, cy = height * 0.52, radius = height * 0.3;
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.92);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.2);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 12; ++i) {
      const double a = i * M_PI / 6;
      cairo_move_to(cr, cx + std::cos(a) * radius * 0.8, cy + std::sin(a) * radius * 0.8);
      cairo_line_to(cr, cx + std::cos(a) * radius * 0.92, cy + std::sin(a) * radius * 0.92);
    }
    cairo_stroke(cr);
    const double hand = t / 6.0 * 2 * M_PI - M_PI / 2;
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(hand) * radius * 0.75, cy + std::sin(hand) * radius * 0.75);
    cairo_stroke(cr);
    // The channel's name on a band along the bottom.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_rectangle(cr, 0, height * 0.82, width, height * 0.18);
    cairo_fill(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, height * 0.11);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, width * 0.04, height * 0.955);
    cairo_show_text(cr, channel_.label);
    // The "LIVE" badge, top left.
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_rectangle(cr, width * 0.04, height * 0.07, width * 0.2, height * 0.15);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_font_size(cr, height * 0.1);
    cairo_move_to(cr, width * 0.065, height * 0.185);
    cairo_show_text(cr, "LIVE");
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }

  const DemoChannel& channel_;
  cairo_surface_t* surface_ = nullptr;
  double drawnAt_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& channel : kDemoChannels) {
    auto picture = std::make_shared<DemoChannelPicture>(channel);
    for (int i = 0; i < 3; ++i) {
      TestMediaWriter::Spec segment;
      segment.container = "mpegts";
      segment.video = true;
      segment.width = 192;
      segment.height = 108;
      segment.fps = 10;
      segment.videoBitRate = 60000;
      segment.audioBitRate = 24000;
      segment.seconds = 2;
      segment.startSeconds = 2.0 * i;
      segment.toneHz = 330;
      segment.sampleRate = 22050;
      segment.picture = [picture](int x, int y, double t, int w, int h) { return (*picture)(x, y, t, w, h); };
      const std::string path = folder + "/tv_" + channel.name + "_" + std::to_string(i) + ".ts";
      if (!TestMediaWriter::write(path, segment)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
      }
    }
  }
  const std::map<std::string, double> stations = {{"news", 392}, {"traffic", 523.25}, {"music", 659.25}};
  for (const auto& [name, tone] : stations) {
    TestMediaWriter::Spec radio;
    radio.container = "mp3";
    radio.seconds = 12;
    radio.toneHz = tone;
    radio.sampleRate = 22050;
    radio.audioBitRate = 32000;
    const std::string path = folder + "/radio_" + name + ".mp3";
    if (!TestMediaWriter::write(path, radio)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      return 1;
    }
  }
  std::printf("written into %s\n", folder.c_str());
  return 0;
}
