// Touches and navigation: a tap on a text, a point, an identifier or an
// image; a double tap, a drag, a swipe, a scroll; the tabs and "back"; then
// the slider, the alerts' buttons and the screens no screen opens yet.
#include "program/TerminalConsole.h"

#include "kits/PhotoBrowser.h"
#include "program/ConsoleArguments.h"
#include "program/InFront.h"
#include "program/UnopenedScreens.h"
#include "shell/AppDelegate.h"
#include "shell/NQMainPagedViewController.h"
#include "uikit/UIScreen.h"
#include "uikit/UISlider.h"
#include "uikit/UITabBarItem.h"

TerminalConsole::Commands TerminalConsole::touchCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"tap"},
       {{"tap TEXT", "tap the frontmost view showing TEXT (a label, button, row...)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) {
         return refusedText(console.driver_.tapText(arguments.text()));
       }},
      {{"tapat"},
       {{"tapat X Y", "a finger taps the screen at X Y (points), whatever is there"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const auto x = arguments.number(), y = arguments.number();
         // Exactly two numbers are required; anything after them prints the usage.
         if (!x || !y || !arguments.atEnd()) return "tapat X Y\n";
         return refusedText(console.driver_.tapAtScreenPoint(CGPointMake(*x, *y)));
       }},
      {{"tapid"},
       {{"tapid ID", "tap the view with that accessibility identifier"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) {
         return refusedText(console.driver_.tapAccessibilityIdentifier(arguments.text()));
       }},
      {{"tapimage"},
       {{"tapimage NAME", "tap the frontmost view showing the image NAME (an icon button)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) {
         return refusedText(console.driver_.tapImageNamed(arguments.text()));
       }},
      {{"doubletap"},
       {{"doubletap", "double-tap the photo browser's picture"}},
       [](TerminalConsole& console, const std::string&, Arguments&) -> std::string {
         auto browser = InFront::photoBrowser();
         // The double tap goes to the photo browser's current page, and a browser with no page
         // counts as none.
         auto page = browser ? browser->currentPage() : nullptr;
         if (!page) return "no photo browser shows\n";
         return refusedText(console.driver_.doubleTap(page));
       }},
      {{"drag"},
       {{"drag ID DX DY", "drag the view with that accessibility identifier by DX, DY points"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const auto id = arguments.word();
         const auto dx = arguments.number(), dy = arguments.number();
         // Unlike `tapat`, words after DY are not rejected.
         if (!id || !dx || !dy) return "drag ID DX DY\n";
         auto view = console.driver_.findViewWithAccessibilityIdentifier(*id);
         // The identifier is looked up first so that a missing view gets its own message.
         if (!view) return "refused: no view with identifier " + *id + " shows\n";
         return refusedText(console.driver_.drag(view, CGPointMake(*dx, *dy)));
       }},
      {{"swipe"},
       {{"swipe TEXT", "swipe left across the view showing TEXT (a row shows its 删除 button)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         if (arguments.empty()) return "swipe TEXT\n";
         return refusedText(console.driver_.swipeText(arguments.text()));
       }},
      {{"scroll"},
       {{"scroll up|down|left|right [POINTS] [at X Y]",
         "a finger moves what scrolls at X Y (default: the screen's centre) by POINTS (300): down shows what is "
         "below, right the next page"}},
       &TerminalConsole::scrollCommand},
      {{"tab"},
       {{"tab N|TITLE", "choose a tab (0 首页, 1 资讯, 2 视频, 3 互动, 4 我的)"}},
       &TerminalConsole::tabCommand},
      {{"back"},
       {{"back",
         "answer the alert or action sheet in front by the button that declines (its 取消 or 关闭, else its "
         "cancel button), else close the popup, share sheet, photo browser, full-screen video or a screen's panel "
         "(the article's 字体大小) in front, else the navigation bar's back button (Escape in the window)"}},
       [](TerminalConsole& console, const std::string&, Arguments&) { return console.back(); }},
  };
}

TerminalConsole::Commands TerminalConsole::controlCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"slide"},
       {{"slide VALUE", "drag the frontmost slider to the value"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         // Only one number is accepted, with nothing after it.
         const auto value = arguments.number();
         if (!value || !arguments.atEnd()) return "slide VALUE\n";
         for (auto& slider : console.driver_.findViewsOfClass<UISlider>()) {
           // The first slider the driver finds that can be tapped is moved; any further sliders
           // are left alone.
           if (console.driver_.checkTappable(slider)) {
             slider->userSlideToValue(*value);
             return "";
           }
         }
         return "no slider can be moved\n";
       }},
      {{"alert"},
       {{"alert N", "answer the alert shown with button N"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         // N is passed unchanged to the driver, which decides whether it is in range.
         const auto index = Arguments::integerOf(arguments.text());
         if (!index) return "alert N\n";
         auto& driver = console.driver_;
         if (!driver.visibleAlert() && !driver.visibleActionSheet()) return "no alert shows\n";
         // When an alert and an action sheet both show, the alert is answered.
         const bool answered = driver.visibleAlert() ? driver.answerAlert(*index) : driver.answerActionSheet(*index);
         return answered ? "" : "no button " + arguments.text() + "\n";
       }},
      {{"open"},
       {{"open [NAME [ARG...]]", "push a screen no screen opens yet (without NAME: list them)"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         const auto name = arguments.word();
         // With no name given, the screens that can be opened are listed instead.
         if (!name) return "screens to open:\n" + UnopenedScreens::listText();
         UnopenedScreens::Arguments words;
         while (auto word = arguments.word()) words.push_back(*word);
         std::string problem;
         return UnopenedScreens::open(*name, words, &problem) ? "" : problem + "\n";
       }},
  };
}

std::string TerminalConsole::tabCommand(const std::string&, ConsoleArguments& arguments) {
  auto app = AppDelegate::sharedDelegate();
  // Tab commands need the main controller and its tab bar.
  if (!app || !app->mainvc() || !app->mainvc()->tabBar()) return "no tab bar\n";
  const std::string& wanted = arguments.text();
  auto tabBar = app->mainvc()->tabBar();
  long index = -1;
  for (auto& item : tabBar->items()) {
    // A title match wins over a number and takes the item's tag; if several items share the title,
    // the last one's tag is used.
    if (item->title() == wanted) index = item->tag();
  }
  // Otherwise the text is read as a number, and anything else becomes -1, giving "no such tab".
  if (index < 0) index = ConsoleArguments::integerOf(wanted).value_or(-1);
  const auto& items = tabBar->items();
  // The index is checked against the item count and then used as a position in `items`. For
  // example, 资讯 with tag 1 selects `items[1]`.
  if (index < 0 || index >= static_cast<long>(items.size())) return "no such tab: " + wanted + "\n";
  tabBar->userSelectItem(items[static_cast<std::size_t>(index)]);
  return "";
}

std::string TerminalConsole::scrollCommand(const std::string&, ConsoleArguments& arguments) {
  const char* usage = "scroll up|down|left|right [POINTS] [at X Y]\n";
  // The grammar is a direction, then optional positive POINTS, then optional `at X Y`. For
  // example, `scroll down 200 at 100 400` moves from (100, 400) by (0, -200).
  const std::string direction = arguments.word().value_or("");
  double points = 300;
  const CGRect screen = UIScreen::mainScreen()->bounds();
  CGPoint at = CGPointMake(CGRectGetMidX(screen), CGRectGetMidY(screen));
  auto word = arguments.word();
  // When the second word is `at`, POINTS keeps its default of 300 and the word is handled as the
  // start of the position.
  if (word && *word != "at") {
    const auto given = ConsoleArguments::numberOf(*word);
    // Zero, negative or non-numeric POINTS print the usage.
    if (!given || *given <= 0) return usage;
    points = *given;
    word = arguments.word();
  }
  if (word) {
    const auto x = arguments.number(), y = arguments.number();
    // Anything after the optional points must be exactly `at X Y`.
    if (*word != "at" || !x || !y || !arguments.atEnd()) return usage;
    at = CGPointMake(*x, *y);
  }
  CGPoint delta{0, 0};
  // The delta is the finger's movement, so showing what is below moves the finger up (negative y).
  // Likewise `right`, the next page, moves it left (negative x).
  if (direction == "down")
    delta.y = -points;
  else if (direction == "up")
    delta.y = points;
  else if (direction == "right")
    delta.x = -points;
  else if (direction == "left")
    delta.x = points;
  else
    return usage;
  // The swipe starts at the chosen point, which is the screen's centre unless `at` was given.
  return refusedText(driver_.swipeAtScreenPoint(at, delta));
}
