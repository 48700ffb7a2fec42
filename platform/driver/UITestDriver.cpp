/*
 * Drives the program as a person would. It finds shown views by text, accessibility identifier or
 * picture name, checks that a touch would land on them, then taps, presses, drags or swipes
 * through the windows' touch path. It also types into text inputs, answers alerts and action
 * sheets, and turns the main run loop. Finding walks the shown windows front-most first, so a
 * list's first entry is the view in front. Each touch on a given view goes through checkTappable
 * first, and a failed check comes back as a readable reason.
 */
#include "driver/UITestDriver.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundation/RunLoop.h"
#include "foundation/StringText.h"
#include "foundation/UTF8.h"
#include "graphics/UIImage.h"
#include "net/HTTPEngine.h"
#include "kits/KeyboardManager.h"
#include "media/PhotoAlbum.h"
#include "media/MPVolumeView.h"
#include "media/ScriptedMediaBackend.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIResponder.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextInput.h"
#include "uikit/UITouch.h"
#include "uikit/UIView.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"

namespace {

using ViewTreeDump::isButtonPart;

// A view named for a refusal message: its class, then any text it shows in quotes, then
// `#identifier` when it has one.
std::string describe(const UIView& view) {
  std::string d = ViewTreeDump::className(view);
  const std::string text = ViewTreeDump::shownText(view);
  if (!text.empty()) d += " \"" + text + "\"";
  if (!view.accessibilityIdentifier().empty()) d += " #" + view.accessibilityIdentifier();
  return d;
}

// Lists the view and all its descendants in drawing order (parents before children, later subviews
// after earlier ones), leaving out hidden or nearly transparent subtrees whole. Clipping and
// covering are judged later by isShowing.
void collect(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out) {
  if (!view || view->isHidden() || view->alpha() < 0.01) return;
  out.push_back(view);
  for (const auto& sub : view->subviews()) collect(sub, out);
}

CGPoint middle(const CGRect& r) { return {CGRectGetMidX(r), CGRectGetMidY(r)}; }

// Splits the text into characters, so typing can insert them one at a time as separate key
// presses.
std::vector<std::string> codePoints(const std::string& text) {
  std::vector<std::string> list;
  for (const auto character : UTF8::characters(text)) list.emplace_back(character);
  return list;
}

// A failed result that carries only the reason; the view argument is not stored in it.
UITouchResult refused(const std::shared_ptr<UIView>& view, std::string reason) {
  UITouchResult r;
  r.reason = std::move(reason);
  return r;
}

constexpr const char* kTouchesIgnored = "busy: touches are ignored while a screen moves in or out";

// Why a touch the window did not take was not taken: the application ignores
// touches while a screen moves in or out, else the reason given.
std::string untakenTouch(std::string otherwise) {
  // While the application ignores interaction events, that reason replaces the one given. An
  // untaken touch then reads as "busy" rather than "not interactive".
  return UIApplication::sharedApplication()->isIgnoringInteractionEvents() ? kTouchesIgnored : std::move(otherwise);
}

// The part of a window's rect that the on-screen keyboard leaves uncovered
// (the keyboard stands over every window): the part above its top edge.
CGRect aboveKeyboard(const std::shared_ptr<UIWindow>& window, const CGRect& rect) {
  // The keyboard's top edge in screen points is turned into the window's coordinates. Example:
  // keyboard top at screen y 400 and window at y 100 give top 300. A rect at y 250 with height 100
  // keeps height min(100, 300 - 250) = 50, and a rect starting at y 300 or lower is wholly
  // covered.
  if (!window || !UIKeyboard::isVisible() || CGRectIsEmpty(rect)) return rect;
  const double top = UIKeyboard::frame().origin.y - window->frame().origin.y;
  if (rect.origin.y >= top) return CGRectZero;
  CGRect above = rect;
  above.size.height = std::min(rect.size.height, top - rect.origin.y);
  return above;
}

}  // namespace

// Resets, one after another, the run loop, the application, the volume view, the keyboard manager
// and the photo album through their resetForTesting calls, and clears the shared media backend.
void UITestDriver::resetAll() {
  RunLoop::main().resetForTesting();
  UIApplication::resetForTesting();
  MediaBackend::setShared(nullptr);
  MPVolumeView::resetForTesting();
  KeyboardManager::resetForTesting();
  PhotoAlbum::resetForTesting();
}

// ---------------------------------------------------------------- screen

std::vector<std::shared_ptr<UIWindow>> UITestDriver::visibleWindows() const {
  // Keeps the application's windows in its own order, which the finders treat as back to front. A
  // window hidden or with alpha under 0.01 is left out.
  std::vector<std::shared_ptr<UIWindow>> list;
  for (auto& w : UIApplication::sharedApplication()->windows()) {
    if (!w->isHidden() && w->alpha() >= 0.01) list.push_back(w);
  }
  return list;
}

// Returns the view's rect in its window's coordinates, cut down by every clipping ancestor and by
// the window's own bounds. An empty result means nothing of the view can be seen or touched.
CGRect UITestDriver::visibleFrame(const std::shared_ptr<UIView>& view) const {
  if (!view) return CGRectZero;
  auto window = view->window();
  if (!window) return CGRectZero;
  CGRect rect = view->convertRect_toView(view->bounds(), window);
  for (UIView* a = view->superviewPtr(); a; a = a->superviewPtr()) {
    // The window always cuts the rect even when it does not clip, so parts lying outside the
    // window never count as visible.
    if (a->clipsToBounds() || a == window.get()) {
      auto shared = std::static_pointer_cast<UIView>(a->shared_from_this());
      rect = CGRectIntersection(rect, a->convertRect_toView(a->bounds(), window));
    }
  }
  // A window is never its own superview, so the loop above does not cut it; its own bounds are
  // applied here instead.
  if (view.get() == window.get()) rect = CGRectIntersection(rect, window->bounds());
  return rect;
}

bool UITestDriver::isShowing(const std::shared_ptr<UIView>& view) const {
  if (!view) return false;
  auto window = view->window();
  if (!window || window->isHidden()) return false;
  // Any hidden or nearly transparent view on the way up to the window hides this one.
  for (UIView* v = view.get(); v; v = v->superviewPtr()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
  }
  return !CGRectIsEmpty(visibleFrame(view));
}

// ---------------------------------------------------------------- finding

std::vector<std::shared_ptr<UIView>> UITestDriver::findViews(const std::function<bool(const UIView&)>& match) const {
  std::vector<std::shared_ptr<UIView>> all;
  for (auto& w : visibleWindows()) {
    // Layout runs first so that frames, and the text they show, are current before matching.
    w->layoutIfNeeded();
    collect(w, all);
  }
  std::vector<std::shared_ptr<UIView>> found;
  // Walking the drawing order backwards puts views in front first: later windows before earlier
  // ones, and later subviews before their older siblings and their parents.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (match(**it) && isShowing(*it)) found.push_back(*it);
  }
  return found;
}

std::vector<std::shared_ptr<UIView>> UITestDriver::findViewsWithText(const std::string& text, bool exact) const {
  // Blanks around a text (a row's indent) are not what a person reads.
  const std::string wanted = StringText::trim(text);
  // An exact match compares both texts with their surrounding blanks trimmed. A partial match
  // looks for the text exactly as given inside what the view shows.
  return findViews([&](const UIView& v) {
    // A button's inner label or image is skipped, so the button itself is the view that matches.
    if (isButtonPart(v)) return false;
    const std::string shown = ViewTreeDump::shownText(v);
    if (shown.empty()) return false;
    return exact ? StringText::trim(shown) == wanted : shown.find(text) != std::string::npos;
  });
}

std::shared_ptr<UIView> UITestDriver::findViewWithText(const std::string& text, bool exact) const {
  auto list = findViewsWithText(text, exact);
  return list.empty() ? nullptr : list.front();
}

std::vector<std::shared_ptr<UIView>> UITestDriver::findViewsWithAccessibilityIdentifier(
    const std::string& identifier) const {
  return findViews([&](const UIView& v) { return v.accessibilityIdentifier() == identifier; });
}

std::shared_ptr<UIView> UITestDriver::findViewWithAccessibilityIdentifier(const std::string& identifier) const {
  auto list = findViewsWithAccessibilityIdentifier(identifier);
  return list.empty() ? nullptr : list.front();
}

std::vector<std::shared_ptr<UIView>> UITestDriver::findViewsWithImageNamed(const std::string& name) const {
  return findViews([&](const UIView& v) {
    if (isButtonPart(v)) return false;
    // A view may show several image names, separated by blanks; any one equal to the name is a
    // match.
    std::istringstream names(ViewTreeDump::shownImageNames(v));
    std::string n;
    while (names >> n) {
      if (n == name) return true;
    }
    return false;
  });
}

std::shared_ptr<UIView> UITestDriver::findViewWithImageNamed(const std::string& name) const {
  auto list = findViewsWithImageNamed(name);
  return list.empty() ? nullptr : list.front();
}

std::vector<std::string> UITestDriver::shownTexts() const {
  std::vector<std::string> texts;
  for (auto& v :
       findViews([](const UIView& view) { return !isButtonPart(view) && !ViewTreeDump::shownText(view).empty(); })) {
    texts.push_back(ViewTreeDump::shownText(*v));
  }
  return texts;
}

// ---------------------------------------------------------------- touches

UITouchResult UITestDriver::checkTappable(const std::shared_ptr<UIView>& view) const {
  // The checks run cheapest and broadest first: whether the view exists, has a window, the window
  // shows and the application takes touches; then whether the view or an ancestor is hidden; then
  // its size, whether it is enabled, keyboard cover, and finally a hit test. The first failure
  // decides the reason.
  if (!view) return refused(view, "not found");
  auto window = view->window();
  if (!window) return refused(view, "not on screen: " + describe(*view) + " is not in a window");
  if (window->isHidden()) return refused(view, "not on screen: its window is hidden");
  if (UIApplication::sharedApplication()->isIgnoringInteractionEvents()) return refused(view, kTouchesIgnored);
  // Layout settles frames before the visibility and hit-test checks read them.
  window->layoutIfNeeded();
  for (UIView* v = view.get(); v; v = v->superviewPtr()) {
    if (v->isHidden() || v->alpha() < 0.01) {
      std::string why = v->isHidden() ? "hidden" : "transparent";
      if (v == view.get()) return refused(view, "hidden: " + describe(*view) + " is " + why);
      return refused(view, "hidden: " + describe(*view) + " is inside " + describe(*v) + ", which is " + why);
    }
  }
  const CGRect visible = visibleFrame(view);
  if (CGRectIsEmpty(visible)) {
    // An empty visible rect is told apart by cause: zero bounds, or clipping by an ancestor or the
    // screen's edge.
    if (CGRectIsEmpty(view->bounds()))
      return refused(view, "zero size: " + describe(*view) + " has no width or height");
    return refused(view, "zero size: " + describe(*view) + " is clipped away or off screen");
  }
  if (auto* control = dynamic_cast<const UIControl*>(view.get()); control && !control->isEnabled()) {
    return refused(view, "disabled: " + describe(*view) + " is a disabled control");
  }
  const CGRect uncovered = aboveKeyboard(window, visible);
  if (CGRectIsEmpty(uncovered)) return refused(view, "covered: " + describe(*view) + " is covered by the keyboard");
  // Hit-testing at the centre of the part the keyboard leaves uncovered is the same point
  // touchPoint will press, so the check and the touch agree.
  const CGPoint point = middle(uncovered);
  auto hit = window->hitTest_withEvent(point, nullptr);
  UITouchResult result;
  if (!hit) return refused(view, "not interactive: nothing takes touches at the centre of " + describe(*view));
  // The hit view is the view itself or something inside it, such as a button's label, so the touch
  // reaches it.
  if (hit == view || hit->isDescendantOfView(view)) {
    result.delivered = true;
    result.hitView = hit;
    return result;
  }
  // The hit view holds the target. For a control, or a view with gesture recognizers, that means
  // the target turned the touch away. The message then points at the nearest view with interaction
  // off, else at the target itself.
  if (view->isDescendantOfView(hit)) {
    const bool takesTouches =
        dynamic_cast<const UIControl*>(view.get()) != nullptr || !view->gestureRecognizers().empty();
    if (takesTouches) {
      for (UIView* v = view.get(); v && v != hit.get(); v = v->superviewPtr()) {
        if (!v->isUserInteractionEnabled()) {
          if (v == view.get())
            return refused(view, "not interactive: " + describe(*view) + " has user interaction off");
          return refused(view, "not interactive: " + describe(*view) + " is inside " + describe(*v) +
                                   ", which has user interaction off");
        }
      }
      return refused(view, "not interactive: " + describe(*view) + " does not take touches");
    }
    // A label or picture: the touch goes to what holds it.
    result.delivered = true;
    result.hitView = hit;
    return result;
  }
  // Something else lies over the centre, for example a sibling drawn later or a view from another
  // window in front.
  return refused(view, "covered: " + describe(*view) + " is covered by " + describe(*hit));
}

CGPoint UITestDriver::touchPoint(const std::shared_ptr<UIView>& view) const {
  const CGRect visible = visibleFrame(view);
  const CGRect uncovered = aboveKeyboard(view ? view->window() : nullptr, visible);
  // When the keyboard covers the whole visible part, the centre of the covered part is used.
  // checkTappable has already refused that case for tap and the other touches.
  return middle(CGRectIsEmpty(uncovered) ? visible : uncovered);
}

UITouchResult UITestDriver::tap(const std::shared_ptr<UIView>& view) {
  UITouchResult result = checkTappable(view);
  if (!result) return result;
  auto window = view->window();
  const CGPoint point = touchPoint(view);
  // This reference keeps the view alive while the touch's handlers run, even if they release the
  // one passed in.
  auto keep = view;
  result.hitView = window->tapAtPoint(point);
  result.delivered = result.hitView != nullptr;
  if (!result.delivered) result.reason = untakenTouch("not interactive: nothing took the touch");
  return result;
}

UITouchResult UITestDriver::tapFirst(const std::vector<std::shared_ptr<UIView>>& candidates, const std::string& what) {
  if (candidates.empty()) return refused(nullptr, "not found: " + what);
  // Controls first: a button reading like the navigation bar's title is what
  // a person means, not the title over it.
  for (auto& candidate : candidates) {
    // The first pass takes the front-most tappable control. The second pass takes any tappable
    // view in front-to-back order. With none tappable, the first candidate's refusal explains why.
    if (dynamic_cast<const UIControl*>(candidate.get()) && checkTappable(candidate)) return tap(candidate);
  }
  for (auto& candidate : candidates) {
    if (checkTappable(candidate)) return tap(candidate);
  }
  return checkTappable(candidates.front());
}

UITouchResult UITestDriver::tapText(const std::string& text, bool exact) {
  return tapFirst(findViewsWithText(text, exact), "no view shows the text \"" + text + "\"");
}

UITouchResult UITestDriver::tapAccessibilityIdentifier(const std::string& identifier) {
  return tapFirst(findViewsWithAccessibilityIdentifier(identifier), "no view has the identifier " + identifier);
}

UITouchResult UITestDriver::tapImageNamed(const std::string& name) {
  return tapFirst(findViewsWithImageNamed(name), "no view shows the image " + name);
}

UITouchResult UITestDriver::tapAtPoint(const CGPoint& windowPoint) {
  // The point is in the coordinates of the last shown window, the one in front. No keyboard or
  // per-window hit search is made here, unlike tapAtScreenPoint.
  auto windows = visibleWindows();
  if (windows.empty()) return refused(nullptr, "not on screen: no window shows");
  auto window = windows.back();
  window->layoutIfNeeded();
  UITouchResult result;
  result.hitView = window->tapAtPoint(windowPoint);
  result.delivered = result.hitView != nullptr;
  if (!result.delivered) result.reason = untakenTouch("not interactive: nothing takes touches at that point");
  return result;
}

UITouchResult UITestDriver::tapAtScreenPoint(const CGPoint& screenPoint) {
  if (visibleWindows().empty()) return refused(nullptr, "not on screen: no window shows");
  // The on-screen keyboard stands over every window, so it gets the screen point first. A key it
  // takes counts as delivered with no hit view.
  if (UIKeyboard::tapAtPoint(screenPoint)) {
    UITouchResult pressed;
    pressed.delivered = true;
    return pressed;
  }
  CGPoint point;
  // The application picks the front-most window that takes a touch at the screen point and gives
  // back the point in that window's coordinates.
  auto window = UIApplication::sharedApplication()->windowTakingTouchAtScreenPoint(screenPoint, &point);
  if (!window) return refused(nullptr, "not interactive: nothing takes touches at that point");
  UITouchResult result;
  result.hitView = window->tapAtPoint(point);
  result.delivered = result.hitView != nullptr;
  if (!result.delivered) result.reason = untakenTouch("not interactive: nothing took the touch");
  return result;
}

UITouchResult UITestDriver::longPress(const std::shared_ptr<UIView>& view, double seconds) {
  UITouchResult result = checkTappable(view);
  if (!result) return result;
  auto window = view->window();
  auto keep = view;
  // The finger stays down for the given seconds of run-loop time, so long-press recognizers can
  // fire before it lifts.
  auto touch = window->beginTouchAtPoint(touchPoint(view));
  if (!touch) return refused(view, untakenTouch("not interactive: nothing took the touch"));
  advance(seconds);
  result.hitView = touch->view();
  window->endTouch(touch);
  return result;
}

UITouchResult UITestDriver::drag(const std::shared_ptr<UIView>& view, const CGPoint& delta, double hold) {
  UITouchResult result = checkTappable(view);
  if (!result) return result;
  auto window = view->window();
  auto keep = view;
  const CGPoint start = touchPoint(view);
  auto touch = window->beginTouchAtPoint(start);
  if (!touch) return refused(view, untakenTouch("not interactive: nothing took the touch"));
  // Holding before moving lets recognizers that need a pause, such as a long press before a drag,
  // see one. With no hold the finger moves at once.
  if (hold > 0) advance(hold);
  // The move is made in a single step, from the touch point to the touch point plus delta.
  window->moveTouch(touch, {start.x + delta.x, start.y + delta.y});
  result.hitView = touch->view();
  window->endTouch(touch);
  return result;
}

UITouchResult UITestDriver::swipeText(const std::string& text, const CGPoint& delta) {
  auto candidates = findViewsWithText(text);
  if (candidates.empty()) return refused(nullptr, "not found: no view shows the text \"" + text + "\"");
  // The first candidate a touch would reach is dragged. Views in front are tried first, as
  // findViewsWithText orders them.
  for (auto& candidate : candidates) {
    if (checkTappable(candidate)) return drag(candidate, delta);
  }
  return checkTappable(candidates.front());
}

UITouchResult UITestDriver::doubleTap(const std::shared_ptr<UIView>& view) {
  UITouchResult result = checkTappable(view);
  if (!result) return result;
  auto window = view->window();
  const CGPoint point = touchPoint(view);
  auto keep = view;
  result.hitView = window->tapAtPoint(point);
  if (result.hitView) {
    // On a virtual clock, 0.1 seconds pass between the taps so the second one counts as following
    // the first. A real clock does not advance here.
    if (RunLoop::main().isVirtualClock()) RunLoop::main().advance(0.1);
    result.hitView = window->tapAtPoint(point);
  }
  result.delivered = result.hitView != nullptr;
  if (!result.delivered) result.reason = untakenTouch("not interactive: nothing took the touch");
  return result;
}

UITouchResult UITestDriver::tapWebPage(const std::shared_ptr<UIWebView>& webView, const CGPoint& point) {
  if (!webView) return refused(nullptr, "not found: no web view");
  std::shared_ptr<UIView> view = webView;
  if (!isShowing(view)) return refused(view, "not on screen: the web view does not show");
  // The point is in the web view's own coordinates and must lie inside its bounds. Right and
  // bottom edges are excluded: a 320-wide view takes x from 0 up to 319.99.
  if (point.x < 0 || point.y < 0 || point.x >= view->bounds().size.width || point.y >= view->bounds().size.height) {
    return refused(view, "not on screen: the point is outside the web view");
  }
  if (!webView->hasPage()) {
    return refused(view, "not interactive: the web view shows no page" +
                             (webView->engineError().empty() ? std::string() : " (" + webView->engineError() + ")"));
  }
  // A finger at that point of the screen: whatever is in front takes it.
  auto window = view->window();
  const CGPoint at = view->convertPoint_toView(point, window);
  auto hit = window->hitTest_withEvent(at, nullptr);
  // A finger at that spot may land on a view lying over the page. The tap is refused unless the
  // web view, or something inside it, is what the hit test finds.
  if (!hit || !(hit == view || hit->isDescendantOfView(view))) {
    return refused(view, "covered: the web page is covered by " + (hit ? describe(*hit) : std::string("nothing")) +
                             " at that point");
  }
  UITouchResult result;
  result.hitView = window->tapAtPoint(at);
  result.delivered = result.hitView != nullptr;
  if (!result.delivered) result.reason = untakenTouch("not interactive: nothing took the touch");
  return result;
}

UITouchResult UITestDriver::tapWebPageLink(const std::shared_ptr<UIWebView>& webView, const std::string& text) {
  if (!webView) return refused(nullptr, "not found: no web view");
  std::shared_ptr<UIView> view = webView;
  if (!isShowing(view)) return refused(view, "not on screen: the web view does not show");
  // The link is followed by its text through the page itself, not by a touch. A failure caused by
  // a page that is still busy is reported apart from a missing link.
  if (!webView->clickLinkWithText(text)) {
    if (webView->hasPage() && webView->isPageBusy()) return refused(view, "busy: the page does not answer yet");
    return refused(view, "not found: no link of the page shows " + text);
  }
  UITouchResult result;
  result.delivered = true;
  return result;
}

UITouchResult UITestDriver::pinch(const std::shared_ptr<UIScrollView>& scrollView, double factor) {
  if (!scrollView) return refused(nullptr, "not found: no scroll view");
  std::shared_ptr<UIView> view = scrollView;
  if (!isShowing(view)) return refused(view, "not on screen: " + describe(*view) + " does not show");
  // Zooming needs interaction on for the scroll view and every ancestor; hiding and clipping were
  // checked by isShowing.
  for (UIView* v = view.get(); v; v = v->superviewPtr()) {
    if (!v->isUserInteractionEnabled()) return refused(view, "not interactive: user interaction is off");
  }
  if (!scrollView->pinch(factor)) return refused(view, "not interactive: " + describe(*view) + " does not zoom");
  UITouchResult result;
  result.delivered = true;
  result.hitView = view;
  return result;
}

// ---------------------------------------------------------------- scrolling

UITouchResult UITestDriver::swipe(const std::shared_ptr<UIScrollView>& scrollView, const CGPoint& delta) {
  if (!scrollView) return refused(nullptr, "not found: no scroll view");
  std::shared_ptr<UIView> view = scrollView;
  if (!isShowing(view)) return refused(view, "not on screen: " + describe(*view) + " does not show");
  if (!scrollView->isScrollEnabled()) return refused(view, "not interactive: scrolling is off");
  // As with pinch, interaction must be on all the way up to the window.
  for (UIView* v = view.get(); v; v = v->superviewPtr()) {
    if (!v->isUserInteractionEnabled()) return refused(view, "not interactive: user interaction is off");
  }
  if (!scrollView->swipe(delta)) return refused(view, "not interactive: the scroll view is already being dragged");
  auto& loop = RunLoop::main();
  // The deceleration must end before returning, so later checks see the final offset. A virtual
  // clock skips its whole duration; a real one runs for up to 5 seconds until the scroll view
  // stops.
  if (loop.isVirtualClock()) {
    loop.advance(UIScrollViewDecelerationDuration);
  } else {
    loop.runUntil([&] { return !scrollView->isDecelerating(); }, 5.0);
  }
  UITouchResult result;
  result.delivered = true;
  result.hitView = view;
  return result;
}

std::shared_ptr<UIScrollView> UITestDriver::scrollViewAtScreenPoint(const CGPoint& screenPoint,
                                                                    const CGPoint& delta) const {
  CGPoint point;
  auto window = UIApplication::sharedApplication()->windowTakingTouchAtScreenPoint(screenPoint, &point);
  if (!window) return nullptr;
  auto hit = window->hitTest_withEvent(point, nullptr);
  // The larger movement picks the axis, and a tie counts as vertical. Example: delta (30, -30)
  // scrolls vertically.
  const bool vertical = std::abs(delta.y) >= std::abs(delta.x);
  // Walks outward from the view under the finger. The innermost enabled scroll view that has room
  // along the axis, or bounces along it anyway, is taken.
  for (UIView* v = hit.get(); v; v = v->superviewPtr()) {
    auto* scroll = dynamic_cast<UIScrollView*>(v);
    if (!scroll || !scroll->isScrollEnabled()) continue;
    const CGPoint low = scroll->minimumContentOffset(), high = scroll->maximumContentOffset();
    const bool scrolls = vertical ? high.y > low.y || scroll->alwaysBounceVertical()
                                  : high.x > low.x || scroll->alwaysBounceHorizontal();
    if (scrolls) return std::static_pointer_cast<UIScrollView>(scroll->shared_from_this());
  }
  return nullptr;
}

UITouchResult UITestDriver::swipeAtScreenPoint(const CGPoint& screenPoint, const CGPoint& delta) {
  auto scrollView = scrollViewAtScreenPoint(screenPoint, delta);
  if (!scrollView) return refused(nullptr, "not interactive: nothing at that point scrolls that way");
  return swipe(scrollView, delta);
}

bool UITestDriver::scrollToShow(const std::shared_ptr<UIView>& view) {
  if (!view) return false;
  // Each scrolling ancestor, innermost first, brings the view's rect into its own view without
  // animation, and its layout is updated before the next one out measures. The answer is whether
  // the view shows afterwards.
  for (UIView* a = view->superviewPtr(); a; a = a->superviewPtr()) {
    if (auto* scroll = dynamic_cast<UIScrollView*>(a)) {
      auto shared = std::static_pointer_cast<UIView>(scroll->shared_from_this());
      const CGRect inScroll = view->convertRect_toView(view->bounds(), shared);
      scroll->scrollRectToVisible_animated(inScroll, false);
      scroll->layoutIfNeeded();
    }
  }
  return isShowing(view);
}

// ---------------------------------------------------------------- typing

UITouchResult UITestDriver::editedInput(const std::shared_ptr<UIView>& view, std::shared_ptr<UITextInput>* input) {
  *input = std::dynamic_pointer_cast<UITextInput>(view);
  // Only views that are text inputs can be typed into.
  if (!*input) return refused(view, "not interactive: only text fields and text views take typing");
  UITouchResult result;
  // An input not yet being edited is tapped, as a person would, so its delegate can allow or
  // refuse the start. The input counts as edited only if editing really began.
  if (!(*input)->isEditing()) {
    result = tap(view);
    if (!result) return result;
    if (!(*input)->isEditing()) return refused(view, "not interactive: " + describe(*view) + " did not start editing");
  }
  result.delivered = true;
  return result;
}

UITouchResult UITestDriver::typeText(const std::shared_ptr<UIView>& view, const std::string& text) {
  std::shared_ptr<UITextInput> input;
  const UITouchResult result = editedInput(view, &input);
  if (!result) return result;
  // Each character goes in by its own insertText call, so delegates and formatters see the typing
  // one key at a time.
  for (const auto& character : codePoints(text)) input->insertText(character);
  return result;
}

bool UITestDriver::pressReturn(const std::shared_ptr<UIView>& view) {
  auto input = std::dynamic_pointer_cast<UITextInput>(view);
  return input && input->pressReturn();
}

UITouchResult UITestDriver::deleteBackward(const std::shared_ptr<UIView>& view, long count, long* deleted) {
  // The deleted count starts at zero even when the input cannot be edited.
  if (deleted) *deleted = 0;
  std::shared_ptr<UITextInput> input;
  const UITouchResult result = editedInput(view, &input);
  if (!result) return result;
  for (long i = 0; i < count; ++i) {
    // A press that deletes nothing ends the loop, for example at the start of the text or when a
    // delegate refuses.
    if (!input->deleteBackward()) break;
    if (deleted) ++*deleted;
  }
  return result;
}

UITouchResult UITestDriver::clearText(const std::shared_ptr<UIView>& view) {
  auto input = std::dynamic_pointer_cast<UITextInput>(view);
  if (!input) return refused(view, "not interactive: only text fields and text views take typing");
  // One key a character: the length in characters bounds the presses (a
  // delegate that refuses a deletion stops them).
  return deleteBackward(view, static_cast<long>(UTF8::count(input->text())));
}

std::shared_ptr<UIView> UITestDriver::focusedTextInput() const {
  auto responder = UIResponder::currentFirstResponder();
  // The current first responder wins when it is a text input.
  if (std::dynamic_pointer_cast<UITextInput>(responder)) return std::dynamic_pointer_cast<UIView>(responder);
  // The first one a person reads: top to bottom, then left to right.
  auto inputs = findViews([](const UIView& view) { return dynamic_cast<const UITextInput*>(&view) != nullptr; });
  std::shared_ptr<UIView> first;
  CGRect firstFrame{};
  for (auto& input : inputs) {
    const CGRect frame = visibleFrame(input);
    // Strict comparisons keep the earlier of two inputs at the same position; findViews lists the
    // front-most first.
    if (!first || frame.origin.y < firstFrame.origin.y ||
        (frame.origin.y == firstFrame.origin.y && frame.origin.x < firstFrame.origin.x)) {
      first = input;
      firstFrame = frame;
    }
  }
  return first;
}

UITouchResult UITestDriver::goBack() {
  // The first navigation bar whose back button shows is used, in findViewsOfClass's order.
  for (auto& bar : findViewsOfClass<UINavigationBar>()) {
    auto button = bar->backButton();
    if (button && isShowing(button)) return tap(button);
  }
  return refused(nullptr, "not found: no back button shows");
}

// ---------------------------------------------------------------- alerts

namespace {

// The newest shown dialog of a kind (alert or action sheet), or nullptr.
template <class Dialog>
std::shared_ptr<Dialog> newestDialog() {
  // The last dialog in the shown list counts as the newest.
  auto shown = Dialog::shownDialogs();
  return shown.empty() ? nullptr : shown.back();
}

template <class Dialog>
bool answerDialog(const std::shared_ptr<Dialog>& dialog, long buttonIndex) {
  // A missing dialog or an index outside its buttons answers nothing and reports false.
  if (!dialog || buttonIndex < 0 || buttonIndex >= dialog->numberOfButtons()) return false;
  dialog->clickButtonAtIndex(buttonIndex);
  return true;
}

template <class Dialog>
bool answerDialogWithButtonTitle(const std::shared_ptr<Dialog>& dialog, const std::string& title) {
  if (!dialog) return false;
  for (long i = 0; i < dialog->numberOfButtons(); ++i) {
    // The first button whose title matches exactly is pressed; with none matching the answer is
    // false.
    if (dialog->buttonTitleAtIndex(i) == title) return answerDialog(dialog, i);
  }
  return false;
}

}  // namespace

std::shared_ptr<UIAlertView> UITestDriver::visibleAlert() const { return newestDialog<UIAlertView>(); }

bool UITestDriver::answerAlert(long buttonIndex) { return answerDialog(visibleAlert(), buttonIndex); }

bool UITestDriver::answerAlertWithButtonTitle(const std::string& title) {
  return answerDialogWithButtonTitle(visibleAlert(), title);
}

std::shared_ptr<UIActionSheet> UITestDriver::visibleActionSheet() const { return newestDialog<UIActionSheet>(); }

bool UITestDriver::answerActionSheet(long buttonIndex) { return answerDialog(visibleActionSheet(), buttonIndex); }

bool UITestDriver::answerActionSheetWithButtonTitle(const std::string& title) {
  return answerDialogWithButtonTitle(visibleActionSheet(), title);
}

// True while either an alert or an action sheet shows.
bool UITestDriver::isDialogShowing() const { return visibleAlert() || visibleActionSheet(); }

namespace {

// The buttons of a dialog, numbered, for a refusal.
template <class Dialog>
std::string numberedButtons(const Dialog& dialog) {
  std::string list;
  for (long i = 0; i < dialog.numberOfButtons(); ++i) {
    // Buttons read as a comma-separated list of index and title, such as "0 A, 1 B".
    list += (i ? ", " : "") + std::to_string(i) + " " + dialog.buttonTitleAtIndex(i);
  }
  return list;
}

template <class Dialog>
UITouchResult answerByKey(const std::shared_ptr<Dialog>& dialog, long index, const std::string& kind,
                          const std::string& missing) {
  // An index of -1, meaning no suitable button, or any index out of range, is refused. The message
  // lists every button so the caller can answer one by its index.
  if (index < 0 || index >= dialog->numberOfButtons()) {
    return refused(nullptr, "not interactive: the " + kind + " has " + missing + ": answer one of its buttons (" +
                                numberedButtons(*dialog) + ")");
  }
  dialog->clickButtonAtIndex(index);
  UITouchResult result;
  result.delivered = true;
  return result;
}

// Titles that turn down what a dialog asks.
bool isRefusalTitle(const std::string& title) {
  // A title counts only when it equals one of these exactly; no blanks or case are ignored.
  static const char* const kRefusals[] = {"取消", "关闭", "否", "Cancel", "Close", "No"};
  return std::any_of(std::begin(kRefusals), std::end(kRefusals), [&](const char* t) { return title == t; });
}

// The button with which a person leaves a dialog without doing what it asks
// (Escape), -1 when none says so. The title decides before the declared
// cancel button: a dialog may declare as cancel the button that does the work
// (the settings' "清理缓存" alert declares its "确定"), and a person pressing
// Escape means "no" whatever the dialog calls its buttons. So: the cancel
// button when titled as a refusal, else the first button so titled, else the
// cancel button (a lone "确定" that only acknowledges, an offer's "以后再说").
template <class Dialog>
long decliningButtonIndex(const Dialog& dialog) {
  // Example: with the cancel button at 1 and titled "Cancel", Escape takes 1. With the cancel
  // button at 0 but not so titled, and "No" at 1, it takes 1. With no refusal title anywhere it
  // takes the cancel index, which may be -1.
  const long cancel = dialog.cancelButtonIndex();
  if (cancel >= 0 && isRefusalTitle(dialog.buttonTitleAtIndex(cancel))) return cancel;
  for (long i = 0; i < dialog.numberOfButtons(); ++i) {
    if (isRefusalTitle(dialog.buttonTitleAtIndex(i))) return i;
  }
  return cancel;
}

// The button that does what a dialog asks (Return), -1 when there is no
// single one: the only button, or of two the one that does not decline. A
// destructive choice is never taken by a key.
template <class Dialog>
long acceptingButtonIndex(const Dialog& dialog) {
  long index = -1;
  // Example: buttons "OK" and "Cancel" with "Cancel" declining at 1 give 1 - 1 = 0. Three or more
  // buttons, or two with none declining, leave -1.
  if (dialog.numberOfButtons() == 1) index = 0;
  const long declining = decliningButtonIndex(dialog);
  if (dialog.numberOfButtons() == 2 && declining >= 0) index = 1 - declining;
  // Only dialog kinds that offer a destructive button index are checked. If the chosen button is
  // that one, the result becomes -1.
  if constexpr (requires { dialog.destructiveButtonIndex(); }) {
    if (index >= 0 && index == dialog.destructiveButtonIndex()) index = -1;
  }
  return index;
}

}  // namespace

UITouchResult UITestDriver::cancelDialog() {
  // An alert takes the key before an action sheet when both show.
  if (auto alert = visibleAlert()) {
    return answerByKey(alert, decliningButtonIndex(*alert), "alert", "no button that declines");
  }
  if (auto sheet = visibleActionSheet()) {
    return answerByKey(sheet, decliningButtonIndex(*sheet), "action sheet", "no button that declines");
  }
  return refused(nullptr, "not found: no alert or action sheet shows");
}

UITouchResult UITestDriver::confirmDialog() {
  if (auto alert = visibleAlert()) {
    return answerByKey(alert, acceptingButtonIndex(*alert), "alert", "no single button to confirm");
  }
  // As with cancelDialog, an alert goes before an action sheet.
  if (auto sheet = visibleActionSheet()) {
    return answerByKey(sheet, acceptingButtonIndex(*sheet), "action sheet", "no single button to confirm");
  }
  return refused(nullptr, "not found: no alert or action sheet shows");
}

// ---------------------------------------------------------------- run loop

void UITestDriver::turn() { RunLoop::main().runOnce(); }
// These forward to the main run loop: runUntilIdle runs its pending work, advance moves its clock
// on by the seconds, and runUntil stops when the predicate holds or the real-time limit passes,
// returning its answer.
void UITestDriver::runUntilIdle() { RunLoop::main().runUntilIdle(); }
void UITestDriver::advance(double seconds) { RunLoop::main().advance(seconds); }
bool UITestDriver::runUntil(const std::function<bool()>& predicate, double realSeconds) {
  return RunLoop::main().runUntil(predicate, realSeconds);
}

bool UITestDriver::isAtRest(double horizon) const {
  auto& loop = RunLoop::main();
  // Work posted to the loop means it is not at rest.
  if (loop.hasPostedWork()) return false;
  const double next = loop.nextOneShotFireDate();
  // A negative fire date means no one-shot timer is waiting. A timer due within the horizon keeps
  // the loop from rest. Example: now 10, horizon 0.5 and a timer at 10.3 give false; a timer at 11
  // gives true.
  return next < 0 || next > loop.now() + horizon;
}

bool UITestDriver::isSettled(double horizon) const {
  if (!isAtRest(horizon)) return false;
  // Beyond the run loop being at rest, settled also needs no network transfer in progress and
  // every shown web view settled.
  if (HTTPEngine::shared().activeTransferCount() > 0) return false;
  for (auto& page : findViewsOfClass<UIWebView>()) {
    if (!page->isSettled()) return false;
  }
  return true;
}
