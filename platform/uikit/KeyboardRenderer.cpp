/*
 * Paints the on-screen keyboard when it is visible and its frame may show. It draws a grey
 * backdrop, then for each key a shadow, a face and a centred label. All of this happens between a
 * cairo save and restore, so state changes stay inside.
 */
#include "uikit/KeyboardRenderer.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UIKeyboard.h"
#include "uikit/ViewDrawing.h"

void KeyboardRenderer::draw(ViewDrawing& drawing) {
  if (!UIKeyboard::isVisible()) return;
  const CGRect frame = UIKeyboard::frame();
  if (!drawing.mayShow(frame)) return;
  cairo_t* cr = drawing.cr();
  cairo_save(cr);
  drawing.fill(UIColor::colorWithRed_green_blue_alpha(209 / 255.0, 213 / 255.0, 219 / 255.0, 1), frame, 0);
  const auto keyColour = UIColor::whiteColor();
  const auto darkKey = UIColor::colorWithRed_green_blue_alpha(171 / 255.0, 178 / 255.0, 189 / 255.0, 1);
  const auto shadow = UIColor::colorWithRed_green_blue_alpha(136 / 255.0, 138 / 255.0, 142 / 255.0, 1);
  const auto ink = UIColor::blackColor();
  for (const auto& key : UIKeyboard::keys()) {
    using Kind = UIKeyboard::KeyKind;
    const bool character = key.kind == Kind::Character || key.kind == Kind::Space;
    // ⇧ shows white while the next letter is a capital.
    const bool lit = key.kind == Kind::Shift && UIKeyboard::isShifted();
    const CGRect f = key.frame;
    // The shadow is the key's rectangle moved 1 point lower and painted first, so only a 1-point
    // strip of it shows beneath the face.
    drawing.fill(shadow, CGRectMake(f.origin.x, f.origin.y + 1, f.size.width, f.size.height), 5);
    drawing.fill(character || lit ? keyColour : darkKey, f, 5);
    // Character keys get 20-point labels, shift and delete get 18, and every other kind gets 15.
    const double size = key.kind == Kind::Character ? 20 : (key.kind == Kind::Shift || key.kind == Kind::Delete) ? 18 : 15;
    drawing.drawLine(key.label, f, UIFont::systemFontOfSize(size), NSTextAlignmentCenter, ink);
  }
  cairo_restore(cr);
}
