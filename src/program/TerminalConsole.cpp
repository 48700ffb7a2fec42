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

#include <cxxabi.h>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/NumberText.h"
#include "foundation/StringText.h"
#include "foundation/RunLoop.h"
#include "foundation/NSError.h"
#include "graphics/UIImage.h"
#include "kits/PhotoBrowser.h"
#include "kits/ShareService.h"
#include "kits/ValuePopupSlider.h"
#include "media/ALAssetsLibrary.h"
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
#include "program/UnopenedScreens.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIEvent.h"
#include "uikit/UIImagePickerController.h"
#include "uikit/UINavigationController.h"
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
#include "testing/ViewTreeDump.h"
#include "uikit/ViewRenderer.h"

namespace {

using StringText::trim;

std::string className(const NSObject& object) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(object).name();
  std::free(demangled);
  return name;
}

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

bool parseNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

const std::pair<const char*, UIEventSubtype> kRemoteCommands[] = {
    {"play", UIEventSubtypeRemoteControlPlay},       {"pause", UIEventSubtypeRemoteControlPause},
    {"stop", UIEventSubtypeRemoteControlStop},       {"toggle", UIEventSubtypeRemoteControlTogglePlayPause},
    {"next", UIEventSubtypeRemoteControlNextTrack},  {"previous", UIEventSubtypeRemoteControlPreviousTrack},
};

}  // namespace

TerminalConsole::TerminalConsole(std::istream& in, std::ostream& out) : in_(in), out_(out) {
  // A player going full screen says so; the stack line names it while it is.
  for (const char* name : {MPMoviePlayerWillEnterFullscreenNotification, MPMoviePlayerDidEnterFullscreenNotification}) {
    subscriptions_.push_back(NSNotificationCenter::defaultCenter().addObserverForName(name, [this](const NSNotification& note) {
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

std::string TerminalConsole::helpText() {
  return "Commands (one a line):\n"
         "  show [all|frames]         what shows on screen; all: every view of the windows; frames: with (x, y, w, h)\n"
         "  tap TEXT                  tap the frontmost view showing TEXT (a label, button, row...)\n"
         "  tapat X Y                 a finger taps the screen at X Y (points), whatever is there\n"
         "  tapid ID                  tap the view with that accessibility identifier\n"
         "  tapimage NAME             tap the frontmost view showing the image NAME (an icon button)\n"
         "  doubletap                 double-tap the photo browser's picture\n"
         "  drag ID DX DY             drag the view with that accessibility identifier by DX, DY points\n"
         "  swipe TEXT                swipe left across the view showing TEXT (a row shows its 删除 button)\n"
         "  scroll up|down|left|right [POINTS] [at X Y]   a finger moves what scrolls at X Y (default: the screen's centre) by POINTS (300): down shows what is below, right the next page\n"
         "  tab N|TITLE               choose a tab (0 首页, 1 资讯, 2 视频, 3 互动, 4 我的)\n"
         "  back                      close the popup, share sheet or full-screen video in front, else the navigation bar's back button\n"
         "  type TEXT                 type into the field being edited (else the first field shown)\n"
         "  backspace [N]             delete N characters (default 1) of the field being edited\n"
         "  clear                     delete every character of the field being edited\n"
         "  return                    the return key of the field being edited\n"
         "  slide VALUE               drag the frontmost slider to the value\n"
         "  alert N                   answer the alert shown with button N\n"
         "  open [NAME [ARG...]]      push a screen no screen opens yet (without NAME: list them)\n"
         "  page click X Y            a finger taps the frontmost web page at X Y (points in the page)\n"
         "  page link TEXT            the first link of the frontmost web page showing TEXT is clicked\n"
         "  page finish|fail          a recorded page (no web engine) finishes or fails loading\n"
         "  share PLATFORM [CODE]     share on a platform of the open share sheet (code 200 unless given)\n"
         "  share dismiss             close the share sheet without sharing\n"
         "  pick N                    the photo picker on screen picks its N-th picture or video (from 1)\n"
         "  pick photo FILE           the photo picker on screen picks the picture FILE (PNG, JPEG, GIF)\n"
         "  pick movie FILE           the photo picker on screen picks the video FILE\n"
         "  pick cancel               the photo picker's \"取消\"\n"
         "  album [deny|allow]        list the photo album, or the user denies or allows it\n"
         "  camera allow|deny|none    the camera permission, or no camera at all\n"
         "  library allow|deny        the photo library permission\n"
         "  push ID [ALERT TEXT]      deliver a push payload {\"id\":ID,\"aps\":{\"alert\":TEXT}}\n"
         "  push {JSON}               deliver a push payload as written\n"
         "  remote play|pause|next|previous|stop|toggle   a lock-screen or headset command\n"
         "  media                     list the media streams that are open\n"
         "  media ready|playthrough|stall|fail|end|duration N   answer for the newest open stream (scripted engine)\n"
         "  net wifi|cellular|none    the device's network\n"
         "  rotate N                  turn the status bar (1 portrait, 2 upside down, 3 and 4 landscape)\n"
         "  resign | active           the application resigns or becomes active\n"
         "  background | foreground   the application leaves for or comes back from the background\n"
         "  png FILE                  write the screen as a PNG picture\n"
         "  wait SECONDS              let the application run for a while, then show the screen\n"
         "  until [not] TEXT          wait until the screen shows TEXT (not: no longer shows it), 60 s at most\n"
         "  until media [not] TEXT    the same for what `media` lists\n"
         "  until media advances      wait until the newest stream has played on by half a second, 60 s at most\n"
         "  help                      this list\n"
         "  quit                      end the program\n";
}

std::string TerminalConsole::stackText() const {
  std::ostringstream text;
  auto named = [&text](const std::shared_ptr<UIViewController>& controller) {
    text << className(*controller);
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
  for (auto& popup : driver_.findViews([](const UIView& view) {
         return view.tag() == UIViewController_PopupViewController::kPopupViewTag;
       })) {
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
    if (player && player->isFullscreen() && std::find(fullscreen.begin(), fullscreen.end(), player) == fullscreen.end()) {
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
    if (auto item = app->mainvc()->tabBar()->selectedItem()) text << "tab: " << item->tag() << " " << item->title().value_or("") << "\n";
  }
  auto application = UIApplication::sharedApplication();
  const char* states[] = {"active", "inactive", "background"};
  text << "state: " << states[application->applicationState()] << ", badge " << application->applicationIconBadgeNumber()
       << "\n";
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
    text << "web page: " << (request && request->URL() ? Log::withoutCredentials(request->URL()->absoluteString())
                                                       : std::string("about:blank"));
    if (!page->pageTitle().empty()) text << " \"" << page->pageTitle() << "\"";
    text << (page->isLoading() ? " (loading)" : "");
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

std::string TerminalConsole::execute(const std::string& rawLine) {
  const std::string line = trim(rawLine);
  if (line.empty() || line[0] == '#') return "";
  const auto space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string argument = space == std::string::npos ? "" : trim(line.substr(space + 1));
  auto application = UIApplication::sharedApplication();
  auto refused = [](const UITouchResult& result) { return result ? std::string() : "refused: " + result.reason + "\n"; };

  if (command == "help") return helpText();
  if (command == "show") {
    if (argument == "all") nextDetail_ = ScreenDetail::All;
    else if (argument == "frames") nextDetail_ = ScreenDetail::VisibleWithFrames;
    else if (!argument.empty()) return "show [all|frames]\n";
    return "";
  }
  if (command == "wait") return "";
  if (command == "until") return parseUntil(argument) ? "" : "until [media] [not] TEXT\n";
  if (command == "tapat") {
    std::istringstream words(argument);
    double x = 0, y = 0;
    std::string rest;
    if (!(words >> x >> y) || (words >> rest)) return "tapat X Y\n";
    return refused(driver_.tapAtScreenPoint(CGPointMake(x, y)));
  }
  if (command == "clear") {
    auto field = driver_.focusedTextInput();
    if (!field) return "no text field shows\n";
    return refused(driver_.clearText(field));
  }
  if (command == "backspace") {
    long count = 1;
    if (!argument.empty() && (!parseNumber(argument, count) || count < 1)) return "backspace [N]\n";
    auto field = driver_.focusedTextInput();
    if (!field) return "no text field shows\n";
    long deleted = 0;
    const auto result = driver_.deleteBackward(field, count, &deleted);
    if (!result) return refused(result);
    return deleted < count ? "deleted " + std::to_string(deleted) + " (the field is empty or refused more)\n" : "";
  }
  if (command == "quit" || command == "exit") {
    quit_ = true;
    return "";
  }
  if (command == "tap") return refused(driver_.tapText(argument));
  if (command == "tapid") return refused(driver_.tapAccessibilityIdentifier(argument));
  if (command == "drag") {
    std::istringstream words(argument);
    std::string id;
    double dx = 0, dy = 0;
    if (!(words >> id >> dx >> dy)) return "drag ID DX DY\n";
    auto view = driver_.findViewWithAccessibilityIdentifier(id);
    if (!view) return "refused: no view with identifier " + id + " shows\n";
    return refused(driver_.drag(view, CGPointMake(dx, dy)));
  }
  if (command == "tapimage") return refused(driver_.tapImageNamed(argument));
  if (command == "back") return backCommand();
  if (command == "swipe") {
    if (argument.empty()) return "swipe TEXT\n";
    return refused(driver_.swipeText(argument));
  }
  if (command == "tab") {
    auto app = AppDelegate::sharedDelegate();
    if (!app || !app->mainvc() || !app->mainvc()->tabBar()) return "no tab bar\n";
    long index = -1;
    for (auto& item : app->mainvc()->tabBar()->items()) {
      if (item->title() == argument) index = item->tag();
    }
    if (index < 0 && !parseNumber(argument, index)) return "no such tab: " + argument + "\n";
    const auto& items = app->mainvc()->tabBar()->items();
    if (index < 0 || index >= static_cast<long>(items.size())) return "no such tab: " + argument + "\n";
    app->mainvc()->tabBar()->userSelectItem(items[static_cast<std::size_t>(index)]);
    return "";
  }
  if (command == "scroll") {
    const char* usage = "scroll up|down|left|right [POINTS] [at X Y]\n";
    std::istringstream words(argument);
    std::string direction, word;
    double points = 300;
    words >> direction;
    CGPoint at = CGPointMake(CGRectGetMidX(UIScreen::mainScreen()->bounds()), CGRectGetMidY(UIScreen::mainScreen()->bounds()));
    if (words >> word) {
      if (word != "at") {
        std::size_t used = 0;
        points = NumberText::leading(word, &used);
        if (used != word.size() || points <= 0) return usage;
        word.clear();
        words >> word;
      }
      if (!word.empty()) {
        if (word != "at" || !(words >> at.x >> at.y)) return usage;
      }
      if (words >> word) return usage;
    }
    CGPoint delta{0, 0};
    if (direction == "down") delta.y = -points;
    else if (direction == "up") delta.y = points;
    else if (direction == "right") delta.x = -points;
    else if (direction == "left") delta.x = points;
    else return usage;
    return refused(driver_.swipeAtScreenPoint(at, delta));
  }
  if (command == "type") {
    auto field = driver_.focusedTextInput();
    if (!field) return "no text field shows\n";
    return refused(driver_.typeText(field, argument));
  }
  if (command == "return") {
    auto field = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
    if (!field || !driver_.pressReturn(field)) return "no field is being edited\n";
    return "";
  }
  if (command == "alert") {
    long index = 0;
    if (!parseNumber(argument, index)) return "alert N\n";
    if (!driver_.visibleAlert() && !driver_.visibleActionSheet()) return "no alert shows\n";
    const bool answered = driver_.visibleAlert() ? driver_.answerAlert(index) : driver_.answerActionSheet(index);
    return answered ? "" : "no button " + argument + "\n";
  }
  if (command == "push") {
    nlohmann::json payload;
    if (!argument.empty() && argument[0] == '{') {
      auto parsed = JSON::parse(argument);
      if (!parsed) return "not JSON: " + argument + "\n";
      payload = *parsed;
    } else {
      const auto gap = argument.find(' ');
      payload["id"] = argument.substr(0, gap);
      if (gap != std::string::npos) payload["aps"]["alert"] = trim(argument.substr(gap + 1));
    }
    application->deliverRemoteNotification(payload);
    return "";
  }
  if (command == "remote") {
    for (const auto& [name, subtype] : kRemoteCommands) {
      if (argument == name) {
        return application->deliverRemoteControlEvent(subtype) ? "" : "not delivered: remote control is off\n";
      }
    }
    return "remote play|pause|next|previous|stop|toggle\n";
  }
  if (command == "media") return mediaCommand(argument);
  if (command == "net") return netCommand(argument);
  if (command == "rotate") {
    long orientation = 0;
    if (!parseNumber(argument, orientation) || orientation < 1 || orientation > 4) return "rotate 1|2|3|4\n";
    application->setStatusBarOrientation(static_cast<UIInterfaceOrientation>(orientation));
    return "";
  }
  if (command == "resign") return application->resignActive(), "";
  if (command == "active") return application->becomeActive(), "";
  if (command == "background") return application->enterBackground(), "";
  if (command == "foreground") return application->enterForeground(), application->becomeActive(), "";
  if (command == "open") {
    std::istringstream words(argument);
    std::string name;
    words >> name;
    if (name.empty()) return "screens to open:\n" + UnopenedScreens::listText();
    UnopenedScreens::Arguments arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    std::string problem;
    return UnopenedScreens::open(name, arguments, &problem) ? "" : problem + "\n";
  }
  if (command == "pick") {
    const auto gap = argument.find(' ');
    const std::string what = argument.substr(0, gap);
    const std::string file = gap == std::string::npos ? "" : trim(argument.substr(gap + 1));
    auto picker = consoleShownImagePicker();
    long place = 0;
    const bool byPlace = parseNumber(what, place) && file.empty();
    if (what != "photo" && what != "movie" && what != "cancel" && !byPlace)
      return "pick N | pick photo FILE | pick movie FILE | pick cancel\n";
    if (!picker || !picker->isShowing()) return "no photo picker shows\n";
    if (byPlace) {
      const long count = static_cast<long>(picker->libraryItems().size());
      if (place < 1 || place > count) return "the picker shows " + std::to_string(count) + " pictures: pick 1 to " + std::to_string(count) + "\n";
      return picker->pickItemAtIndex(place - 1) ? "" : "refused: the picture could not be read\n";
    }
    if (what == "cancel") return picker->cancel() ? "" : "refused\n";
    if (file.empty()) return "pick " + what + " FILE\n";
    if (what == "photo") {
      auto image = UIImage::imageWithContentsOfFile(file);
      if (!image) return "not a picture: " + file + "\n";
      return picker->pickImage(image) ? "" : "refused: the picker takes no photos\n";
    }
    if (!std::filesystem::is_regular_file(file)) return "no such file: " + file + "\n";
    return picker->pickMovie(NSURL::fileURLWithPath(consoleAbsolutePath(file))) ? ""
                                                                               : "refused: the picker takes no videos\n";
  }
  if (command == "camera") {
    if (argument == "none") return AVCaptureDevice::setCameraPresentForTesting(false), "";
    if (argument != "allow" && argument != "deny") return "camera allow|deny|none\n";
    AVCaptureDevice::setCameraPresentForTesting(true);
    AVCaptureDevice::setAuthorizationStatusForTesting(argument == "allow" ? AVAuthorizationStatusAuthorized
                                                                           : AVAuthorizationStatusDenied);
    return "";
  }
  if (command == "library") {
    if (argument != "allow" && argument != "deny") return "library allow|deny\n";
    ALAssetsLibrary::setAuthorizationStatusForTesting(argument == "allow" ? ALAuthorizationStatusAuthorized
                                                                           : ALAuthorizationStatusDenied);
    return "";
  }
  if (command == "page") {
    auto page = frontWebView();
    if (!page) return "no web page shows\n";
    std::istringstream words(argument);
    std::string what, address;
    words >> what >> address;
    if (page->showsRealPages()) {
      if (what == "click") {
        std::size_t used = 0;
        const double x = NumberText::leading(address, &used);
        const bool xRead = !address.empty() && used == address.size();
        std::string yText;
        words >> yText;
        const double y = NumberText::leading(yText, &used);
        if (!xRead || yText.empty() || used != yText.size()) return "page click X Y\n";
        return refused(driver_.tapWebPage(page, CGPointMake(x, y)));
      }
      if (what == "link") {
        const std::string text = trim(argument.substr(4));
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
      page->failLoad(NSError::withDescription("NSURLErrorDomain", -1009, "The Internet connection appears to be offline."));
      return "";
    }
    if (what == "link") {
      auto url = NSURL::URLWithString(address);
      if (!url) return "not a URL: " + address + "\n";
      return page->clickLink(url) ? "followed\n" : "the page did not follow the link\n";
    }
    return "page finish|fail|link URL\n";
  }
  if (command == "share") {
    auto share = ShareService::shared();
    if (!share->visibleSheet()) return "no share sheet shows\n";
    std::istringstream words(argument);
    std::string platform;
    long code = ShareResponseCodeSuccess;
    words >> platform;
    if (platform.empty()) return "share PLATFORM [CODE] | share dismiss\n";
    if (platform == "dismiss") return share->dismissSheet() ? "" : "no share sheet shows\n";
    std::string codeText;
    if (words >> codeText && !parseNumber(codeText, code)) return "share PLATFORM [CODE]\n";
    return share->completeShare(platform, static_cast<int>(code)) ? "" : "the sheet does not show " + platform + "\n";
  }
  if (command == "slide") {
    std::size_t used = 0;
    const double value = NumberText::leading(argument, &used);
    if (argument.empty() || used != argument.size()) return "slide VALUE\n";
    auto sliders = driver_.findViewsOfClass<UISlider>();
    for (auto& slider : sliders) {
      if (driver_.checkTappable(slider)) {
        slider->userSlideToValue(value);
        return "";
      }
    }
    return "no slider can be moved\n";
  }
  if (command == "doubletap") {
    auto browser = frontPhotoBrowser();
    auto page = browser ? browser->currentPage() : nullptr;
    if (!page) return "no photo browser shows\n";
    return refused(driver_.doubleTap(page));
  }
  if (command == "album") {
    if (argument == "deny") return PhotoAlbum::setAccessDenied(true), "";
    if (argument == "allow") return PhotoAlbum::setAccessDenied(false), "";
    if (argument.empty()) {
      std::string list = "photo album (" + std::string(PhotoAlbum::isAccessDenied() ? "denied" : "allowed") + "):\n";
      for (const auto& path : PhotoAlbum::savedPictures()) list += "  " + path + "\n";
      return list;
    }
    return "album [deny|allow]\n";
  }
  if (command == "png") {
    if (argument.empty()) return "png FILE\n";
    auto windows = driver_.visibleWindows();
    if (windows.empty()) return "no window shows\n";
    ViewRenderer::Options options;
    options.scale = 2.0;
    return ViewRenderer::writeScreenPNG(windows, UIScreen::mainScreen()->bounds(), argument, options)
               ? "written " + argument + "\n"
               : "could not write " + argument + "\n";
  }
  return "unknown command: " + command + " (help lists them)\n";
}

std::string TerminalConsole::backCommand() {
  auto refusedText = [](const UITouchResult& result) { return result ? std::string() : "refused: " + result.reason + "\n"; };
  // A full-screen video: its 完成 button, which shows with its controls.
  for (auto& controls : driver_.findViewsOfClass<DRQMoviePlayerControls>()) {
    auto player = controls->moviePlayer();
    if (!player || !player->isFullscreen()) continue;
    auto done = controls->fullscreenButton();
    // Hidden controls come back with a tap on the video, as for a person.
    if (done && !driver_.checkTappable(done)) driver_.tap(controls);
    if (done && driver_.checkTappable(done)) return refusedText(driver_.tap(done));
    return "refused: a full-screen video shows: a tap on the video (tapat X Y) shows its controls, then tap 完成\n";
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
  auto popups = driver_.findViews([](const UIView& view) {
    return view.tag() == UIViewController_PopupViewController::kPopupViewTag;
  });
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
  const auto result = driver_.goBack();
  if (result) return "";
  // A screen shown over the others (a modal screen) without a back button.
  auto app = AppDelegate::sharedDelegate();
  std::shared_ptr<UIViewController> modal = app && app->window() ? app->window()->rootViewController() : nullptr;
  while (modal && modal->presentedViewController()) modal = modal->presentedViewController();
  if (modal && modal->presentingViewController()) {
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
    return "refused: " + className(*shown) + " shows over the screen without a back button" +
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
  media->addRule(
      [](const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; },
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
      text << number++ << ". " << stream->url() << " (" << (stream->isPlaying() ? "playing" : "not playing")
           << ", at " << position << " s):";
      for (const auto& call : stream->calls()) text << " " << call << ";";
      text << "\n";
    }
    return text.str();
  }
  if (open.empty()) return "no media stream is open\n";
  auto stream = open.back();
  std::istringstream words(argument);
  std::string answer;
  words >> answer;
  if (answer == "ready") stream->playable();
  else if (answer == "playthrough") stream->playthrough();
  else if (answer == "stall") stream->stall();
  else if (answer == "fail") stream->fail("the stream failed");
  else if (answer == "end") stream->end();
  else if (answer == "duration") {
    double seconds = 0;
    if (!(words >> seconds)) return "media duration SECONDS\n";
    stream->setDuration(seconds);
  } else {
    return "media [ready|playthrough|stall|fail|end|duration N]\n";
  }
  return "";
}

std::string TerminalConsole::netCommand(const std::string& argument) {
  const std::string network = trim(argument);
  if (network == "wifi") Reachability::setNetworkStatus(ReachableViaWiFi);
  else if (network == "cellular") Reachability::setNetworkStatus(ReachableViaWWAN);
  else if (network == "none") Reachability::setNetworkStatus(NotReachable);
  else return "net wifi|cellular|none\n";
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
  if (until.advances) {
    const auto position = newestStreamPosition();
    return position && *position >= until.from + kAdvance;
  }
  const std::string shown = until.media ? mediaCommand("") : screenText(ScreenDetail::Visible);
  return (shown.find(until.text) != std::string::npos) != until.negated;
}

void TerminalConsole::runOnMain(const std::string& line) {
  // "wait N" lets the application run N seconds; "until ..." waits for what
  // it names; every other command shows the screen once the application has
  // settled (or after settleLimit_).
  double wait = 0;
  std::optional<Until> until;
  {
    const std::string trimmed = trim(line);
    if (trimmed.rfind("wait", 0) == 0) wait = std::max(0.0, NumberText::leading(trimmed.substr(4)));
    if (trimmed.rfind("until ", 0) == 0) until = parseUntil(trimmed.substr(6));
  }
  {
    std::lock_guard lock(mutex_);
    if (done_) return;
  }
  auto finished = std::make_shared<bool>(false);
  RunLoop::main().post([this, line, wait, until, finished] {
    out_ << "> " << trim(line) << "\n";
    // What the program answers and shows never carries a credential.
    const std::string said = Log::withoutCredentials(execute(line));
    out_ << said << std::flush;
    auto show = [this, finished] {
      if (!quit_) out_ << Log::withoutCredentials(screenText(nextDetail_)) << std::flush;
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
    } else if (wait > 0) {
      RunLoop::main().dispatchAfter(wait, show);
    } else if (until) {
      Until condition = *until;
      if (condition.advances) condition.from = newestStreamPosition().value_or(0);
      showWhen(condition, RunLoop::main().now() + kUntilLimit, show);
    } else {
      showWhenSettled(RunLoop::main().now() + settleLimit_, false, show);
    }
  });
  std::unique_lock lock(mutex_);
  shown_.wait(lock, [&] { return *finished || done_; });
}

void TerminalConsole::showWhen(const Until& until, double deadline, std::function<void()> show) {
  if (holds(until)) {
    showWhenSettled(RunLoop::main().now() + settleLimit_, false, std::move(show));
    return;
  }
  if (RunLoop::main().now() >= deadline) {
    if (until.advances) {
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

void TerminalConsole::showWhenSettled(double deadline, bool settledBefore, std::function<void()> show) {
  // Settled twice in a row, a poll apart: a reply handed over between the
  // HTTP worker (a large one) and the main loop is not missed.
  const bool settled = driver_.isSettled() && !videoLoading();
  if ((settled && settledBefore) || RunLoop::main().now() >= deadline) {
    show();
    return;
  }
  RunLoop::main().dispatchAfter(kSettlePoll, [this, deadline, settled, show = std::move(show)]() mutable {
    showWhenSettled(deadline, settled, std::move(show));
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
