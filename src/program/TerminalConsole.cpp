#include "program/TerminalConsole.h"

#include <iostream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "foundation/DispatchQueue.h"
#include "foundation/JSON.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/NumberText.h"
#include "foundation/StringText.h"
#include "foundation/TypeName.h"
#include "foundation/RunLoop.h"
#include "foundation/UTF8.h"
#include "foundation/NSError.h"
#include "graphics/UIImage.h"
#include "kits/PhotoBrowser.h"
#include "kits/ProgressHUD.h"
#include "kits/ShareService.h"
#include "kits/ValuePopupSlider.h"
#include "media/ALAssetsLibrary.h"
#include "media/AVAssetExportSession.h"
#include "media/GStreamerMediaBackend.h"
#include "media/AVCaptureDevice.h"
#include "media/MPNowPlayingInfoCenter.h"
#include "media/PhotoAlbum.h"
#include "media/ScriptedMediaBackend.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UISlider.h"
#include "uikit/UIWebView.h"
#include "net/Reachability.h"
#include "shell/AppDelegate.h"
#include "shell/NQMainPagedViewController.h"
#include "program/ConsoleArguments.h"
#include "program/UnopenedScreens.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIEvent.h"
#include "uikit/UIImagePickerController.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIWindow.h"
#include "broadcast/DRQButton.h"
#include "broadcast/DRQMoviePlayer.h"
#include "broadcast/DRQMoviePlayerControls.h"
#include "framework/PopupBackgroundView.h"
#include "framework/UIViewController+PopupViewController.h"
#include "uikit/UIButton.h"
#include "foundation/NSNotificationCenter.h"
#include "media/MPMoviePlayerController.h"
#include "driver/ViewTreeDump.h"
#include "uikit/ViewRenderer.h"

namespace {

using StringText::trim;

// The photo or camera picker on screen: the frontmost controller presented
// from the application window's root, when it is one.
std::shared_ptr<UIImagePickerController> consoleShownImagePicker() {
  auto app = AppDelegate::sharedDelegate();
  if (!app || !app->window()) return nullptr;
  std::shared_ptr<UIViewController> top = app->window()->rootViewController();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return std::dynamic_pointer_cast<UIImagePickerController>(top);
}

// A path made absolute against the working folder.
std::string consoleAbsolutePath(const std::string& path) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

// What a touch that did not go through answers.
std::string refusedText(const UITouchResult& result) {
  return result ? std::string() : "refused: " + result.reason + "\n";
}

// The log's line for a screen shown when the settle limit passed after a
// command (its first word only: the rest may be a password typed).
std::string consoleUnsettledLine(double limit, const std::string& command) {
  char text[64];
  std::snprintf(text, sizeof text, "%g s", limit);
  return "the screen did not settle within " + std::string(text) + " after the command " + command + ": shown as it is";
}

const std::pair<const char*, UIEventSubtype> kRemoteCommands[] = {
    {"play", UIEventSubtypeRemoteControlPlay},      {"pause", UIEventSubtypeRemoteControlPause},
    {"stop", UIEventSubtypeRemoteControlStop},      {"toggle", UIEventSubtypeRemoteControlTogglePlayPause},
    {"next", UIEventSubtypeRemoteControlNextTrack}, {"previous", UIEventSubtypeRemoteControlPreviousTrack},
};

}  // namespace

TerminalConsole::TerminalConsole(std::istream& in, std::ostream& out) : in_(in), out_(out) {
  // A player going full screen says so; the stack line names it while it is.
  for (const char* name : {MPMoviePlayerWillEnterFullscreenNotification, MPMoviePlayerDidEnterFullscreenNotification}) {
    subscriptions_.push_back(
        NSNotificationCenter::defaultCenter().addObserverForName(name, [this](const NSNotification& note) {
          auto player = note.objectAs<MPMoviePlayerController>();
          if (!player) return;
          std::erase_if(fullscreenPlayers_, [&](const std::weak_ptr<NSObject>& kept) {
            auto alive = kept.lock();
            return !alive || alive == player;
          });
          fullscreenPlayers_.push_back(player);
        }));
  }
}

TerminalConsole::~TerminalConsole() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  shown_.notify_all();
  if (!reader_.joinable()) return;
  // A read from a string or file ends by itself once done_ is set, so the reader
  // is joined. A read blocked on the terminal cannot be interrupted: the program
  // keeps its console until the process ends instead of destroying it.
  if (&in_ == &std::cin) {
    reader_.detach();
  } else {
    reader_.join();
  }
}

const std::vector<TerminalConsole::Command>& TerminalConsole::commands() {
  using Arguments = ConsoleArguments;
  static const std::vector<Command> table = {
      {{"show"},
       {{"show [all|frames]", "what shows on screen; all: every view of the windows; frames: with (x, y, w, h)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const std::string detail = arguments.text();
         if (detail == "all")
           console.nextDetail_ = ScreenDetail::All;
         else if (detail == "frames")
           console.nextDetail_ = ScreenDetail::VisibleWithFrames;
         else if (!detail.empty())
           return "show [all|frames]\n";
         return "";
       }},
      {{"tap"},
       {{"tap TEXT", "tap the frontmost view showing TEXT (a label, button, row...)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) {
         return refusedText(console.driver_.tapText(arguments.text()));
       }},
      {{"tapat"},
       {{"tapat X Y", "a finger taps the screen at X Y (points), whatever is there"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const auto x = arguments.number(), y = arguments.number();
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
         auto browser = console.frontPhotoBrowser();
         auto page = browser ? browser->currentPage() : nullptr;
         if (!page) return "no photo browser shows\n";
         return refusedText(console.driver_.doubleTap(page));
       }},
      {{"drag"},
       {{"drag ID DX DY", "drag the view with that accessibility identifier by DX, DY points"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const auto id = arguments.word();
         const auto dx = arguments.number(), dy = arguments.number();
         if (!id || !dx || !dy) return "drag ID DX DY\n";
         auto view = console.driver_.findViewWithAccessibilityIdentifier(*id);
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
         "close the popup, share sheet, photo browser or full-screen video in front, else the navigation "
         "bar's back button (Escape in the window)"}},
       [](TerminalConsole& console, const std::string&, Arguments&) { return console.back(); }},
      {{"type"},
       {{"type TEXT",
         "type into the field being edited (else the first field shown); echoed as * in a password field"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         auto field = console.driver_.focusedTextInput();
         if (!field) return "no text field shows\n";
         return refusedText(console.driver_.typeText(field, arguments.text()));
       }},
      {{"backspace"},
       {{"backspace [N]", "delete N characters (default 1) of the field being edited"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         long count = 1;
         if (!arguments.empty()) {
           const auto asked = arguments.integer();
           if (!asked || *asked < 1 || !arguments.atEnd()) return "backspace [N]\n";
           count = *asked;
         }
         auto field = console.driver_.focusedTextInput();
         if (!field) return "no text field shows\n";
         long deleted = 0;
         const auto result = console.driver_.deleteBackward(field, count, &deleted);
         if (!result) return refusedText(result);
         return deleted < count ? "deleted " + std::to_string(deleted) + " (the field is empty or refused more)\n" : "";
       }},
      {{"clear"},
       {{"clear", "delete every character of the field being edited"}},
       [](TerminalConsole& console, const std::string&, Arguments&) -> std::string {
         auto field = console.driver_.focusedTextInput();
         if (!field) return "no text field shows\n";
         return refusedText(console.driver_.clearText(field));
       }},
      {{"return"},
       {{"return", "the return key of the field being edited"}},
       [](TerminalConsole& console, const std::string&, Arguments&) -> std::string {
         auto field = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
         if (!field || !console.driver_.pressReturn(field)) return "no field is being edited\n";
         return "";
       }},
      {{"slide"},
       {{"slide VALUE", "drag the frontmost slider to the value"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const auto value = arguments.number();
         if (!value || !arguments.atEnd()) return "slide VALUE\n";
         for (auto& slider : console.driver_.findViewsOfClass<UISlider>()) {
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
         const auto index = Arguments::integerOf(arguments.text());
         if (!index) return "alert N\n";
         auto& driver = console.driver_;
         if (!driver.visibleAlert() && !driver.visibleActionSheet()) return "no alert shows\n";
         const bool answered = driver.visibleAlert() ? driver.answerAlert(*index) : driver.answerActionSheet(*index);
         return answered ? "" : "no button " + arguments.text() + "\n";
       }},
      {{"open"},
       {{"open [NAME [ARG...]]", "push a screen no screen opens yet (without NAME: list them)"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         const auto name = arguments.word();
         if (!name) return "screens to open:\n" + UnopenedScreens::listText();
         UnopenedScreens::Arguments words;
         while (auto word = arguments.word()) words.push_back(*word);
         std::string problem;
         return UnopenedScreens::open(*name, words, &problem) ? "" : problem + "\n";
       }},
      {{"page"},
       {{"page click X Y",
         "a finger taps the frontmost web page at X Y (points in the page; refused where something covers it)"},
        {"page link TEXT", "the first link of the frontmost web page showing TEXT is clicked"},
        {"page finish|fail", "a recorded page (no web engine) finishes or fails loading"}},
       &TerminalConsole::pageCommand},
      {{"share"},
       {{"share PLATFORM [CODE]", "share on a platform of the open share sheet (code 200 unless given)"},
        {"share dismiss", "close the share sheet without sharing"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         auto share = ShareService::shared();
         if (!share->visibleSheet()) return "no share sheet shows\n";
         const auto platform = arguments.word();
         if (!platform) return "share PLATFORM [CODE] | share dismiss\n";
         if (*platform == "dismiss") return share->dismissSheet() ? "" : "no share sheet shows\n";
         long code = ShareResponseCodeSuccess;
         if (const auto codeText = arguments.word()) {
           const auto given = Arguments::integerOf(*codeText);
           if (!given) return "share PLATFORM [CODE]\n";
           code = *given;
         }
         return share->completeShare(*platform, static_cast<int>(code)) ? ""
                                                                        : "the sheet does not show " + *platform + "\n";
       }},
      {{"pick"},
       {{"pick N", "the photo picker on screen picks its N-th picture or video (from 1); shown once it has closed"},
        {"pick photo FILE", "the photo picker on screen picks the picture FILE (PNG, JPEG, GIF)"},
        {"pick movie FILE", "the photo picker on screen picks the video FILE"},
        {"pick cancel", "the photo picker's \"取消\""}},
       &TerminalConsole::pickCommand},
      {{"album"},
       {{"album [deny|allow]", "list the photo album, or the user denies or allows it"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         if (arguments.text() == "deny") return PhotoAlbum::setAccessDenied(true), "";
         if (arguments.text() == "allow") return PhotoAlbum::setAccessDenied(false), "";
         if (!arguments.empty()) return "album [deny|allow]\n";
         std::string list = "photo album (" + std::string(PhotoAlbum::isAccessDenied() ? "denied" : "allowed") + "):\n";
         for (const auto& path : PhotoAlbum::savedPictures()) list += "  " + path + "\n";
         return list;
       }},
      {{"camera"},
       {{"camera allow|deny|none", "the camera permission, or no camera at all"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         const std::string& answer = arguments.text();
         if (answer == "none") return AVCaptureDevice::setCameraPresentForTesting(false), "";
         if (answer != "allow" && answer != "deny") return "camera allow|deny|none\n";
         AVCaptureDevice::setCameraPresentForTesting(true);
         AVCaptureDevice::setAuthorizationStatusForTesting(answer == "allow" ? AVAuthorizationStatusAuthorized
                                                                             : AVAuthorizationStatusDenied);
         return "";
       }},
      {{"library"},
       {{"library allow|deny", "the photo library permission"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         const std::string& answer = arguments.text();
         if (answer != "allow" && answer != "deny") return "library allow|deny\n";
         ALAssetsLibrary::setAuthorizationStatusForTesting(answer == "allow" ? ALAuthorizationStatusAuthorized
                                                                             : ALAuthorizationStatusDenied);
         return "";
       }},
      {{"push"},
       {{"push ID [ALERT TEXT]", "deliver a push payload {\"id\":ID,\"aps\":{\"alert\":TEXT}}"},
        {"push {JSON}", "deliver a push payload as written"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         nlohmann::json payload;
         if (!arguments.empty() && arguments.text()[0] == '{') {
           auto parsed = JSON::parse(arguments.text());
           if (!parsed) return "not JSON: " + arguments.text() + "\n";
           payload = *parsed;
         } else {
           payload["id"] = arguments.word().value_or("");
           if (!arguments.atEnd()) payload["aps"]["alert"] = arguments.rest();
         }
         UIApplication::sharedApplication()->deliverRemoteNotification(payload);
         return "";
       }},
      {{"remote"},
       {{"remote play|pause|next|previous|stop|toggle", "a lock-screen or headset command"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         for (const auto& [name, subtype] : kRemoteCommands) {
           if (arguments.text() != name) continue;
           return UIApplication::sharedApplication()->deliverRemoteControlEvent(subtype)
                      ? ""
                      : "not delivered: remote control is off\n";
         }
         return "remote play|pause|next|previous|stop|toggle\n";
       }},
      {{"media"},
       {{"media", "list the media streams that are open"},
        {"media ready|playthrough|stall|fail|end|duration N", "answer for the newest open stream (scripted engine)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) {
         return console.mediaCommand(arguments.text());
       }},
      {{"net"},
       {{"net wifi|cellular|none", "the device's network (none: requests, pages and streams fail as offline)"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) {
         return console.netCommand(arguments.text());
       }},
      {{"rotate"},
       {{"rotate N", "turn the status bar (1 portrait, 2 upside down, 3 and 4 landscape)"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         const auto orientation = Arguments::integerOf(arguments.text());
         if (!orientation || *orientation < 1 || *orientation > 4) return "rotate 1|2|3|4\n";
         UIApplication::sharedApplication()->setStatusBarOrientation(static_cast<UIInterfaceOrientation>(*orientation));
         return "";
       }},
      {{"resign", "active"},
       {{"resign | active", "the application resigns or becomes active"}},
       [](TerminalConsole&, const std::string& name, Arguments&) -> std::string {
         auto application = UIApplication::sharedApplication();
         if (name == "resign")
           application->resignActive();
         else
           application->becomeActive();
         return "";
       }},
      {{"background", "foreground"},
       {{"background | foreground", "the application leaves for or comes back from the background"}},
       [](TerminalConsole&, const std::string& name, Arguments&) -> std::string {
         auto application = UIApplication::sharedApplication();
         if (name == "background") {
           application->enterBackground();
         } else {
           application->enterForeground();
           application->becomeActive();
         }
         return "";
       }},
      {{"png"},
       {{"png FILE", "write the screen as a PNG picture"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         const std::string& path = arguments.text();
         if (path.empty()) return "png FILE\n";
         auto windows = console.driver_.visibleWindows();
         if (windows.empty()) return "no window shows\n";
         ViewRenderer::Options options;
         options.scale = 2.0;
         return ViewRenderer::writeScreenPNG(windows, UIScreen::mainScreen()->bounds(), path, options)
                    ? "written " + path + "\n"
                    : "could not write " + path + "\n";
       }},
      {{"wait"},
       {{"wait SECONDS", "let the application run for a while, then show the screen"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         // Anything but a positive number of seconds waits for the settle as other commands do.
         if (const auto seconds = arguments.number(); seconds && *seconds > 0) console.waitSeconds_ = *seconds;
         return "";
       }},
      {{"until"},
       {{"until [not] TEXT", "wait until the screen shows TEXT (not: no longer shows it), 60 s at most"},
        {"until [not] TEXT then COMMAND", "the same, and run COMMAND as soon as it holds"},
        {"until media [not] TEXT", "the same for what `media` lists"},
        {"until media advances", "wait until the newest stream has played on by half a second, 60 s at most"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         console.until_ = parseUntil(arguments.text());
         return console.until_ ? "" : "until [media] [not] TEXT\n";
       }},
      {{"help"}, {{"help", "this list"}}, [](TerminalConsole&, const std::string&, Arguments&) { return helpText(); }},
      {{"quit", "exit"},
       {{"quit", "end the program"}},
       [](TerminalConsole& console, const std::string&, Arguments&) -> std::string {
         console.quit_ = true;
         return "";
       }},
  };
  return table;
}

std::string TerminalConsole::helpText() {
  // The usage in a column of its own; a longer usage is followed by three spaces.
  constexpr std::size_t kUsageColumn = 26;
  std::string text = "Commands (one a line):\n";
  for (const auto& command : commands()) {
    for (const auto& [usage, what] : command.help) {
      text += "  " + usage + std::string(std::max(kUsageColumn, usage.size() + 3) - usage.size(), ' ') + what + "\n";
    }
  }
  return text;
}

std::string TerminalConsole::execute(const std::string& rawLine) {
  const std::string line = trim(rawLine);
  if (line.empty() || line[0] == '#') return "";
  const auto space = line.find(' ');
  const std::string name = line.substr(0, space);
  ConsoleArguments arguments(space == std::string::npos ? std::string_view()
                                                        : std::string_view(line).substr(space + 1));
  for (const auto& command : commands()) {
    if (std::find(command.names.begin(), command.names.end(), name) != command.names.end()) {
      return command.run(*this, name, arguments);
    }
  }
  return "unknown command: " + name + " (help lists them)\n";
}

std::string TerminalConsole::tabCommand(const std::string&, ConsoleArguments& arguments) {
  auto app = AppDelegate::sharedDelegate();
  if (!app || !app->mainvc() || !app->mainvc()->tabBar()) return "no tab bar\n";
  const std::string& wanted = arguments.text();
  auto tabBar = app->mainvc()->tabBar();
  long index = -1;
  for (auto& item : tabBar->items()) {
    if (item->title() == wanted) index = item->tag();
  }
  if (index < 0) index = ConsoleArguments::integerOf(wanted).value_or(-1);
  const auto& items = tabBar->items();
  if (index < 0 || index >= static_cast<long>(items.size())) return "no such tab: " + wanted + "\n";
  tabBar->userSelectItem(items[static_cast<std::size_t>(index)]);
  return "";
}

std::string TerminalConsole::scrollCommand(const std::string&, ConsoleArguments& arguments) {
  const char* usage = "scroll up|down|left|right [POINTS] [at X Y]\n";
  const std::string direction = arguments.word().value_or("");
  double points = 300;
  const CGRect screen = UIScreen::mainScreen()->bounds();
  CGPoint at = CGPointMake(CGRectGetMidX(screen), CGRectGetMidY(screen));
  auto word = arguments.word();
  if (word && *word != "at") {
    const auto given = ConsoleArguments::numberOf(*word);
    if (!given || *given <= 0) return usage;
    points = *given;
    word = arguments.word();
  }
  if (word) {
    const auto x = arguments.number(), y = arguments.number();
    if (*word != "at" || !x || !y || !arguments.atEnd()) return usage;
    at = CGPointMake(*x, *y);
  }
  CGPoint delta{0, 0};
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
  return refusedText(driver_.swipeAtScreenPoint(at, delta));
}

std::string TerminalConsole::pickCommand(const std::string&, ConsoleArguments& arguments) {
  const std::string what = arguments.word().value_or("");
  const std::string file = arguments.rest();
  auto picker = consoleShownImagePicker();
  const auto place = ConsoleArguments::integerOf(what);
  const bool byPlace = place && file.empty();
  if (what != "photo" && what != "movie" && what != "cancel" && !byPlace) {
    return "pick N | pick photo FILE | pick movie FILE | pick cancel\n";
  }
  if (!picker || !picker->isShowing()) return "no photo picker shows\n";
  if (byPlace) {
    const long count = static_cast<long>(picker->libraryItems().size());
    if (*place < 1 || *place > count) {
      return "the picker shows " + std::to_string(count) + " pictures: pick 1 to " + std::to_string(count) + "\n";
    }
    if (!picker->pickItemAtIndex(*place - 1)) return "refused: the picture could not be read\n";
    awaitPickerClosing(picker);
    return "";
  }
  if (what == "cancel") return picker->cancel() ? "" : "refused\n";
  if (file.empty()) return "pick " + what + " FILE\n";
  if (what == "photo") {
    auto image = UIImage::imageWithContentsOfFile(file);
    if (!image) return "not a picture: " + file + "\n";
    if (!picker->pickImage(image)) return "refused: the picker takes no photos\n";
    awaitPickerClosing(picker);
    return "";
  }
  if (!std::filesystem::is_regular_file(file)) return "no such file: " + file + "\n";
  if (!picker->pickMovie(NSURL::fileURLWithPath(consoleAbsolutePath(file)))) {
    return "refused: the picker takes no videos\n";
  }
  awaitPickerClosing(picker);
  return "";
}

void TerminalConsole::awaitPickerClosing(const std::shared_ptr<UIImagePickerController>& picker) {
  // The screen shows once the picker has closed: a picked video is made
  // ready on the export queue (a spinner shows meanwhile) before the picker
  // goes; one that could not be used leaves it open, the work done.
  Until closed;
  std::weak_ptr<UIImagePickerController> weak = picker;
  closed.condition = [this, weak] {
    auto shown = weak.lock();
    if (!shown || !shown->isShowing()) return true;
    if (AVAssetExportSession::exportQueue().pendingCount() > 0) return false;
    for (auto& hud : ProgressHUD::visibleHUDs()) {
      if (hud->mode() == ProgressHUDModeIndeterminate) return false;
    }
    return driver_.isSettled();
  };
  closed.failure = "the picker did not close";
  until_ = std::move(closed);
}

std::string TerminalConsole::pageCommand(const std::string&, ConsoleArguments& arguments) {
  auto page = frontWebView();
  if (!page) return "no web page shows\n";
  const std::string what = arguments.word().value_or("");
  if (page->showsRealPages()) {
    if (what == "click") {
      const auto x = arguments.number(), y = arguments.number();
      if (!x || !y) return "page click X Y\n";
      return refusedText(driver_.tapWebPage(page, CGPointMake(*x, *y)));
    }
    if (what == "link") {
      const std::string text = arguments.rest();
      if (text.empty()) return "page link TEXT\n";
      const auto result = driver_.tapWebPageLink(page, text);
      return result ? "clicked\n" : "refused: " + result.reason + "\n";
    }
    if (what == "finish" || what == "fail") return "the page loads by itself\n";
    return "page click X Y|link TEXT\n";
  }
  if (what == "finish") return page->isLoading() ? (page->finishLoad(), "") : "the page is not loading\n";
  if (what == "fail") {
    if (!page->isLoading()) return "the page is not loading\n";
    page->failLoad(
        NSError::withDescription("NSURLErrorDomain", -1009, "The Internet connection appears to be offline."));
    return "";
  }
  if (what == "link") {
    const std::string address = arguments.word().value_or("");
    auto url = NSURL::URLWithString(address);
    if (!url) return "not a URL: " + address + "\n";
    return page->clickLink(url) ? "followed\n" : "the page did not follow the link\n";
  }
  return "page finish|fail|link URL\n";
}

std::string TerminalConsole::stackText() const {
  std::ostringstream text;
  auto named = [&text](const std::shared_ptr<UIViewController>& controller) {
    text << TypeName::ofObject(*controller);
    if (controller->title() && !controller->title()->empty()) text << " \"" << *controller->title() << "\"";
  };
  auto app = AppDelegate::sharedDelegate();
  auto root = app && app->window() ? app->window()->rootViewController() : nullptr;
  auto writeStack = [&](const std::shared_ptr<UIViewController>& controller) {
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
  for (std::size_t i = 0; i < fullscreen.size(); ++i) text << " | full-screen video";
  return text.str();
}

std::string TerminalConsole::screenText(ScreenDetail detail) const {
  std::ostringstream text;
  text << "=== screen ===\n";
  if (const std::string stack = stackText(); !stack.empty()) text << "stack: " << stack << "\n";
  if (auto app = AppDelegate::sharedDelegate(); app && app->mainvc() && app->mainvc()->tabBar()) {
    if (auto item = app->mainvc()->tabBar()->selectedItem())
      text << "tab: " << item->tag() << " " << item->title().value_or("") << "\n";
  }
  auto application = UIApplication::sharedApplication();
  const char* states[] = {"active", "inactive", "background"};
  text << "state: " << states[application->applicationState()] << ", badge "
       << application->applicationIconBadgeNumber() << "\n";
  if (auto centre = MPNowPlayingInfoCenter::defaultCenter(); centre && centre->nowPlayingInfo()) {
    text << "lock screen: " << centre->stringValue(MPMediaItemPropertyTitle).value_or("") << " - "
         << centre->stringValue(MPMediaItemPropertyArtist).value_or("") << "\n";
  }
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
    text << (page->isLoading() ? " (loading)" : "");
    if (page->showsWhileArriving()) text << " (shown as it arrives)";
    if (!page->engineError().empty()) text << " (not shown: " << page->engineError() << ")";
    text << "\n";
  }
  for (auto& slider : driver_.findViewsOfClass<ValuePopupSlider>()) {
    if (slider->isPopUpShowing()) text << "slider popup: " << slider->formattedValue() << "\n";
  }
  if (auto browser = frontPhotoBrowser()) text << browser->description() << "\n";
  if (auto sheet = ShareService::shared()->visibleSheet()) text << sheet->description() << "\n";
  text << "=== end ===\n";
  return text.str();
}

std::string TerminalConsole::back() {
  // A full-screen video: its 完成 button, which shows with its controls.
  for (auto& controls : driver_.findViewsOfClass<DRQMoviePlayerControls>()) {
    auto player = controls->moviePlayer();
    if (!player || !player->isFullscreen()) continue;
    auto done = controls->fullscreenButton();
    if (!done) return "refused: a full-screen video shows without its 完成 button\n";
    if (driver_.checkTappable(done)) return refusedText(driver_.tap(done));
    leaveFullScreen(controls, RunLoop::main().now() + settleLimit_);
    return "";
  }
  // The share sheet: its 取消 row.
  if (auto sheet = ShareService::shared()->visibleSheet()) {
    if (auto view = sheet->view.lock()) {
      for (auto& button : driver_.findViewsOfClass<UIButton>()) {
        if (button->currentTitle() != std::string("取消") || !button->isDescendantOfView(view)) continue;
        return refusedText(driver_.tap(button));
      }
    }
    return "refused: the share sheet shows: share dismiss closes it\n";
  }
  // A popup: a finger on its shade beside the popup, where a tap closes it.
  auto popups = driver_.findViews(
      [](const UIView& view) { return view.tag() == UIViewController_PopupViewController::kPopupViewTag; });
  if (!popups.empty()) {
    auto popup = popups.front();
    auto overlay = popup->superview();
    std::shared_ptr<UIView> shade;
    for (auto& child : overlay ? overlay->subviews() : std::vector<std::shared_ptr<UIView>>{}) {
      if (std::dynamic_pointer_cast<PopupBackgroundView>(child)) shade = child;
    }
    if (shade && driver_.isShowing(shade)) {
      const CGRect card = driver_.visibleFrame(popup);
      const CGRect area = driver_.visibleFrame(shade);
      const CGPoint beside[] = {
          {CGRectGetMidX(card), (CGRectGetMinY(area) + CGRectGetMinY(card)) / 2},
          {CGRectGetMidX(card), (CGRectGetMaxY(card) + CGRectGetMaxY(area)) / 2},
          {(CGRectGetMinX(area) + CGRectGetMinX(card)) / 2, CGRectGetMidY(card)},
          {(CGRectGetMaxX(card) + CGRectGetMaxX(area)) / 2, CGRectGetMidY(card)},
      };
      auto window = shade->window();
      for (const CGPoint& point : beside) {
        if (!window || CGRectContainsPoint(card, point) || !CGRectContainsPoint(area, point)) continue;
        const CGPoint inWindow{point.x, point.y};
        if (window->hitTest_withEvent(inWindow, nullptr) != shade) continue;
        const CGPoint onScreen{point.x + window->frame().origin.x, point.y + window->frame().origin.y};
        return refusedText(driver_.tapAtScreenPoint(onScreen));
      }
    }
    return "refused: a popup shows and nothing of its shade can be touched: its close button closes it\n";
  }
  // The photo browser: its 完成 when it was presented, else the back button;
  // with its bars hidden (a tap on the picture hides them) it closes as 完成 closes it.
  if (auto browser = frontPhotoBrowser()) {
    auto nav = browser->navigationController();
    auto bar = nav && browser->navigationItem()->rightBarButtonItem() ? nav->navigationBar() : nullptr;
    for (auto& button : bar ? driver_.findViewsOfClass<UIButton>() : std::vector<std::shared_ptr<UIButton>>{}) {
      if (button->currentTitle() != std::string("完成") || !button->isDescendantOfView(bar)) continue;
      if (driver_.checkTappable(button)) return refusedText(driver_.tap(button));
    }
    if (driver_.goBack()) return "";
    browser->done();
    return "";
  }
  const auto result = driver_.goBack();
  if (result) return "";
  // A screen whose way back is its 取消: the frontmost bar's left button.
  for (auto& bar : driver_.findViewsOfClass<UINavigationBar>()) {
    for (auto& item : bar->leftItemViews()) {
      auto button = std::dynamic_pointer_cast<UIButton>(item);
      if (button && button->currentTitle() == std::string("取消") && driver_.isShowing(button)) {
        return refusedText(driver_.tap(button));
      }
    }
  }
  // A screen shown over the others (a modal screen) without a back button.
  auto app = AppDelegate::sharedDelegate();
  std::shared_ptr<UIViewController> modal = app && app->window() ? app->window()->rootViewController() : nullptr;
  while (modal && modal->presentedViewController()) modal = modal->presentedViewController();
  if (modal && modal->presentingViewController()) {
    // A bare form's own 取消, brought above the keyboard when it is under it.
    for (auto& button : driver_.findViewsOfClass<UIButton>()) {
      if (button->currentTitle() != std::string("取消") || !button->isDescendantOfView(modal->view())) continue;
      if (!driver_.checkTappable(button)) driver_.scrollToShow(button);
      if (driver_.checkTappable(button)) return refusedText(driver_.tap(button));
    }
    std::string buttons;
    for (auto& button : driver_.findViewsOfClass<UIButton>()) {
      const auto title = button->currentTitle();
      if (!title || title->empty() || !button->isDescendantOfView(modal->view()) || !driver_.checkTappable(button)) {
        continue;
      }
      buttons += (buttons.empty() ? "" : ", ") + *title;
    }
    auto shown = modal;
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(modal); nav && nav->topViewController()) {
      shown = nav->topViewController();
    }
    return "refused: " + TypeName::ofObject(*shown) + " shows over the screen without a back button" +
           (buttons.empty() ? std::string() : ": tap one of its buttons (" + buttons + ")") + "\n";
  }
  return refusedText(result);
}

std::shared_ptr<UIWebView> TerminalConsole::frontWebView() const {
  auto pages = driver_.findViewsOfClass<UIWebView>();
  return pages.empty() ? nullptr : pages.front();
}

std::shared_ptr<PhotoBrowser> TerminalConsole::frontPhotoBrowser() const {
  auto windows = driver_.visibleWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto controller = (*it)->rootViewController();
    while (controller && controller->presentedViewController()) controller = controller->presentedViewController();
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller)) controller = nav->topViewController();
    if (auto browser = std::dynamic_pointer_cast<PhotoBrowser>(controller)) return browser;
    if (controller) return nullptr;
  }
  return nullptr;
}

void TerminalConsole::playWebStreamsByThemselves() {
  auto media = ScriptedMediaBackend::shared();
  if (!media) return;
  media->addRule([](const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; },
                 [](const std::shared_ptr<ScriptedMediaStream>& stream) {
                   stream->answerAfter(0.5, MediaEvent::of(MediaEventKind::Playable));
                   stream->answerAfter(0.5, MediaEvent::of(MediaEventKind::Playthrough));
                 });
}

std::string TerminalConsole::mediaCommand(const std::string& argument) {
  auto media = ScriptedMediaBackend::shared();
  if (!media) {
    auto engine = std::dynamic_pointer_cast<GStreamerMediaBackend>(MediaBackend::shared());
    if (!engine) return "the media engine is not the scripted one\n";
    if (!argument.empty()) return "the media engine plays by itself: it takes no answers\n";
    auto streams = engine->openStreams();
    if (streams.empty()) return "no media stream is open\n";
    std::ostringstream text;
    int number = 1;
    for (const auto& stream : streams) {
      char position[32];
      std::snprintf(position, sizeof position, "%.1f", stream.position);
      text << number++ << ". " << stream.url << " (" << (stream.playing ? "playing" : "not playing") << ", at "
           << position << " s)\n";
    }
    return text.str();
  }
  auto open = media->openStreams();
  if (argument.empty()) {
    if (open.empty()) return "no media stream is open\n";
    std::ostringstream text;
    int number = 1;
    for (const auto& stream : open) {
      char position[32];
      std::snprintf(position, sizeof position, "%.1f", stream->position());
      text << number++ << ". " << stream->url() << " (" << (stream->isPlaying() ? "playing" : "not playing") << ", at "
           << position << " s):";
      for (const auto& call : stream->calls()) text << " " << call << ";";
      text << "\n";
    }
    return text.str();
  }
  if (open.empty()) return "no media stream is open\n";
  auto stream = open.back();
  ConsoleArguments words(argument);
  const std::string answer = words.word().value_or("");
  if (answer == "ready")
    stream->playable();
  else if (answer == "playthrough")
    stream->playthrough();
  else if (answer == "stall")
    stream->stall();
  else if (answer == "fail")
    stream->fail("the stream failed");
  else if (answer == "end")
    stream->end();
  else if (answer == "duration") {
    const auto seconds = words.number();
    if (!seconds) return "media duration SECONDS\n";
    stream->setDuration(*seconds);
  } else {
    return "media [ready|playthrough|stall|fail|end|duration N]\n";
  }
  return "";
}

std::string TerminalConsole::netCommand(const std::string& argument) {
  const std::string network = trim(argument);
  if (network == "wifi")
    Reachability::setNetworkStatus(ReachableViaWiFi);
  else if (network == "cellular")
    Reachability::setNetworkStatus(ReachableViaWWAN);
  else if (network == "none")
    Reachability::setNetworkStatus(NotReachable);
  else
    return "net wifi|cellular|none\n";
  return "";
}

void TerminalConsole::start() {
  reader_ = std::thread([this] { readLoop(); });
}

std::optional<TerminalConsole::Until> TerminalConsole::parseUntil(const std::string& argument) {
  Until until;
  std::string rest = trim(argument);
  auto takeWord = [&rest](const char* word) {
    const std::string prefix = std::string(word) + " ";
    if (rest.rfind(prefix, 0) != 0) return false;
    rest = trim(rest.substr(prefix.size()));
    return true;
  };
  // "until TEXT then COMMAND": the command runs as soon as the condition holds.
  if (const auto then = rest.find(" then "); then != std::string::npos) {
    until.then = trim(rest.substr(then + 6));
    rest = trim(rest.substr(0, then));
    if (until.then.empty()) return std::nullopt;
  }
  until.media = takeWord("media");
  until.advances = until.media && rest == "advances";
  if (until.advances) return until;
  until.negated = takeWord("not");
  if (rest.empty()) return std::nullopt;
  until.text = rest;
  return until;
}

std::optional<double> TerminalConsole::newestStreamPosition() const {
  if (auto media = ScriptedMediaBackend::shared()) {
    auto open = media->openStreams();
    if (open.empty()) return std::nullopt;
    return open.back()->position();
  }
  if (auto engine = std::dynamic_pointer_cast<GStreamerMediaBackend>(MediaBackend::shared())) {
    auto streams = engine->openStreams();
    if (streams.empty()) return std::nullopt;
    return streams.back().position;
  }
  return std::nullopt;
}

bool TerminalConsole::holds(const Until& until) {
  if (until.condition) return until.condition();
  if (until.advances) {
    const auto position = newestStreamPosition();
    return position && *position >= until.from + kAdvance;
  }
  const std::string shown = until.media ? mediaCommand("") : screenText(ScreenDetail::Visible);
  return (shown.find(until.text) != std::string::npos) != until.negated;
}

std::string TerminalConsole::echoOf(const std::string& line) const {
  const std::string command = trim(line);
  // What is typed into a secure field shows as its count of characters.
  const auto space = command.find(' ');
  if (command.substr(0, space) != "type" || space == std::string::npos) return command;
  auto field = std::dynamic_pointer_cast<UITextField>(driver_.focusedTextInput());
  if (!field || !field->isSecureTextEntry()) return command;
  return "type " + std::string(UTF8::count(trim(command.substr(space + 1))), '*');
}

void TerminalConsole::runOnMain(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    if (done_) return;
  }
  auto finished = std::make_shared<bool>(false);
  RunLoop::main().post([this, line, finished] {
    out_ << "> " << echoOf(line) << "\n";
    // "wait N" lets the application run N seconds; "until ..." waits for what
    // it names; every other command shows the screen once the application has
    // settled (or after settleLimit_).
    waitSeconds_ = 0;
    until_.reset();
    // What the program answers and shows never carries a credential.
    const std::string said = Log::withoutCredentials(execute(line));
    out_ << said << std::flush;
    auto show = [this, finished] {
      if (!quit_) {
        std::string screen = screenText(nextDetail_);
        if (stillBusy_) {
          screen.insert(screen.find('\n') + 1,
                        "busy: still at work after " + NumberText::general(settleLimit_) + " s, shown as it is\n");
        }
        out_ << Log::withoutCredentials(screen) << std::flush;
      }
      stillBusy_ = false;
      nextDetail_ = ScreenDetail::Visible;
      {
        std::lock_guard lock(mutex_);
        *finished = true;
      }
      shown_.notify_all();
      if (quit_) RunLoop::main().stop();
    };
    if (quit_) {
      show();
    } else if (waitSeconds_ > 0) {
      RunLoop::main().dispatchAfter(waitSeconds_, show);
    } else if (until_) {
      Until condition = *until_;
      if (condition.advances) condition.from = newestStreamPosition().value_or(0);
      showWhen(condition, RunLoop::main().now() + kUntilLimit, show);
    } else {
      const std::string command = trim(line);
      settlingCommand_ = command.substr(0, command.find(' '));
      showWhenSettled(RunLoop::main().now() + settleLimit_, false, show);
    }
  });
  std::unique_lock lock(mutex_);
  shown_.wait(lock, [&] { return *finished || done_; });
}

void TerminalConsole::leaveFullScreen(const std::weak_ptr<DRQMoviePlayerControls>& video, double deadline) {
  auto controls = video.lock();
  auto player = controls ? controls->moviePlayer() : nullptr;
  auto done = controls ? controls->fullscreenButton() : nullptr;
  if (!player || !player->isFullscreen() || !done) return;
  // Hidden controls come back with a tap on the video, as for a person. While they fade out a
  // tap would hide them again: the video is tapped once they have gone.
  if (!driver_.checkTappable(done) && !controls->isShowing()) driver_.tap(controls);
  if (driver_.checkTappable(done)) {
    driver_.tap(done);
    return;
  }
  if (RunLoop::main().now() >= deadline) return;
  RunLoop::main().dispatchAfter(kUntilPoll, [this, video, deadline] { leaveFullScreen(video, deadline); });
}

void TerminalConsole::showWhen(const Until& until, double deadline, std::function<void()> show) {
  if (holds(until) && !until.then.empty()) {
    // Acted on in the very turn it shows; the screen then shows once settled.
    // What the command brings may not last either (a tap on a video brings its
    // controls back for a few seconds): the screen shows when the command's
    // animations have ended, as for "until" itself, unless the command waits
    // for something of its own.
    until_.reset();
    out_ << Log::withoutCredentials(execute(until.then)) << std::flush;
    showWhenSettled(RunLoop::main().now() + settleLimit_, false, std::move(show), !until_);
    return;
  }
  if (holds(until)) {
    // What "until" names may not last (a clip's controls hide by themselves a few seconds after
    // they show), while work behind what is in front (a banner's next picture loading) can keep
    // the application from settling for longer on a busy machine: once it shows, the screen is
    // shown when its animations have ended, not when every transfer has. A command's own wait (a
    // picker closing) still ends with the settle.
    showWhenSettled(RunLoop::main().now() + settleLimit_, false, std::move(show), !until.condition);
    return;
  }
  if (RunLoop::main().now() >= deadline) {
    if (until.condition) {
      out_ << "refused: " << until.failure << " after " << kUntilLimit << " s\n";
    } else if (until.advances) {
      out_ << "refused: no stream played on after " << kUntilLimit << " s\n";
    } else {
      out_ << "refused: " << (until.media ? "media " : "") << (until.negated ? "still shows " : "does not show ")
           << until.text << " after " << kUntilLimit << " s\n";
    }
    show();
    return;
  }
  RunLoop::main().dispatchAfter(kUntilPoll, [this, until, deadline, show = std::move(show)]() mutable {
    showWhen(until, deadline, std::move(show));
  });
}

void TerminalConsole::showWhenSettled(double deadline, bool settledBefore, std::function<void()> show,
                                      bool restOnly) {
  // Settled twice in a row, a poll apart: a reply handed over between the
  // HTTP worker (a large one) and the main loop is not missed.
  const bool settled = restOnly ? driver_.isAtRest() : driver_.isSettled() && !videoLoading();
  if (settled && settledBefore) {
    show();
    return;
  }
  if (RunLoop::main().now() >= deadline) {
    // Something still moves on: the screen says so, and why the answer took long; said
    // where the log goes too, as an answer that took the whole limit has a cause worth finding.
    NSLog(consoleUnsettledLine(settleLimit_, settlingCommand_));
    stillBusy_ = true;
    show();
    return;
  }
  RunLoop::main().dispatchAfter(kSettlePoll, [this, deadline, settled, restOnly, show = std::move(show)]() mutable {
    showWhenSettled(deadline, settled, std::move(show), restOnly);
  });
}

bool TerminalConsole::videoLoading() const {
  for (auto& controls : driver_.findViewsOfClass<DRQMoviePlayerControls>()) {
    if (controls->state() == DRQMoviePlayerControlsStateLoading && driver_.isShowing(controls)) return true;
  }
  return false;
}

void TerminalConsole::readLoop() {
  runOnMain("show");
  std::string line;
  while (!quit_ && std::getline(in_, line)) {
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    runOnMain(line);
  }
  if (!quit_ && quitsAtEnd_) runOnMain("quit");
}
