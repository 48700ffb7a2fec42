// The screen as the terminal shows it: the stack line, the tab, the
// application's state, the views that show, and what is in front of them
// (web page, slider popup, photo browser, share sheet); "show" picks how much
// of it the next screen shows, "png" writes it as a picture.
#include "program/TerminalConsole.h"

#include <algorithm>
#include <sstream>

#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "driver/ViewTreeDump.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/TypeName.h"
#include "framework/UIViewController+PopupViewController.h"
#include "kits/PhotoBrowser.h"
#include "kits/ShareService.h"
#include "kits/ValuePopupSlider.h"
#include "media/MPMoviePlayerController.h"
#include "media/MPNowPlayingInfoCenter.h"
#include "program/ConsoleArguments.h"
#include "program/InFront.h"
#include "shell/AppDelegate.h"
#include "shell/NQMainPagedViewController.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

TerminalConsole::Commands TerminalConsole::showCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"show"},
       {{"show [all|frames]", "what shows on screen; all: every view of the windows; frames: with (x, y, w, h)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const std::string detail = arguments.text();
         // `show` only sets `nextDetail_` for the next screen; a bare `show` leaves it unchanged
         // and prints nothing.
         if (detail == "all")
           console.nextDetail_ = ScreenDetail::All;
         else if (detail == "frames")
           console.nextDetail_ = ScreenDetail::VisibleWithFrames;
         else if (!detail.empty())
           return "show [all|frames]\n";
         return "";
       }},
  };
}

TerminalConsole::Commands TerminalConsole::pictureCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"png"},
       {{"png FILE", "write the screen as a PNG picture"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const std::string& path = arguments.text();
         if (path.empty()) return "png FILE\n";
         auto windows = console.driver_.visibleWindows();
         // Without a visible window there is nothing to render, so nothing is written.
         if (windows.empty()) return "no window shows\n";
         ViewRenderer::Options options;
         // Rendering uses scale 2.0 over the main screen's bounds.
         options.scale = 2.0;
         return ViewRenderer::writeScreenPNG(windows, UIScreen::mainScreen()->bounds(), path, options)
                    ? "written " + path + "\n"
                    : "could not write " + path + "\n";
       }},
  };
}

std::string TerminalConsole::stackText() const {
  std::ostringstream text;
  // A title is quoted only when it is present and not empty.
  auto named = [&text](const std::shared_ptr<UIViewController>& controller) {
    text << TypeName::ofObject(*controller);
    if (controller->title() && !controller->title()->empty()) text << " \"" << *controller->title() << "\"";
  };
  auto app = AppDelegate::sharedDelegate();
  // `root` is null when there is no delegate or window, and `stackText` then returns an empty
  // string.
  auto root = app && app->window() ? app->window()->rootViewController() : nullptr;
  auto writeStack = [&](const std::shared_ptr<UIViewController>& controller) {
    // A navigation controller writes its whole stack from left to right joined by " > "; any other
    // controller writes only its own name.
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller)) {
      bool first = true;
      for (auto& shown : nav->viewControllers()) {
        if (!first) text << " > ";
        named(shown);
        first = false;
      }
    } else {
      named(controller);
    }
  };
  if (!root) return "";
  writeStack(root);
  // The chain of presented controllers is followed to the end, adding " | modal: " for each.
  for (auto modal = root->presentedViewController(); modal; modal = modal->presentedViewController()) {
    text << " | modal: ";
    writeStack(modal);
  }
  for (auto& popup : driver_.findViews(
           [](const UIView& view) { return view.tag() == UIViewController_PopupViewController::kPopupViewTag; })) {
    text << " | popup: " << ViewTreeDump::className(*popup);
  }
  // Players that said they went full screen, and the application's own
  // players (whose notifications name no player) showing in full screen.
  std::vector<std::shared_ptr<MPMoviePlayerController>> fullscreen;
  for (auto& kept : fullscreenPlayers_) {
    // Players kept by weak reference are skipped once gone or when not in full screen.
    auto player = std::dynamic_pointer_cast<MPMoviePlayerController>(kept.lock());
    if (player && player->isFullscreen()) fullscreen.push_back(player);
  }
  for (auto& controls : driver_.findViewsOfClass<DRQMoviePlayerControls>()) {
    auto player = controls->moviePlayer();
    if (player && player->isFullscreen() &&
        std::find(fullscreen.begin(), fullscreen.end(), player) == fullscreen.end()) {
      fullscreen.push_back(player);
    }
  }
  // One marker is written per player, so two full-screen players give " | full-screen video |
  // full-screen video".
  for (std::size_t i = 0; i < fullscreen.size(); ++i) text << " | full-screen video";
  return text.str();
}

std::string TerminalConsole::screenText(ScreenDetail detail) const {
  std::ostringstream text;
  text << "=== screen ===\n";
  // The stack line is left out when the stack text is empty.
  if (const std::string stack = stackText(); !stack.empty()) text << "stack: " << stack << "\n";
  if (auto app = AppDelegate::sharedDelegate(); app && app->mainvc() && app->mainvc()->tabBar()) {
    if (auto item = app->mainvc()->tabBar()->selectedItem())
      text << "tab: " << item->tag() << " " << item->title().value_or("") << "\n";
  }
  auto application = UIApplication::sharedApplication();
  const char* states[] = {"active", "inactive", "background"};
  // `applicationState` is used directly as the index into `states`.
  text << "state: " << states[application->applicationState()] << ", badge "
       << application->applicationIconBadgeNumber() << "\n";
  if (auto centre = MPNowPlayingInfoCenter::defaultCenter(); centre && centre->nowPlayingInfo()) {
    text << "lock screen: " << centre->stringValue(MPMediaItemPropertyTitle).value_or("") << " - "
         << centre->stringValue(MPMediaItemPropertyArtist).value_or("") << "\n";
  }
  // `All` dumps every view without frames; otherwise only visible views are dumped, with frames
  // only for `VisibleWithFrames`.
  if (detail == ScreenDetail::All) {
    ViewTreeDumpOptions options;
    options.frames = false;
    text << driver_.dumpScreen(options);
  } else {
    text << driver_.dumpVisibleScreen(detail == ScreenDetail::VisibleWithFrames);
  }
  if (auto page = frontWebView()) {
    auto request = page->request();
    text << "web page: "
         << (request && request->URL() ? Log::withoutCredentials(request->URL()->absoluteString())
                                       : std::string("about:blank"));
    if (!page->pageTitle().empty()) text << " \"" << page->pageTitle() << "\"";
    // A page still drawing its finished content is also reported as loading.
    text << (page->isLoading() || page->isDrawingFinishedPage() ? " (loading)" : "");
    if (page->showsWhileArriving()) text << " (shown as it arrives)";
    if (!page->engineError().empty()) text << " (not shown: " << page->engineError() << ")";
    text << "\n";
  }
  for (auto& slider : driver_.findViewsOfClass<ValuePopupSlider>()) {
    if (slider->isPopUpShowing()) text << "slider popup: " << slider->formattedValue() << "\n";
  }
  if (auto browser = InFront::photoBrowser()) text << browser->description() << "\n";
  if (auto sheet = ShareService::shared()->visibleSheet()) text << sheet->description() << "\n";
  text << "=== end ===\n";
  return text.str();
}

std::shared_ptr<UIWebView> TerminalConsole::frontWebView() const {
  // This takes the first web view the driver finds, and returns null when there is none.
  auto pages = driver_.findViewsOfClass<UIWebView>();
  return pages.empty() ? nullptr : pages.front();
}
