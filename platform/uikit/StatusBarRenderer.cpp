/*
 * Draws the status bar into a ViewDrawing with cairo. It shows a centred time, a short label at
 * the left and a battery at the right, all in the 20-point strip at the top of the screen. The ink
 * is white for the light-content style and black otherwise, and the optional ground uses the
 * opposite colour.
 */
#include "uikit/StatusBarRenderer.h"

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/UIApplication.h"
#include "uikit/ViewDrawing.h"

void StatusBarRenderer::draw(ViewDrawing& drawing, const CGRect& screen, bool overLiftedScreen) {
  auto app = UIApplication::sharedApplication();
  // Nothing is drawn before the application has a delegate, while the bar is hidden, or when the
  // top strip lies outside what may show.
  if (!app->delegate() || app->isStatusBarHidden() || !drawing.mayShow(CGRectMake(0, 0, screen.size.width, 20)))
    return;
  const bool light = app->statusBarStyle() == UIStatusBarStyleLightContent;
  const auto ink = light ? UIColor::whiteColor() : UIColor::blackColor();
  const double W = screen.size.width;
  cairo_t* cr = drawing.cr();
  // The save and restore keep the line width and colour set below from reaching later drawing.
  cairo_save(cr);
  if (overLiftedScreen) drawing.fill(light ? UIColor::blackColor() : UIColor::whiteColor(), CGRectMake(0, 0, W, 20), 0);
  drawing.drawLine("9:41", CGRectMake(0, 0, W, 20), UIFont::boldSystemFontOfSize(12), NSTextAlignmentCenter, ink);
  drawing.drawLine("兰维", CGRectMake(6, 0, 60, 20), UIFont::systemFontOfSize(12), NSTextAlignmentLeft, ink);
  drawing.setColor(*ink);
  cairo_set_line_width(cr, 1);
  // The half-point offsets put the 1-point stroke on pixel centres. With W = 320 the battery body
  // spans x 287.5 to 309.5.
  cairo_rectangle(cr, W - 32.5, 6.5, 22, 9);
  cairo_stroke(cr);
  // This is the battery's tip, just right of the body's edge at W - 10.5.
  cairo_rectangle(cr, W - 10, 9, 1.5, 4);
  // This is the charge fill, set 1.5 points inside the stroked outline.
  cairo_rectangle(cr, W - 31, 8, 19, 6);
  cairo_fill(cr);
  cairo_restore(cr);
}
