/*
 * Draws every visible alert and action sheet over a dimmed screen and finds the button under a
 * touch. Both paths take their geometry from the same two layout functions, so a button is hit
 * exactly where it is drawn. The dialog lists come from UIAlertView::visibleAlerts and
 * UIActionSheet::visibleSheets; drawing walks them front to back, and hit-testing walks them back
 * to front and stops at the first dialog.
 */
#include "uikit/AlertSheetRenderer.h"

#include <string>
#include <vector>

#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/ViewDrawing.h"

namespace {

// Empty text measures as zero without a layout pass; otherwise this is the height of the text
// wrapped to the given width.
double textHeight(const std::string& text, const std::shared_ptr<UIFont>& font, double width) {
  if (text.empty()) return 0;
  TextStyle style;
  style.font = font;
  style.maxWidth = width;
  return TextMeasure::layoutText(text, style).size.height;
}

// Where an alert or action sheet draws its card and buttons on the screen.
struct ModalLayout {
  CGRect card{};
  CGRect cancelCard{};  // an action sheet's cancel button, in a card of its own below (empty: none)
  // Measured heights, kept so drawAlert places its text exactly where the layout left room for it.
  double titleH = 0, messageH = 0;
  std::vector<CGRect> buttons;
};

// A centred card: title, message, then the buttons side by side (two) or stacked.
ModalLayout alertLayout(const UIAlertView& alert, const CGRect& screen) {
  // Example: title 20 high, message 16 and two buttons give h = 16 + 20 + 4 + 16 + 16 + 44 = 116.
  const double w = 270, pad = 16, buttonH = 44;
  ModalLayout layout;
  layout.titleH = textHeight(alert.title().value_or(""), UIFont::boldSystemFontOfSize(17), w - 2 * pad);
  layout.messageH = textHeight(alert.message().value_or(""), UIFont::systemFontOfSize(13), w - 2 * pad);
  const long count = alert.numberOfButtons();
  const bool sideBySide = count == 2;
  // Two buttons share one 44-high row; any other count stacks them, so three take 132 and none
  // take 0.
  const double buttonsH = count == 0 ? 0 : (sideBySide ? 1 : double(count)) * buttonH;
  const double h =
      pad + layout.titleH + (layout.titleH > 0 && layout.messageH > 0 ? 4 : 0) + layout.messageH + pad + buttonsH;
  layout.card = CGRectMake(CGRectGetMidX(screen) - w / 2, CGRectGetMidY(screen) - h / 2, w, h);
  // The buttons fill the bottom buttonsH of the card, which is centred on the screen's midpoint.
  const double y = CGRectGetMaxY(layout.card) - buttonsH;
  for (long i = 0; i < count; ++i) {
    // Side by side, each button is 135 wide and the second starts 135 from the card's left edge.
    layout.buttons.push_back(sideBySide ? CGRectMake(layout.card.origin.x + i * w / 2, y, w / 2, buttonH)
                                        : CGRectMake(layout.card.origin.x, y + i * buttonH, w, buttonH));
  }
  return layout;
}

void drawAlert(const ViewDrawing& drawing, const UIAlertView& alert, const CGRect& screen) {
  cairo_t* cr = drawing.cr();
  const double pad = 16;
  const auto titleFont = UIFont::boldSystemFontOfSize(17), messageFont = UIFont::systemFontOfSize(13);
  const std::string title = alert.title().value_or(""), message = alert.message().value_or("");
  const ModalLayout layout = alertLayout(alert, screen);
  const CGRect card = layout.card;
  const double w = card.size.width, titleH = layout.titleH, messageH = layout.messageH;
  drawing.fill(UIColor::colorWithWhite_alpha(0.97, 1), card, 7);
  TextStyle style;
  style.alignment = NSTextAlignmentCenter;
  style.font = titleFont;
  double y = card.origin.y + pad;
  drawing.drawText(title, CGRectMake(card.origin.x + pad, y, w - 2 * pad, titleH + 1), style, UIColor::blackColor(),
                   nullptr, CGSizeZero);
  // The 4-point gap appears only when there is both a title and a message, matching the height
  // alertLayout gave the card.
  y += titleH + (titleH > 0 && messageH > 0 ? 4 : 0);
  style.font = messageFont;
  drawing.drawText(message, CGRectMake(card.origin.x + pad, y, w - 2 * pad, messageH + 1), style,
                   UIColor::blackColor(), nullptr, CGSizeZero);
  const auto blue = UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1);
  const bool sideBySide = layout.buttons.size() == 2;
  for (long i = 0; i < static_cast<long>(layout.buttons.size()); ++i) {
    const CGRect button = layout.buttons[static_cast<std::size_t>(i)];
    cairo_new_path(cr);
    // A 0.5-high hairline runs along the top of each button; the second of two side-by-side
    // buttons also gets a vertical hairline on its left edge.
    cairo_rectangle(cr, button.origin.x, button.origin.y, button.size.width, 0.5);
    if (sideBySide && i == 1) cairo_rectangle(cr, button.origin.x, button.origin.y, 0.5, button.size.height);
    drawing.setColor(*UIColor::colorWithWhite_alpha(0.8, 1));
    cairo_fill(cr);
    drawing.drawLine(alert.buttonTitleAtIndex(i), button,
                     i == alert.cancelButtonIndex() ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17),
                     NSTextAlignmentCenter, blue);
  }
}

// The title and the buttons in one card at the bottom of the screen; the
// cancel button in a card of its own under it, apart by the margin.
ModalLayout actionSheetLayout(const UIActionSheet& sheet, const CGRect& screen) {
  const double margin = 8, rowH = 44;
  const double w = screen.size.width - 2 * margin;
  const std::string title = sheet.title().value_or("");
  ModalLayout layout;
  // Without a title the strip is 0 high; with one, it is the title wrapped to w - 32, plus 24.
  layout.titleH = title.empty() ? 0 : textHeight(title, UIFont::systemFontOfSize(13), w - 32) + 24;
  const long count = sheet.numberOfButtons();
  const long cancel = sheet.cancelButtonIndex();
  // A cancel index outside the button range counts as no cancel, and every button then goes in the
  // main card.
  const bool separateCancel = cancel >= 0 && cancel < count;
  const long others = separateCancel ? count - 1 : count;
  // Laid out from the bottom up. Example: a 320x568 screen, a cancel button and two others, no
  // title: w = 304, cancel card y 516 to 560, main card h 88 at y 420.
  double bottom = CGRectGetMaxY(screen) - margin;
  if (separateCancel) {
    layout.cancelCard = CGRectMake(margin, bottom - rowH, w, rowH);
    bottom -= rowH + margin;
  }
  const double h = layout.titleH + double(others) * rowH;
  layout.card = CGRectMake(margin, bottom - h, w, h);
  long row = 0;
  for (long i = 0; i < count; ++i) {
    // The cancel entry reuses the cancel card's rectangle, so buttons keeps the dialog's own
    // indexing.
    if (separateCancel && i == cancel) {
      layout.buttons.push_back(layout.cancelCard);
    } else {
      layout.buttons.push_back(
          CGRectMake(layout.card.origin.x, layout.card.origin.y + layout.titleH + double(row) * rowH, w, rowH));
      ++row;
    }
  }
  return layout;
}

void drawActionSheet(const ViewDrawing& drawing, const UIActionSheet& sheet, const CGRect& screen) {
  cairo_t* cr = drawing.cr();
  const std::string title = sheet.title().value_or("");
  const auto titleFont = UIFont::systemFontOfSize(13);
  const ModalLayout layout = actionSheetLayout(sheet, screen);
  const CGRect card = layout.card;
  const double w = card.size.width, titleH = layout.titleH;
  const auto cardColour = UIColor::colorWithWhite_alpha(0.97, 1);
  // The main card is 0 high when there is no title and the only button is the cancel; it is then
  // not drawn.
  if (card.size.height > 0) drawing.fill(cardColour, card, 7);
  if (layout.cancelCard.size.height > 0) drawing.fill(cardColour, layout.cancelCard, 7);
  if (titleH > 0)
    drawing.drawLine(title, CGRectMake(card.origin.x + 16, card.origin.y, w - 32, titleH), titleFont,
                     NSTextAlignmentCenter, UIColor::grayColor());
  const auto blue = UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1);
  for (long i = 0; i < static_cast<long>(layout.buttons.size()); ++i) {
    const CGRect row = layout.buttons[static_cast<std::size_t>(i)];
    // A line above every row of the main card but its first (unless a title is above it).
    if (row.origin.y > card.origin.y + 0.5 && row.origin.y < CGRectGetMaxY(card)) {
      // The cancel card starts below the main card's bottom, so it never gets this line.
      cairo_new_path(cr);
      cairo_rectangle(cr, row.origin.x, row.origin.y, w, 0.5);
      drawing.setColor(*UIColor::colorWithWhite_alpha(0.8, 1));
      cairo_fill(cr);
    }
    drawing.drawLine(sheet.buttonTitleAtIndex(i), row,
                     i == sheet.cancelButtonIndex() ? UIFont::boldSystemFontOfSize(20) : UIFont::systemFontOfSize(20),
                     NSTextAlignmentCenter, blue);
  }
}

}  // namespace

void AlertSheetRenderer::draw(ViewDrawing& drawing, const CGRect& screen) {
  const auto alerts = UIAlertView::visibleAlerts();
  const auto sheets = UIActionSheet::visibleSheets();
  // With nothing shown, the screen is not dimmed either.
  if (alerts.empty() && sheets.empty()) return;
  cairo_t* cr = drawing.cr();
  // The save and restore keep the dimming colour and paths from reaching the caller's later
  // drawing.
  cairo_save(cr);
  drawing.setColor(*UIColor::colorWithWhite_alpha(0, 0.4));
  cairo_paint(cr);
  // Sheets are drawn first so that any alert covers them.
  for (const auto& sheet : sheets)
    if (sheet) drawActionSheet(drawing, *sheet, screen);
  // The alert shown last is on top.
  for (const auto& alert : alerts)
    if (alert) drawAlert(drawing, *alert, screen);
  cairo_restore(cr);
}

ViewRenderer::ModalButton AlertSheetRenderer::buttonAtPoint(const CGPoint& point, const CGRect& screen) {
  ViewRenderer::ModalButton found;
  // The layout uses a rectangle at the origin with the screen's size, so the point is read
  // relative to the screen's top-left corner.
  const CGRect area = CGRectMake(0, 0, screen.size.width, screen.size.height);
  // Only the frontmost card takes touches: the alert shown last, else the last action sheet.
  auto pick = [&](const ModalLayout& layout) {
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
      // There is no break, so a later button wins where rectangles overlap; a point on no button
      // leaves the index as it was.
      if (CGRectContainsPoint(layout.buttons[i], point)) found.index = static_cast<long>(i);
    }
  };
  const auto alerts = UIAlertView::visibleAlerts();
  // The first non-null alert from the back is returned even when the point hits none of its
  // buttons, so it takes the touch away from everything behind it.
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
    if (!*it) continue;
    found.alert = *it;
    pick(alertLayout(**it, area));
    return found;
  }
  const auto sheets = UIActionSheet::visibleSheets();
  // Sheets are checked only when no alert is shown, with the same rule as alerts: the newest one
  // takes the touch.
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
    if (!*it) continue;
    found.sheet = *it;
    pick(actionSheetLayout(**it, area));
    return found;
  }
  return found;
}
