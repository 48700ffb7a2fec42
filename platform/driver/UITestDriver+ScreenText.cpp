#include "driver/UITestDriver.h"

// The screen as text: the view tree of the shown windows, what a person sees
// of it, and the dialogs in front.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

using ViewTreeDump::isButtonPart;

// The dialog's buttons, a line each: `  INDEX "TITLE"`.
template <class Dialog>
void dumpButtons(std::ostream& out, const Dialog& dialog) {
  for (long i = 0; i < dialog.numberOfButtons(); ++i) {
    out << "  " << i << " \"" << dialog.buttonTitleAtIndex(i) << "\"\n";
  }
}

// A view in the visible dump: its place in the tree walked front-most last.
struct DumpedView {
  std::shared_ptr<UIView> view;
  int parent = -1;             // the index of its superview's entry, -1 for a window
  std::size_t subtreeEnd = 0;  // the index after its last descendant
  CGRect visible{};            // the part inside the screen and the clipping superviews
  CGRect frame{};              // its bounds in screen points
  bool opaque = false;         // hides what is behind its visible part
  bool shown = false;
};

// Whether an image view's picture paints every point of it: an opaque
// picture stretched or filled over the whole view.
bool imagePaintsWholeView(const UIImageView& imageView) {
  const auto mode = imageView.contentMode();
  if (mode != UIViewContentModeScaleToFill && mode != UIViewContentModeScaleAspectFill) return false;
  auto image = imageView.displayedImage();
  if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return false;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      const int x = std::min(image->pixelWidth() - 1, image->pixelWidth() * i / 4);
      const int y = std::min(image->pixelHeight() - 1, image->pixelHeight() * j / 4);
      if ((image->pixelAt(x, y) >> 24) != 0xFF) return false;
    }
  }
  return true;
}

void collectDumped(const std::shared_ptr<UIView>& view, int parent, const CGRect& clip, const CGPoint& windowOrigin,
                   double alpha, std::vector<DumpedView>& out) {
  if (!view || view->isHidden() || view->alpha() < 0.01 || isButtonPart(*view)) return;
  alpha *= view->alpha();
  DumpedView entry;
  entry.view = view;
  entry.parent = parent;
  auto window = view->window();
  // Each window's views are put where their window lies on the screen (the
  // floating radio button's window is not at the screen's origin).
  const CGRect inWindow = window ? view->convertRect_toView(view->bounds(), window) : view->frame();
  const CGRect onScreen = CGRectOffset(inWindow, windowOrigin.x, windowOrigin.y);
  entry.frame = onScreen;
  entry.visible = CGRectIntersection(onScreen, clip);
  if (alpha >= 0.99) {
    auto& color = view->backgroundColor();
    entry.opaque = color && color->alpha() >= 0.99;
    // A picture out of sight hides nothing (and is not decoded to find out).
    if (auto* imageView = dynamic_cast<const UIImageView*>(view.get());
        imageView && !entry.opaque && !CGRectIsEmpty(entry.visible)) {
      entry.opaque = imagePaintsWholeView(*imageView);
    }
  }
  const int index = static_cast<int>(out.size());
  out.push_back(entry);
  const CGRect inner = view->clipsToBounds() ? CGRectIntersection(clip, onScreen) : clip;
  for (const auto& sub : view->subviews()) collectDumped(sub, index, inner, windowOrigin, alpha, out);
  out[static_cast<std::size_t>(index)].subtreeEnd = out.size();
}

// Whether views drawn after the entry (not its own subviews) hide all of it:
// every point of a grid over its visible part lies in an opaque one.
bool wholyCovered(const std::vector<DumpedView>& views, const std::vector<std::size_t>& opaque, std::size_t index) {
  const DumpedView& entry = views[index];
  std::vector<CGRect> over;
  for (auto it = std::lower_bound(opaque.begin(), opaque.end(), entry.subtreeEnd); it != opaque.end(); ++it) {
    const CGRect& rect = views[*it].visible;
    if (CGRectIntersectsRect(rect, entry.visible)) over.push_back(rect);
  }
  if (over.empty()) return false;
  constexpr int kGrid = 5;
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const CGPoint point{entry.visible.origin.x + entry.visible.size.width * (i + 0.5) / kGrid,
                          entry.visible.origin.y + entry.visible.size.height * (j + 0.5) / kGrid};
      bool hidden = false;
      for (const auto& rect : over) {
        if (CGRectContainsPoint(rect, point)) {
          hidden = true;
          break;
        }
      }
      if (!hidden) return false;
    }
  }
  return true;
}

std::string screenPoints(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::round(value * 100) / 100);
  return text;
}

void writeDumped(const std::vector<DumpedView>& views, const std::vector<std::vector<std::size_t>>& children,
                 std::size_t index, int level, bool frames, std::ostringstream& out) {
  const DumpedView& entry = views[index];
  std::string frame;
  if (frames) {
    frame = "(" + screenPoints(entry.frame.origin.x) + ", " + screenPoints(entry.frame.origin.y) + ", " +
            screenPoints(entry.frame.size.width) + ", " + screenPoints(entry.frame.size.height) + ")";
  }
  out << std::string(static_cast<std::size_t>(level) * 2, ' ') << ViewTreeDump::line(*entry.view, frame) << "\n";
  for (std::size_t child : children[index]) writeDumped(views, children, child, level + 1, frames, out);
}

}  // namespace

std::string UITestDriver::dumpView(const std::shared_ptr<UIView>& view, const ViewTreeDumpOptions& options) {
  if (view) view->layoutIfNeeded();
  return ViewTreeDump::dump(view, options);
}

std::string UITestDriver::dumpScreen(const ViewTreeDumpOptions& options) const {
  std::ostringstream out;
  for (auto& window : visibleWindows()) out << dumpView(window, options);
  out << dumpDialogs();
  return out.str();
}

std::string UITestDriver::dumpDialogs() {
  std::ostringstream out;
  for (auto& alert : UIAlertView::visibleAlerts()) {
    out << "[alert]";
    if (alert->title()) out << " " << *alert->title();
    if (alert->message()) out << " — " << *alert->message();
    out << "\n";
    dumpButtons(out, *alert);
  }
  for (auto& sheet : UIActionSheet::visibleSheets()) {
    out << "[action sheet]";
    if (sheet->title()) out << " " << *sheet->title();
    out << "\n";
    dumpButtons(out, *sheet);
  }
  return out.str();
}

std::string UITestDriver::dumpVisibleScreen(bool frames) const {
  std::vector<DumpedView> views;
  CGRect screen = UIScreen::mainScreen()->bounds();
  // What the keyboard covers does not show.
  if (UIKeyboard::isVisible()) screen.size.height = std::max(0.0, UIKeyboard::frame().origin.y - screen.origin.y);
  for (auto& window : visibleWindows()) {
    window->layoutIfNeeded();
    collectDumped(window, -1, screen, window->frame().origin, 1.0, views);
  }
  std::vector<std::size_t> opaque;
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (views[i].opaque && !CGRectIsEmpty(views[i].visible)) opaque.push_back(i);
  }
  for (std::size_t i = 0; i < views.size(); ++i) {
    views[i].shown = !CGRectIsEmpty(views[i].visible) && !wholyCovered(views, opaque, i);
  }
  // Each shown view goes under its nearest shown superview.
  std::vector<std::vector<std::size_t>> children(views.size());
  std::vector<std::size_t> roots;
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (!views[i].shown) continue;
    int parent = views[i].parent;
    while (parent >= 0 && !views[static_cast<std::size_t>(parent)].shown)
      parent = views[static_cast<std::size_t>(parent)].parent;
    (parent >= 0 ? children[static_cast<std::size_t>(parent)] : roots).push_back(i);
  }
  auto screenOrder = [&](std::size_t a, std::size_t b) {
    const CGRect &ra = views[a].visible, &rb = views[b].visible;
    if (ra.origin.y != rb.origin.y) return ra.origin.y < rb.origin.y;
    return ra.origin.x < rb.origin.x;
  };
  for (auto& list : children) std::stable_sort(list.begin(), list.end(), screenOrder);
  std::ostringstream out;
  for (std::size_t root : roots) writeDumped(views, children, root, 0, frames, out);
  if (UIKeyboard::isVisible()) {
    const CGRect k = UIKeyboard::frame();
    out << "keyboard" << (UIKeyboard::showsDigits() ? " (digits)" : "");
    if (frames) {
      out << " (" << screenPoints(k.origin.x) << ", " << screenPoints(k.origin.y) << ", " << screenPoints(k.size.width)
          << ", " << screenPoints(k.size.height) << ")";
    }
    out << "\n";
  }
  out << dumpDialogs();
  return out.str();
}
