// Draws the placeholder artwork of the resources folder: simple shapes with
// a short caption, so a rendered screen shows which picture stands where.
// Build against the graphics library and run from the repository root:
//   g++ -std=c++20 -Iplatform resources/make_placeholders.cpp \
//     build/libplatform_graphics.a build/libplatform_foundation.a \
//     $(pkg-config --cflags --libs pangocairo libpng libjpeg) -lgif -lcrypto -o /tmp/mk && /tmp/mk resources
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Sandbox.h"
#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"

namespace {

// Chooses how draw paints an item. Icon fills a main-colour rounded square with a white caption.
// Shape strokes a dark grey outline with a dark caption on a clear ground. Picture paints a
// diagonal gradient. Dot fills an ellipse whose colour the caption selects. Corner draws a bracket
// whose corner the caption selects. Line fills the whole image.
enum class Kind { Icon, Shape, Picture, Dot, Corner, Line };

// One output image: the file name relative to the output folder, its size in points, its kind and
// its caption. draw never reads the file name. For Dot and Corner the caption is not drawn; it
// only selects the colour or the corner.
struct Item {
  const char* file;
  int w, h;
  Kind kind;
  const char* caption;
};

// The same RGB as palette entry 1 in writeGIF, so icon pixels map exactly onto that entry.
std::shared_ptr<UIColor> mainColor() { return UIColorRGB255(252, 134, 26); }

void caption(CGContext& c, const std::string& text, double w, double h, const std::shared_ptr<UIColor>& color) {
  if (text.empty()) return;
  const double size = std::max(6.0, std::min(h * 0.4, w / (double(text.size()) * 0.6 + 0.5)));
  TextStyle style;
  style.font = UIFont::boldSystemFontOfSize(size);
  style.alignment = NSTextAlignmentCenter;
  style.numberOfLines = 2;
  // The text rectangle starts half a line above the middle, clamped at the top edge, so a single
  // line sits vertically centred.
  const double lh = style.font->lineHeight();
  c.drawText(text, CGRectMake(0, std::max(0.0, (h - lh) / 2), w, h), style, color);
}

// Opens an image context of the item's size, paints by kind, then takes the image before ending
// the context, because the image is read from the current context.
std::shared_ptr<UIImage> draw(const Item& item) {
  const double w = item.w, h = item.h;
  UIGraphicsBeginImageContext(CGSizeMake(w, h));
  auto c = UIGraphicsGetCurrentContext();
  switch (item.kind) {
    case Kind::Icon:
      c->setFillColorWithColor(mainColor());
      c->beginPath();
      // Inset half a point on each side. The corner radius is a fifth of the shorter side, 10 for
      // a 50 × 50 icon.
      c->addRoundedRect(CGRectMake(0.5, 0.5, w - 1, h - 1), std::min(w, h) / 5);
      c->fillPath();
      caption(*c, item.caption, w, h, UIColor::whiteColor());
      break;
    case Kind::Shape:  // dark shape on clear ground: also serves as a template
      c->setStrokeColorWithColor(UIColor::darkGrayColor());
      // The line width is a twelfth of the shorter side, at least 1.5: 2.08 for 25 × 25 and 2 for
      // 24 × 24.
      c->setLineWidth(std::max(1.5, std::min(w, h) / 12));
      c->beginPath();
      c->addRoundedRect(CGRectMake(2, 2, w - 4, h - 4), std::min(w, h) / 4);
      c->strokePath();
      caption(*c, item.caption, w, h, UIColor::darkGrayColor());
      break;
    case Kind::Picture: {
      // Two RGBA colours of four components each, hence a count of 2. The gradient runs from the
      // top-left to the bottom-right corner, and both flags extend it past its ends.
      const double components[] = {1.0, 0.87, 0.74, 1, 0.99, 0.53, 0.10, 1};
      auto gradient = CGGradient::gradientWithColorComponents_locations_count(components, nullptr, 2);
      c->drawLinearGradient(gradient, CGPointMake(0, 0), CGPointMake(w, h),
                            kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
      caption(*c, item.caption, w, h, UIColor::whiteColor());
      break;
    }
    case Kind::Dot:
      // Only the exact caption "on" gets the main colour; any other caption gives light grey.
      c->setFillColorWithColor(std::string(item.caption) == "on" ? mainColor() : UIColor::lightGrayColor());
      c->fillEllipseInRect(CGRectMake(0, 0, w, h));
      break;
    case Kind::Corner: {  // an L-shaped bracket opening towards the middle
      const std::string at = item.caption;
      // An 'R' puts the vertical bar on the right edge, and a 'B' puts the horizontal bar on the
      // bottom edge; otherwise the bars sit left and top. For "BR" on 16 × 16, the bars start at x
      // = 13 and y = 13.
      const bool right = at.find('R') != std::string::npos, bottom = at.find('B') != std::string::npos;
      c->setFillColorWithColor(UIColorRGB255(30, 177, 246));
      c->fillRect(CGRectMake(right ? w - 3 : 0, 0, 3, h));
      c->fillRect(CGRectMake(0, bottom ? h - 3 : 0, w, 3));
      break;
    }
    case Kind::Line:
      // The same blue as the corners, covering the whole image.
      c->setFillColorWithColor(UIColorRGB255(30, 177, 246));
      c->fillRect(CGRectMake(0, 0, w, h));
      break;
  }
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

// Writes the frames as one animated GIF with a fixed four-entry palette. frames must not be empty,
// and every frame is written at the first frame's size. The delay is in the GIF's hundredths of a
// second.
bool writeGIF(const std::string& path, const std::vector<std::shared_ptr<UIImage>>& frames, int delay) {
  // A fixed palette: clear, the main colour, white, dark grey; nearest match.
  GifColorType colors[4] = {{0, 0, 0}, {252, 134, 26}, {255, 255, 255}, {64, 64, 64}};
  int err = 0;
  // Returns false before anything else is done if the file cannot be opened.
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
  if (!gif) return false;
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // Selects GIF89, the version that carries the graphics control extension written for each frame.
  EGifSetGifVersion(gif, true);
  const int w = frames[0]->pixelWidth(), h = frames[0]->pixelHeight();
  // The colour resolution is 2 bits, the background is index 0, and the four-colour map is the
  // global palette.
  EGifPutScreenDesc(gif, w, h, 2, 0, map);
  for (const auto& frame : frames) {
    // Each frame is cleared to the background before the next one is drawn, so the blink frames
    // don't pile up. The last field makes palette index 0 transparent.
    GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, delay, 0};
    GifByteType ext[4];
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&gcb, ext)), ext);
    // Each frame covers the whole screen, is not interlaced and has no local map, so it uses the
    // global palette.
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    std::vector<GifByteType> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = frame->pixelAt(x, y);
        // The top byte is alpha: any pixel under half opacity becomes index 0, which is
        // transparent.
        if ((p >> 24) < 128) {
          row[size_t(x)] = 0;
          continue;
        }
        // Other pixels take the nearest of entries 1 to 3 by squared RGB distance; ties keep the
        // lower index because of the strict comparison. For the blend (253, 200, 140): 17353 to
        // orange and 16254 to white, so it becomes white.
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
  // Closing writes the trailer. The palette object is freed whether or not the close succeeded.
  const bool ok = EGifCloseFile(gif, &err) == GIF_OK;
  GifFreeMapObject(map);
  return ok;
}

}  // namespace

// Writes every item as a PNG, the guide pages as JPEGs at quality 0.8 and the blinking GIF into
// the folder given, or "resources". It exits with 1 if any file failed and 0 otherwise.
int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "resources";
  const std::vector<Item> items = {
      // Tab bar (drawn as they are and as templates), home grid, bars.
      {"main_normal.png", 25, 25, Kind::Shape, "H"},
      {"news_normal.png", 25, 25, Kind::Shape, "N"},
      {"video_normal.png", 25, 25, Kind::Shape, "V"},
      {"hudong_normal.png", 25, 25, Kind::Shape, "C"},
      {"my_normal.png", 25, 25, Kind::Shape, "M"},
      {"main_active.png", 50, 50, Kind::Icon, "vote"},
      {"main_baoliao.png", 50, 50, Kind::Icon, "tip"},
      {"main_gh.png", 50, 50, Kind::Icon, "gh"},
      {"main_meishi.png", 50, 50, Kind::Icon, "food"},
      {"main_more.png", 50, 50, Kind::Icon, "more"},
      {"main_pemvarin.png", 50, 50, Kind::Icon, "forum"},
      {"main_weizhang.png", 50, 50, Kind::Icon, "car"},
      {"main_zhibo.png", 50, 50, Kind::Icon, "live"},
      {"maintoptile.png", 320, 30, Kind::Picture, "Lanvey"},
      {"toptitle.png", 60, 30, Kind::Icon, "Lanvey"},
      {"icon.png", 57, 57, Kind::Icon, "Orbenta"},
      {"menu-button-left.png", 30, 30, Kind::Shape, "<"},
      {"menu-button-right.png", 30, 30, Kind::Shape, ">"},
      {"publish.png", 30, 30, Kind::Shape, "+"},
      {"close.png", 24, 24, Kind::Shape, "x"},
      // Article toolbar.
      {"tabbar_share.png", 30, 30, Kind::Shape, "S"},
      {"tabbar_share_press.png", 30, 30, Kind::Icon, "S"},
      {"tabbar_comment.png", 30, 30, Kind::Shape, "C"},
      {"tabbar_comment_press.png", 30, 30, Kind::Icon, "C"},
      {"tabbar_favor.png", 30, 30, Kind::Shape, "F"},
      {"tabbar_favor_press.png", 30, 30, Kind::Icon, "F"},
      {"tabbar_favor_selected.png", 30, 30, Kind::Icon, "F*"},
      {"tabbar_font.png", 30, 30, Kind::Shape, "A"},
      {"tabbar_font_press.png", 30, 30, Kind::Icon, "A"},
      // Pictures standing in for content and states.
      {"defaultimg.png", 100, 75, Kind::Picture, "picture"},
      {"defaultimaglarge.png", 320, 160, Kind::Picture, "picture"},
      {"defaultuser.png", 75, 75, Kind::Icon, "user"},
      {"personal_header_unpressed.png", 75, 75, Kind::Shape, "log in"},
      {"personal_bg.png", 320, 142, Kind::Picture, ""},
      {"broadcastbg.png", 320, 180, Kind::Picture, "radio"},
      {"velto_loadfail_bg.png", 160, 120, Kind::Shape, "load failed"},
      {"velto_loadfail_bg2.png", 160, 120, Kind::Shape, "load failed"},
      {"ewm.png", 200, 200, Kind::Picture, "QR"},
      {"hpit.png", 18, 18, Kind::Icon, ":)"},
      {"dot_none.png", 8, 8, Kind::Dot, "off"},
      {"dot_selected.png", 8, 8, Kind::Dot, "on"},
      // Players and lists.
      {"video_playbtn_s.png", 30, 30, Kind::Icon, ">"},
      {"video_playbtn_m.png", 50, 50, Kind::Icon, ">"},
      {"video_control_btn_play.png", 30, 30, Kind::Shape, ">"},
      {"video_control_btn_pause.png", 30, 30, Kind::Shape, "||"},
      {"video_type.png", 20, 20, Kind::Icon, "v"},
      {"vod_click_count.png", 12, 12, Kind::Shape, ""},
      {"moviePlay.png", 30, 30, Kind::Shape, ">"},
      {"moviePause.png", 30, 30, Kind::Shape, "||"},
      {"movieForward.png", 30, 30, Kind::Shape, ">>"},
      {"movieForwardSelected.png", 30, 30, Kind::Icon, ">>"},
      {"movieBackward.png", 30, 30, Kind::Shape, "<<"},
      {"movieBackwardSelected.png", 30, 30, Kind::Icon, "<<"},
      {"movieFullscreen.png", 30, 30, Kind::Shape, "[]"},
      {"movieEndFullscreen.png", 30, 30, Kind::Shape, "]["},
      {"radio_playing.png", 30, 30, Kind::Icon, "on"},
      {"radio_noplay.png", 30, 30, Kind::Shape, "off"},
      {"playing.png", 20, 20, Kind::Icon, "~"},
      {"home_music_mc_bg.png", 60, 60, Kind::Shape, ""},
      {"home_music_mc_1zhen.png", 60, 60, Kind::Icon, "1"},
      {"home_music_mc_2zhen.png", 60, 60, Kind::Icon, "2"},
      {"home_music_mc_3zhen.png", 60, 60, Kind::Icon, "3"},
      {"home_music_mc_4zhen.png", 60, 60, Kind::Icon, "4"},
      {"active_vote_show.png", 40, 20, Kind::Icon, "vote"},
      {"active_vote_show_s.png", 40, 20, Kind::Shape, "vote"},
      // Upload form buttons.
      {"image.png", 90, 30, Kind::Icon, "photo"},
      {"wenzi.png", 90, 30, Kind::Icon, "text"},
      {"movie.png", 90, 30, Kind::Icon, "video"},
      // QR scanner frame.
      {"QRCodeTopLeft.png", 16, 16, Kind::Corner, "TL"},
      {"QRCodeTopRight.png", 16, 16, Kind::Corner, "TR"},
      {"QRCodebottomLeft.png", 16, 16, Kind::Corner, "BL"},
      {"QRCodebottomRight.png", 16, 16, Kind::Corner, "BR"},
      {"QRCodeLine.png", 220, 2, Kind::Line, ""},
  };
  // Failures are counted rather than ending the run, so one bad file does not stop the rest from
  // being written.
  int failures = 0;
  for (const auto& item : items) {
    auto image = draw(item);
    // A missing image counts as a failure, the same as a failed write.
    if (!image || !FileUtil::writeFileAtomically(FileUtil::join(dir, item.file), UIImagePNGRepresentation(image))) {
      std::fprintf(stderr, "could not write %s\n", item.file);
      ++failures;
    }
  }
  // First-run guide: three pages for each of the four screen levels.
  const CGSize levels[] = {{320, 480}, {320, 568}, {375, 667}, {414, 736}};
  // Levels are numbered from 1 and index the sizes from 0. Level 3, page 2 gives "3guide2.jpg" at
  // 375 × 667.
  for (int level = 1; level <= 4; ++level) {
    for (int page = 1; page <= 3; ++page) {
      char file[32], text[48];
      std::snprintf(file, sizeof file, "%dguide%d.jpg", level, page);
      std::snprintf(text, sizeof text, "Guide %d", page);
      const CGSize s = levels[level - 1];
      // draw ignores the file name here; only the size and the "Guide n" caption matter.
      auto image = draw({file, int(s.width), int(s.height), Kind::Picture, text});
      if (!FileUtil::writeFileAtomically(FileUtil::join(dir, file), UIImageJPEGRepresentation(image, 0.8))) ++failures;
    }
  }
  // The inline emoticon: a two-frame blink.
  auto open = draw({"", 18, 18, Kind::Icon, ":)"});
  // The two frames differ only in their caption.
  auto shut = draw({"", 18, 18, Kind::Icon, ":|"});
  // A delay of 40 shows each frame for 0.4 seconds.
  if (!writeGIF(FileUtil::join(dir, "002.gif"), {open, shut}, 40)) ++failures;
  return failures == 0 ? 0 : 1;
}
