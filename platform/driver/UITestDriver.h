#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/CGGeometry.h"
#include "driver/ViewTreeDump.h"

class UIActionSheet;
class UIAlertView;
class UIScrollView;
class UITextInput;
class UIView;
class UIWebView;
class UIWindow;

// What became of a touch the driver tried: delivered, or refused with the
// reason ("hidden: ...", "zero size", "covered by ...", "not interactive:
// ...", "disabled", "not on screen", "not found: ...", "busy: ...").
struct UITouchResult {
  bool delivered = false;
  std::string reason;
  std::shared_ptr<UIView> hitView;  // the view that took the touch
  explicit operator bool() const { return delivered; }
};

// Drives the UI as a person would, for tests and the terminal program: finds
// views by text, accessibility identifier or image name among the visible
// windows, taps them through the real path (hit test, gesture recognizers,
// control events), swipes scroll views, types into text fields and text
// views, answers alerts and action sheets, turns the run loop and moves its
// virtual clock, and dumps the screen as text.
//
// A tap is refused, with a reason, for a view that is hidden (or under a
// hidden ancestor or one with alpha below 0.01), has no visible size, is
// covered by another view at its centre, does not take touches (user
// interaction off on the way to it), or is a disabled control; every touch
// is refused while the application ignores them (a screen moving in or out
// of an animated push, pop, presentation or dismissal). The
// on-screen keyboard covers what is under it: a view wholly under it is
// refused, one partly under it is touched in its part above the keyboard, and
// a finger on the screen where the keyboard shows presses its keys. A tap on a
// label or picture inside something that takes touches goes to that.
// Touches do not turn the run loop; call runUntilIdle or advance after them.
class UITestDriver {
 public:
  UITestDriver() = default;

  // A fresh start for a test: the run loop on the virtual clock with nothing
  // pending, the UI platform reset (UIApplication::resetForTesting), a new
  // scripted media engine and the route picker's defaults.
  static void resetAll();

  // --- The screen ---
  // Windows that show, back to front.
  std::vector<std::shared_ptr<UIWindow>> visibleWindows() const;
  // Whether a view shows: in a shown window, neither it nor an ancestor
  // hidden or transparent, with a visible area.
  bool isShowing(const std::shared_ptr<UIView>& view) const;
  // The part of the view that can be seen, in its window's coordinates.
  CGRect visibleFrame(const std::shared_ptr<UIView>& view) const;

  // --- Finding (showing views, front to back) ---
  std::vector<std::shared_ptr<UIView>> findViewsWithText(const std::string& text, bool exact = true) const;
  std::shared_ptr<UIView> findViewWithText(const std::string& text, bool exact = true) const;
  std::vector<std::shared_ptr<UIView>> findViewsWithAccessibilityIdentifier(const std::string& identifier) const;
  std::shared_ptr<UIView> findViewWithAccessibilityIdentifier(const std::string& identifier) const;
  std::vector<std::shared_ptr<UIView>> findViewsWithImageNamed(const std::string& name) const;
  std::shared_ptr<UIView> findViewWithImageNamed(const std::string& name) const;
  // Showing views matching a test, front to back.
  std::vector<std::shared_ptr<UIView>> findViews(const std::function<bool(const UIView&)>& match) const;
  template <class T>
  std::vector<std::shared_ptr<T>> findViewsOfClass() const {
    std::vector<std::shared_ptr<T>> list;
    for (auto& v : findViews([](const UIView& view) { return dynamic_cast<const T*>(&view) != nullptr; })) {
      list.push_back(std::dynamic_pointer_cast<T>(v));
    }
    return list;
  }
  template <class T>
  std::shared_ptr<T> findViewOfClass() const {
    auto list = findViewsOfClass<T>();
    return list.empty() ? nullptr : list.front();
  }
  // Every text shown, front to back (for quick assertions).
  std::vector<std::string> shownTexts() const;

  // --- Touches ---
  // Whether a tap on the view would be delivered, without touching.
  UITouchResult checkTappable(const std::shared_ptr<UIView>& view) const;
  UITouchResult tap(const std::shared_ptr<UIView>& view);
  // The frontmost showing control with that text (or identifier, or image)
  // that takes the tap, else the frontmost such view of any kind.
  UITouchResult tapText(const std::string& text, bool exact = true);
  UITouchResult tapAccessibilityIdentifier(const std::string& identifier);
  UITouchResult tapImageNamed(const std::string& name);
  // A tap at a point of the frontmost showing window.
  UITouchResult tapAtPoint(const CGPoint& windowPoint);
  // A finger touches the screen at a point (screen points) and lifts: the
  // frontmost showing window that takes touches there gets the tap, through
  // hit-testing, its gesture recognizers and the view hit; where the
  // keyboard shows, its key there (no view is hit). Refused where no view
  // takes the point.
  UITouchResult tapAtScreenPoint(const CGPoint& screenPoint);
  // Holds a touch on the view for the seconds (moving the virtual clock), then lifts it.
  UITouchResult longPress(const std::shared_ptr<UIView>& view, double seconds);
  // Puts a finger on the view's centre, holds it still for `hold` seconds
  // (moving the virtual clock), moves it by delta (window points) and lifts it.
  UITouchResult drag(const std::shared_ptr<UIView>& view, const CGPoint& delta, double hold = 0);
  // A finger swipes across the frontmost showing view with that text, from
  // its centre by delta (by default 120 points to the left: a table row
  // shows its delete button).
  UITouchResult swipeText(const std::string& text, const CGPoint& delta = {-120, 0});
  // Two quick taps on the view's centre (the second one counts as a double tap).
  UITouchResult doubleTap(const std::shared_ptr<UIView>& view);
  // Two fingers pinch the scroll view by the factor (above 1 spreads them):
  // it zooms its zooming view. Refused when it does not show or does not zoom.
  UITouchResult pinch(const std::shared_ptr<UIScrollView>& scrollView, double factor);

  // --- Scrolling ---
  // A finger drags the scroll view by delta and lifts; the deceleration runs
  // to its end on the clock. Refused when it does not show or cannot scroll.
  UITouchResult swipe(const std::shared_ptr<UIScrollView>& scrollView, const CGPoint& delta);
  // A finger taps a real web page at a point of its web view (points): a tap
  // at that point of the screen, which the web view gives the page (through
  // the view's recognizers; the window counts it in a row of taps as any).
  // Refused when the web view does not show, shows no page or is covered there.
  UITouchResult tapWebPage(const std::shared_ptr<UIWebView>& webView, const CGPoint& point);
  // Clicks the first link of a real web page showing the text (by script).
  UITouchResult tapWebPageLink(const std::shared_ptr<UIWebView>& webView, const std::string& text);
  // The scroll view a finger put at the point (screen points) would move by
  // delta: from the view hit there outwards, the first scroll view with
  // scrolling on whose content is larger than it along the delta's axis (a
  // banner that pages sideways lets a vertical swipe go to its list).
  std::shared_ptr<UIScrollView> scrollViewAtScreenPoint(const CGPoint& screenPoint, const CGPoint& delta) const;
  // A finger swipes by delta from the point (screen points): the scroll view
  // there scrolls (see scrollViewAtScreenPoint). Refused when none can.
  UITouchResult swipeAtScreenPoint(const CGPoint& screenPoint, const CGPoint& delta);
  // Moves the enclosing scroll views (without dragging) so the view's centre shows.
  bool scrollToShow(const std::shared_ptr<UIView>& view);

  // --- Typing ---
  // Taps a text field or text view (so it edits) and types the text one
  // character at a time.
  UITouchResult typeText(const std::shared_ptr<UIView>& view, const std::string& text);
  // The return key of the text field or text view being edited (a text
  // view starts a new line).
  bool pressReturn(const std::shared_ptr<UIView>& view);
  // The delete key pressed `count` times on a text field or text view being
  // edited (or tapped so it edits); answers how many characters went.
  UITouchResult deleteBackward(const std::shared_ptr<UIView>& view, long count, long* deleted = nullptr);
  // Deletes every character of a text field or text view, key by key.
  UITouchResult clearText(const std::shared_ptr<UIView>& view);
  // The text field or text view being edited, else the first one showing
  // (the highest on the screen, then the leftmost).
  std::shared_ptr<UIView> focusedTextInput() const;

  // --- Navigation ---
  // Taps the back button of the frontmost navigation bar.
  UITouchResult goBack();

  // --- Alerts and action sheets ---
  std::shared_ptr<UIAlertView> visibleAlert() const;
  bool answerAlert(long buttonIndex);
  bool answerAlertWithButtonTitle(const std::string& title);
  std::shared_ptr<UIActionSheet> visibleActionSheet() const;
  bool answerActionSheet(long buttonIndex);
  bool answerActionSheetWithButtonTitle(const std::string& title);
  // Whether an alert or action sheet shows (in front of every window).
  bool isDialogShowing() const;
  // The dialog in front (the alert shown last, else the action sheet shown
  // last) answered as a person's keys answer it. cancelDialog (Escape): the
  // button that declines, whatever the dialog declares: its cancel button
  // when titled as a refusal ("取消", "关闭"...), else the first button so
  // titled, else its cancel button. confirmDialog (Return): the only button,
  // or of two the one that does not decline (never a destructive one); a
  // sheet of several choices is left to the person. Refused, nothing
  // answered, when no dialog shows or the key names no button of it.
  UITouchResult cancelDialog();
  UITouchResult confirmDialog();

  // --- The run loop ---
  void turn();
  void runUntilIdle();
  void advance(double seconds);
  // Turns the loop until the predicate holds or realSeconds of real time
  // pass (by default a minute: a watchdog that only a fault reaches).
  bool runUntil(const std::function<bool()>& predicate, double realSeconds = 60.0);
  // Whether the application has settled: nothing posted to the main loop, no
  // HTTP transfer running, every web page settled (UIWebView::isSettled), and no
  // one-shot timer (an animation's end, a deceleration, a delayed call) due
  // within `horizon` seconds. Repeating timers (tickers, progress) do not count.
  bool isSettled(double horizon = 0.5) const;
  // Whether the screen is at rest: nothing posted to the main loop and no
  // one-shot timer due within `horizon` seconds (animations have ended), while
  // transfers and pages may still be at work.
  bool isAtRest(double horizon = 0.5) const;

  // --- Text of the screen ---
  // The visible windows (back to front), then the alerts and action sheets
  // with their numbered buttons.
  std::string dumpScreen(const ViewTreeDumpOptions& options = {}) const;
  static std::string dumpView(const std::shared_ptr<UIView>& view, const ViewTreeDumpOptions& options = {});
  // What a person sees: the views that show inside the screen and are not
  // wholly covered by opaque views in front of them, each under the nearest
  // such view holding it, siblings top to bottom then left to right; with
  // frames, each view's frame in screen points "(x, y, w, h)" after its
  // name. Then the alerts and action sheets, as dumpScreen.
  std::string dumpVisibleScreen(bool frames = false) const;

 private:
  // The view as a text field or text view being edited: tapped first when
  // it is not; refused when it is neither or does not start editing.
  UITouchResult editedInput(const std::shared_ptr<UIView>& view, std::shared_ptr<UITextInput>* input);
  // The alerts and action sheets shown, with their numbered buttons.
  static std::string dumpDialogs();
  // Where a finger touches the view: the centre of its part that shows and
  // that the keyboard leaves uncovered (window coordinates).
  CGPoint touchPoint(const std::shared_ptr<UIView>& view) const;
  UITouchResult tapFirst(const std::vector<std::shared_ptr<UIView>>& candidates, const std::string& what);
};
