// Draws the application's artwork into the resources folder, each picture at
// 1x ("name.png") and 2x ("name@2x.png"): icons from the Material Design
// Icons font (Debian's fonts-materialdesignicons-webfont, glyphs looked up by
// their names in the font's style sheet), Chinese captions in the CJK font,
// the QR code of the install address, the first-run guide and the blinking
// emoticon. The pictures are kept in the repository, so neither the build
// nor a run needs the icon font; run this again after changing a picture:
//   cmake --build build/test --target make_artwork && build/test/make_artwork resources
#include <cairo.h>
#include <gif_lib.h>
#include <pango/pangocairo.h>
#include <qrencode.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Sandbox.h"
#include "graphics/CGContext.h"
#include "graphics/UIImage.h"

namespace {

// The address the QR page's code carries: the portal's download page.
constexpr const char* kInstallAddress = "http://lanvey.example/apk_url.htm";
constexpr const char* kIconFamily = "Material Design Icons";
constexpr const char* kTextFamily = "WenQuanYi Micro Hei";
constexpr const char* kIconStyleSheet = "/usr/share/fonts-materialdesignicons-webfont/css/materialdesignicons.css";

struct RGB {
  double r, g, b, a = 1;
};
RGB rgb(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
const RGB kMain = rgb(252, 134, 26);
const RGB kWhite = rgb(255, 255, 255);
const RGB kGrey = rgb(120, 120, 120);
const RGB kDark = rgb(64, 64, 64);

void setColour(cairo_t* cr, const RGB& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The glyph of each icon name, read once from the font's style sheet
// (".mdi-home:before { content: "\F2DC"; }").
std::map<std::string, std::string>& glyphs() {
  static std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    std::ifstream in(kIconStyleSheet);
    std::stringstream text;
    text << in.rdbuf();
    const std::string css = text.str();
    const std::regex rule(R"re(\.mdi-([a-z0-9-]+):before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)")re");
    for (auto it = std::sregex_iterator(css.begin(), css.end(), rule); it != std::sregex_iterator(); ++it) {
      const unsigned long code = std::stoul((*it)[2].str(), nullptr, 16);
      std::string utf8;
      if (code < 0x10000) {
        utf8 += char(0xE0 | (code >> 12));
        utf8 += char(0x80 | ((code >> 6) & 0x3F));
        utf8 += char(0x80 | (code & 0x3F));
      } else {
        utf8 += char(0xF0 | (code >> 18));
        utf8 += char(0x80 | ((code >> 12) & 0x3F));
        utf8 += char(0x80 | ((code >> 6) & 0x3F));
        utf8 += char(0x80 | (code & 0x3F));
      }
      t[(*it)[1].str()] = utf8;
    }
    return t;
  }();
  return table;
}

int failures = 0;

// A pango layout of the text in the family at a size in points.
PangoLayout* layoutOf(cairo_t* cr, const std::string& text, const char* family, double size, bool bold) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family);
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// The icon glyph of that name centred in the box, its ink as tall as `size`.
void icon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const RGB& colour) {
  auto it = glyphs().find(name);
  if (it == glyphs().end()) {
    std::fprintf(stderr, "no icon named %s\n", name.c_str());
    ++failures;
    return;
  }
  // The font's glyphs fill 20 of the 24 units of their em.
  PangoLayout* layout = layoutOf(cr, it->second, kIconFamily, size * 24 / 20, false);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  if (ink.width <= 0) {
    std::fprintf(stderr, "icon %s is not in the font\n", name.c_str());
    ++failures;
  }
  const double lw = logical.width / double(PANGO_SCALE), lh = logical.height / double(PANGO_SCALE);
  setColour(cr, colour);
  cairo_move_to(cr, cx - lw / 2, cy - lh / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// A text centred on (cx, cy).
void caption(cairo_t* cr, const std::string& text, double cx, double cy, double size, const RGB& colour,
             bool bold = false) {
  PangoLayout* layout = layoutOf(cr, text, kTextFamily, size, bold);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  setColour(cr, colour);
  cairo_move_to(cr, cx - logical.width / double(PANGO_SCALE) / 2, cy - logical.height / double(PANGO_SCALE) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void disc(cairo_t* cr, double cx, double cy, double r, const RGB& colour) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  setColour(cr, colour);
  cairo_fill(cr);
}

void gradient(cairo_t* cr, double w, double h, const RGB& from, const RGB& to) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgba(p, 0, from.r, from.g, from.b, from.a);
  cairo_pattern_add_color_stop_rgba(p, 1, to.r, to.g, to.b, to.a);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A picture of w × h points drawn by `draw` (in points) at the scale.
using Draw = std::function<void(cairo_t*, double w, double h)>;
std::shared_ptr<UIImage> render(double w, double h, double scale, const Draw& draw) {
  CGContext context(int(std::lround(w * scale)), int(std::lround(h * scale)), scale, true);
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  draw(cr, w, h);
  cairo_restore(cr);
  cairo_surface_flush(context.surface());
  return context.makeImage();
}

void write(const std::string& dir, const std::string& file, const std::string& bytes) {
  if (bytes.empty() || !FileUtil::writeFileAtomically(FileUtil::join(dir, file), bytes)) {
    std::fprintf(stderr, "could not write %s\n", file.c_str());
    ++failures;
  }
}

// name.ext at 1x and name@2x.ext at 2x.
void both(const std::string& dir, const std::string& name, double w, double h, const Draw& draw,
          const std::string& ext = ".png") {
  for (double scale : {1.0, 2.0}) {
    auto image = render(w, h, scale, draw);
    const std::string file = name + (scale == 2 ? "@2x" : "") + ext;
    write(dir, file, ext == ".jpg" ? UIImageJPEGRepresentation(image, 0.85) : UIImagePNGRepresentation(image));
  }
}

// --- Kinds of pictures ---

// A glyph alone on a clear ground (bar, tab and player icons; drawn as they
// are or as a shape in a tint).
Draw glyph(const std::string& name, const RGB& colour, double fill = 0.84) {
  return [=](cairo_t* cr, double w, double h) { icon(cr, name, w / 2, h / 2, std::min(w, h) * fill, colour); };
}

// A white glyph on a coloured disc (the home grid's services).
Draw service(const std::string& name, const RGB& colour) {
  return [=](cairo_t* cr, double w, double h) {
    disc(cr, w / 2, h / 2, std::min(w, h) / 2 - 0.5, colour);
    icon(cr, name, w / 2, h / 2, std::min(w, h) * 0.52, kWhite);
  };
}

// A light picture placeholder with a picture glyph in its middle.
Draw placeholder(double glyphShare) {
  return [=](cairo_t* cr, double w, double h) {
    setColour(cr, rgb(236, 236, 236));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    icon(cr, "image", w / 2, h / 2, std::min(w, h) * glyphShare, rgb(196, 196, 196));
  };
}

// The load-failure picture: a glyph and a line of Chinese under it.
Draw failure(const std::string& glyphName, const std::string& text, const RGB& colour) {
  return [=](cairo_t* cr, double w, double h) {
    // A white card under the picture and its words, so they read over
    // whatever the page showed when the load failed.
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 10);
    setColour(cr, kWhite);
    cairo_fill_preserve(cr);
    setColour(cr, rgb(220, 220, 220));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    icon(cr, glyphName, w / 2, h / 2 - 16, 48, colour);
    caption(cr, text, w / 2, h / 2 + 30, 14, colour);
  };
}

// The QR code of the install address, black modules on white with a quiet
// zone of four modules, each module a whole number of pixels.
Draw qrCode() {
  return [](cairo_t* cr, double w, double h) {
    QRcode* code = QRcode_encodeString(kInstallAddress, 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) {
      ++failures;
      return;
    }
    double sx = 1, sy = 1;
    cairo_user_to_device_distance(cr, &sx, &sy);  // pixels per point
    const int modules = code->width + 8;
    const double pixels = std::floor(w * sx / modules);  // whole pixels per module
    const double unit = pixels / sx;
    const double origin = (w - unit * modules) / 2;
    setColour(cr, kWhite);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    setColour(cr, rgb(0, 0, 0));
    for (int y = 0; y < code->width; ++y) {
      for (int x = 0; x < code->width; ++x) {
        if (code->data[y * code->width + x] & 1) {
          cairo_rectangle(cr, origin + (x + 4) * unit, origin + (y + 4) * unit, unit, unit);
        }
      }
    }
    cairo_fill(cr);
    QRcode_free(code);
  };
}

bool writeGIF(const std::string& path, const std::vector<std::shared_ptr<UIImage>>& frames, int delay) {
  // A fixed palette: clear, yellow, dark brown, white; nearest match.
  GifColorType colors[4] = {{0, 0, 0}, {250, 200, 40}, {90, 60, 20}, {255, 255, 255}};
  int err = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
  if (!gif) return false;
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  const int w = frames[0]->pixelWidth(), h = frames[0]->pixelHeight();
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  for (const auto& frame : frames) {
    GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, delay, 0};
    GifByteType ext[4];
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&gcb, ext)), ext);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    std::vector<GifByteType> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = frame->pixelAt(x, y);
        if ((p >> 24) < 128) {
          row[size_t(x)] = 0;
          continue;
        }
        int best = 1, bestDistance = 1 << 30;
        for (int i = 1; i < 4; ++i) {
          const int dr = int((p >> 16) & 0xff) - colors[i].Red, dg = int((p >> 8) & 0xff) - colors[i].Green,
                    db = int(p & 0xff) - colors[i].Blue;
          if (dr * dr + dg * dg + db * db < bestDistance) bestDistance = dr * dr + dg * dg + db * db, best = i;
        }
        row[size_t(x)] = GifByteType(best);
      }
      EGifPutLine(gif, row.data(), w);
    }
  }
  const bool ok = EGifCloseFile(gif, &err) == GIF_OK;
  GifFreeMapObject(map);
  return ok;
}

}  // namespace

constexpr double kArticleBarIcon = 49;

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "resources";
  if (glyphs().empty()) {
    std::fprintf(stderr, "the icon font's style sheet %s is missing (fonts-materialdesignicons-webfont)\n",
                 kIconStyleSheet);
    return 1;
  }
  const RGB tabGrey = rgb(96, 96, 96);
  struct Item {
    const char* name;
    double w, h;
    Draw draw;
  };
  const std::vector<Item> items = {
      // Tab bar: drawn as they are when not selected, as a shape in the tint when selected.
      {"main_normal", 25, 25, glyph("home", tabGrey, 0.96)},
      {"news_normal", 25, 25, glyph("newspaper", tabGrey, 0.96)},
      {"video_normal", 25, 25, glyph("youtube-play", tabGrey, 0.96)},
      {"hudong_normal", 25, 25, glyph("account-multiple", tabGrey, 0.96)},
      {"my_normal", 25, 25, glyph("account", tabGrey, 0.96)},
      // The home page's services.
      {"main_zhibo", 50, 50, service("television", rgb(238, 64, 54))},
      {"main_active", 50, 50, service("thumb-up", kMain)},
      {"main_meishi", 50, 50, service("silverware-variant", rgb(236, 84, 140))},
      {"main_pemvarin", 50, 50, service("forum", rgb(52, 152, 219))},
      {"main_weizhang", 50, 50, service("car", rgb(26, 170, 150))},
      {"main_baoliao", 50, 50, service("bullhorn", rgb(142, 90, 204))},
      {"main_gh", 50, 50, service("hospital", rgb(76, 175, 80))},
      {"main_more", 50, 50, service("dots-horizontal", rgb(150, 150, 150))},
      // The root bar: the title and the two buttons (drawn in the bar's tint).
      {"maintoptile", 120, 30,
       [](cairo_t* cr, double w, double h) {
         icon(cr, "access-point", 14, h / 2, 22, kMain);
         caption(cr, "Orbenta", 14 + (w - 14) / 2 + 2, h / 2, 19, kMain, true);
       }},
      {"menu-button-left", 30, 30, glyph("qrcode-scan", kDark, 0.8)},
      {"menu-button-right", 30, 30, glyph("account-circle", kDark, 0.8)},
      // The live screen's title mark: a tag before its title.
      {"toptitle", 60, 30,
       [](cairo_t* cr, double w, double h) {
         roundedRect(cr, 2, 4, w - 4, h - 8, (h - 8) / 2);
         setColour(cr, kMain);
         cairo_fill(cr);
         caption(cr, "兰维", w / 2, h / 2, 14, kWhite, true);
       }},
      {"icon", 57, 57,
       [](cairo_t* cr, double w, double h) {
         roundedRect(cr, 0, 0, w, h, w * 0.22);
         cairo_clip(cr);
         gradient(cr, w, h, rgb(255, 170, 60), rgb(238, 108, 10));
         icon(cr, "access-point", w / 2, h / 2 - 4, w * 0.5, kWhite);
         caption(cr, "兰维", w / 2, h - 11, 10, kWhite, true);
       }},
      {"publish", 30, 30,
       [](cairo_t* cr, double w, double h) {
         disc(cr, w / 2, h / 2, w / 2 - 0.5, kMain);
         icon(cr, "pencil", w / 2, h / 2, w * 0.5, kWhite);
       }},
      {"close", 24, 24, glyph("close", kWhite, 0.75)},
      // The article's bar: grey when idle, the main colour when pressed or chosen.
      // The article's bar: drawn as high as the bar (aspect-fit there, so at their own size),
      // a 24-point glyph in the middle, clear of the line above.
      {"tabbar_share", kArticleBarIcon, kArticleBarIcon, glyph("share-variant", kGrey, 24 / kArticleBarIcon)},
      {"tabbar_share_press", kArticleBarIcon, kArticleBarIcon, glyph("share-variant", kMain, 24 / kArticleBarIcon)},
      {"tabbar_comment", kArticleBarIcon, kArticleBarIcon, glyph("comment-text-outline", kGrey, 24 / kArticleBarIcon)},
      {"tabbar_comment_press", kArticleBarIcon, kArticleBarIcon, glyph("comment-text", kMain, 24 / kArticleBarIcon)},
      {"tabbar_favor", kArticleBarIcon, kArticleBarIcon, glyph("star-outline", kGrey, 25.8 / kArticleBarIcon)},
      {"tabbar_favor_press", kArticleBarIcon, kArticleBarIcon, glyph("star-outline", kMain, 25.8 / kArticleBarIcon)},
      {"tabbar_favor_selected", kArticleBarIcon, kArticleBarIcon, glyph("star", kMain, 25.8 / kArticleBarIcon)},
      {"tabbar_font", kArticleBarIcon, kArticleBarIcon, glyph("format-size", kGrey, 24 / kArticleBarIcon)},
      {"tabbar_font_press", kArticleBarIcon, kArticleBarIcon, glyph("format-size", kMain, 24 / kArticleBarIcon)},
      // Pictures standing in for content that has not loaded.
      {"defaultimg", 100, 75, placeholder(0.45)},
      {"defaultimaglarge", 320, 160, placeholder(0.3)},
      {"defaultuser", 75, 75,
       [](cairo_t* cr, double w, double h) {
         disc(cr, w / 2, h / 2, w / 2, rgb(230, 230, 230));
         icon(cr, "account", w / 2, h / 2 + 4, w * 0.7, rgb(170, 170, 170));
       }},
      {"personal_header_unpressed", 75, 75,
       [](cairo_t* cr, double w, double h) {
         disc(cr, w / 2, h / 2, w / 2, rgb(255, 255, 255, 0.35));
         icon(cr, "account", w / 2, h / 2 + 4, w * 0.7, kWhite);
       }},
      {"personal_bg", 320, 142,
       [](cairo_t* cr, double w, double h) {
         gradient(cr, w, h, rgb(255, 176, 76), rgb(240, 110, 14));
         icon(cr, "city", w * 0.82, h * 0.6, h * 0.8, rgb(255, 255, 255, 0.18));
       }},
      {"broadcastbg", 320, 180,
       [](cairo_t* cr, double w, double h) {
         gradient(cr, w, h, rgb(52, 58, 84), rgb(24, 26, 40));
         icon(cr, "radio-tower", w * 0.14, h * 0.5, h * 0.5, rgb(255, 255, 255, 0.12));
         icon(cr, "music-note", w * 0.86, h * 0.5, h * 0.4, rgb(255, 255, 255, 0.12));
       }},
      {"velto_loadfail_bg", 160, 120, failure("wifi-off", "加载失败，轻触重试", rgb(160, 160, 160))},
      {"velto_loadfail_bg2", 160, 120, failure("refresh", "正在重新加载…", kMain)},
      {"ewm", 200, 200, qrCode()},
      {"hpit", 18, 18,
       [](cairo_t* cr, double w, double h) {
         disc(cr, w / 2, h / 2, w / 2 - 1, rgb(250, 200, 40));
         icon(cr, "emoticon-happy", w / 2, h / 2, w, rgb(90, 60, 20));
       }},
      {"dot_none", 8, 8, [](cairo_t* cr, double w, double h) { disc(cr, w / 2, h / 2, w / 2, rgb(200, 200, 200)); }},
      {"dot_selected", 8, 8, [](cairo_t* cr, double w, double h) { disc(cr, w / 2, h / 2, w / 2, kMain); }},
      // Players and lists.
      // Stretched over the rows' 80×50 and 96×60 thumbnails: drawn 8 by 5, so
      // its ring is round there, and as large as the larger of them, so it is
      // only ever shrunk, never blown up soft.
      {"video_playbtn_s", 96, 60,
       [](cairo_t* cr, double w, double h) {
         disc(cr, w / 2, h / 2, h / 2 - 1, rgb(0, 0, 0, 0.35));
         icon(cr, "play-circle-outline", w / 2, h / 2, h - 2, kWhite);
       }},
      {"video_playbtn_m", 50, 50,
       [](cairo_t* cr, double w, double h) {
         disc(cr, w / 2, h / 2, w / 2 - 1, rgb(0, 0, 0, 0.35));
         icon(cr, "play-circle-outline", w / 2, h / 2, w - 2, kWhite);
       }},
      {"video_control_btn_play", 40, 40, glyph("play-circle-outline", kWhite, 0.95)},
      {"video_control_btn_pause", 40, 40, glyph("pause-circle-outline", kWhite, 0.95)},
      // The video rows' tag, as large as the 40×20 view that fills with it, so
      // the camera shows whole.
      {"video_type", 40, 20, glyph("video", kMain, 0.9)},
      {"vod_click_count", 12, 12, glyph("eye", kGrey, 1.0)},
      {"moviePlay", 30, 30, glyph("play", kWhite, 0.8)},
      {"moviePause", 30, 30, glyph("pause", kWhite, 0.8)},
      {"movieForward", 30, 30, glyph("fast-forward", kWhite, 0.8)},
      {"movieForwardSelected", 30, 30, glyph("fast-forward", kMain, 0.8)},
      {"movieBackward", 30, 30, glyph("rewind", kWhite, 0.8)},
      {"movieBackwardSelected", 30, 30, glyph("rewind", kMain, 0.8)},
      {"movieFullscreen", 30, 30, glyph("fullscreen", kWhite, 0.8)},
      {"movieEndFullscreen", 30, 30, glyph("fullscreen-exit", kWhite, 0.8)},
      // The station row's mark: the radio, grey while off, in the main colour while it plays.
      {"radio_noplay", 50, 50, glyph("radio", rgb(190, 190, 190), 0.5)},
      {"radio_playing", 50, 50, glyph("volume-high", kMain, 0.5)},
      {"playing", 60, 60,
       [](cairo_t* cr, double w, double h) {
         roundedRect(cr, 0, 0, w, h, 10);
         setColour(cr, kMain);
         cairo_fill(cr);
         icon(cr, "radio", w / 2, h / 2, w * 0.6, kWhite);
       }},
      // The floating radio button: a dark disc with a note that moves.
      {"home_music_mc_bg", 50, 50,
       [](cairo_t* cr, double w, double h) {
         disc(cr, w / 2, h / 2, w / 2 - 0.5, rgb(40, 40, 40, 0.85));
         cairo_set_line_width(cr, 1);
         setColour(cr, kMain);
         cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
         cairo_stroke(cr);
       }},
      {"home_music_mc_1zhen", 20, 20, glyph("music-note", kWhite, 0.8)},
      {"home_music_mc_2zhen", 20, 20,
       [](cairo_t* cr, double w, double h) { icon(cr, "music-note", w / 2, h / 2 - 1, w * 0.85, kMain); }},
      {"home_music_mc_3zhen", 20, 20,
       [](cairo_t* cr, double w, double h) { icon(cr, "music-note", w / 2, h / 2 - 2, w * 0.9, kWhite); }},
      {"home_music_mc_4zhen", 20, 20,
       [](cairo_t* cr, double w, double h) { icon(cr, "music-note", w / 2, h / 2 - 1, w * 0.85, kMain); }},
      {"active_vote_show", 40, 20,
       [](cairo_t* cr, double w, double h) {
         roundedRect(cr, 0, 0, w, h, 4);
         setColour(cr, kMain);
         cairo_fill(cr);
         caption(cr, "投票", w / 2, h / 2, 12, kWhite, true);
       }},
      // The vote row's mark, as large as its 30×20 layer, so its text is not squeezed. The layer
      // stands 2 points above the picture and 1 past its right edge, which clips: the tag is drawn
      // inside what shows.
      {"active_vote_show_s", 30, 20,
       [](cairo_t* cr, double w, double h) {
         roundedRect(cr, 0, 2, w - 1, h - 2, 3);
         setColour(cr, kMain);
         cairo_fill(cr);
         caption(cr, "投票", (w - 1) / 2, 2 + (h - 2) / 2, 10, kWhite, true);
       }},
      // The news-tip form's buttons (their titles are the buttons' own, right of the glyph).
      {"image", 90, 30,
       [](cairo_t* cr, double w, double h) {
         roundedRect(cr, 0, 0, w, h, 5);
         setColour(cr, rgb(52, 152, 219));
         cairo_fill(cr);
         icon(cr, "image", 16, h / 2, 18, kWhite);
       }},
      {"wenzi", 90, 30,
       [](cairo_t* cr, double w, double h) {
         roundedRect(cr, 0, 0, w, h, 5);
         setColour(cr, kMain);
         cairo_fill(cr);
         icon(cr, "pencil", 16, h / 2, 18, kWhite);
       }},
      {"movie", 90, 30,
       [](cairo_t* cr, double w, double h) {
         roundedRect(cr, 0, 0, w, h, 5);
         setColour(cr, rgb(238, 64, 54));
         cairo_fill(cr);
         icon(cr, "video", 16, h / 2, 18, kWhite);
       }},
      // The scanner's frame: corners opening towards the middle and the line.
      {"QRCodeTopLeft", 16, 16,
       [](cairo_t* cr, double w, double h) {
         setColour(cr, rgb(30, 177, 246));
         cairo_rectangle(cr, 0, 0, 3, h);
         cairo_rectangle(cr, 0, 0, w, 3);
         cairo_fill(cr);
       }},
      {"QRCodeTopRight", 16, 16,
       [](cairo_t* cr, double w, double h) {
         setColour(cr, rgb(30, 177, 246));
         cairo_rectangle(cr, w - 3, 0, 3, h);
         cairo_rectangle(cr, 0, 0, w, 3);
         cairo_fill(cr);
       }},
      {"QRCodebottomLeft", 16, 16,
       [](cairo_t* cr, double w, double h) {
         setColour(cr, rgb(30, 177, 246));
         cairo_rectangle(cr, 0, 0, 3, h);
         cairo_rectangle(cr, 0, h - 3, w, 3);
         cairo_fill(cr);
       }},
      {"QRCodebottomRight", 16, 16,
       [](cairo_t* cr, double w, double h) {
         setColour(cr, rgb(30, 177, 246));
         cairo_rectangle(cr, w - 3, 0, 3, h);
         cairo_rectangle(cr, 0, h - 3, w, 3);
         cairo_fill(cr);
       }},
      {"QRCodeLine", 220, 2,
       [](cairo_t* cr, double w, double h) {
         cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
         cairo_pattern_add_color_stop_rgba(p, 0, 30 / 255.0, 177 / 255.0, 246 / 255.0, 0);
         cairo_pattern_add_color_stop_rgba(p, 0.5, 30 / 255.0, 177 / 255.0, 246 / 255.0, 1);
         cairo_pattern_add_color_stop_rgba(p, 1, 30 / 255.0, 177 / 255.0, 246 / 255.0, 0);
         cairo_set_source(cr, p);
         cairo_rectangle(cr, 0, 0, w, h);
         cairo_fill(cr);
         cairo_pattern_destroy(p);
       }},
  };
  for (const auto& item : items) both(dir, item.name, item.w, item.h, item.draw);

  // First-run guide: three pages for each of the four screen levels.
  struct Page {
    const char* glyph;
    const char* title;
    const char* line;
    RGB from, to;
  };
  const Page pages[] = {
      {"newspaper", "兰维要闻", "本地新闻，第一时间送达", rgb(255, 176, 76), rgb(238, 108, 10)},
      {"television", "直播点播", "电视电台，随时收看收听", rgb(90, 170, 240), rgb(30, 100, 200)},
      {"forum", "社区互动", "爆料、投票、评论，轻触开始", rgb(120, 200, 120), rgb(40, 150, 80)},
  };
  const CGSize levels[] = {{320, 480}, {320, 568}, {375, 667}, {414, 736}};
  for (int level = 1; level <= 4; ++level) {
    for (int n = 1; n <= 3; ++n) {
      const Page& page = pages[n - 1];
      char name[32];
      std::snprintf(name, sizeof name, "%dguide%d", level, n);
      const CGSize s = levels[level - 1];
      both(
          dir, name, s.width, s.height,
          [&page](cairo_t* cr, double w, double h) {
            gradient(cr, w, h, page.from, page.to);
            icon(cr, page.glyph, w / 2, h * 0.36, w * 0.36, kWhite);
            caption(cr, page.title, w / 2, h * 0.58, 30, kWhite, true);
            caption(cr, page.line, w / 2, h * 0.58 + 40, 16, kWhite);
          },
          ".jpg");
    }
  }

  // The inline emoticon: a two-frame blink, at 1x and 2x.
  for (double scale : {1.0, 2.0}) {
    const auto face = [scale](bool shut) {
      return render(18, 18, scale, [shut](cairo_t* cr, double w, double h) {
        disc(cr, w / 2, h / 2, w / 2 - 1, rgb(250, 200, 40));
        icon(cr, shut ? "emoticon-neutral" : "emoticon-happy", w / 2, h / 2, w, rgb(90, 60, 20));
      });
    };
    const char* file = scale == 2 ? "002@2x.gif" : "002.gif";
    if (!writeGIF(FileUtil::join(dir, file), {face(false), face(true)}, 40)) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
