// The photo album, the photo and camera pickers, and the permissions a
// person gives them: a pick waits for the picker to close before the screen
// shows.
#include "program/TerminalConsole.h"

#include <filesystem>

#include "foundation/DispatchQueue.h"
#include "foundation/NSURL.h"
#include "graphics/UIImage.h"
#include "kits/ProgressHUD.h"
#include "media/ALAssetsLibrary.h"
#include "media/AVAssetExportSession.h"
#include "media/AVCaptureDevice.h"
#include "media/PhotoAlbum.h"
#include "program/ConsoleArguments.h"
#include "program/InFront.h"
#include "uikit/UIImagePickerController.h"

namespace {

// The photo or camera picker on screen: the frontmost controller presented
// from the application window's root, when it is one.
std::shared_ptr<UIImagePickerController> consoleShownImagePicker() {
  // The cast gives null when nothing is presented or the frontmost controller is not a picker, so
  // callers must check for null as well as for `isShowing`.
  return std::dynamic_pointer_cast<UIImagePickerController>(InFront::presentedController());
}

// A path made absolute against the working folder.
std::string consoleAbsolutePath(const std::string& path) {
  // If `absolute` fails, the path is returned as given rather than failing, so the file URL is
  // still built from a relative path.
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

}  // namespace

// Each entry holds the command words, the usage lines printed for them, and the handler that
// receives the console, the word typed and the remaining arguments.
TerminalConsole::Commands TerminalConsole::albumCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"pick"},
       {{"pick N", "the photo picker on screen picks its N-th picture or video (from 1); shown once it has closed"},
        {"pick photo FILE", "the photo picker on screen picks the picture FILE (PNG, JPEG, GIF)"},
        {"pick movie FILE", "the photo picker on screen picks the video FILE"},
        {"pick cancel", "the photo picker's \"取消\""}},
       &TerminalConsole::pickCommand},
      {{"album"},
       {{"album [deny|allow]", "list the photo album, or the user denies or allows it"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         // The comma expression calls the setter and then returns an empty string, so these
         // answers print nothing.
         if (arguments.text() == "deny") return PhotoAlbum::setAccessDenied(true), "";
         if (arguments.text() == "allow") return PhotoAlbum::setAccessDenied(false), "";
         // Any argument other than `deny` or `allow` prints the usage; only a bare `album` reaches
         // the listing below.
         if (!arguments.empty()) return "album [deny|allow]\n";
         std::string list = "photo album (" + std::string(PhotoAlbum::isAccessDenied() ? "denied" : "allowed") + "):\n";
         for (const auto& path : PhotoAlbum::savedPictures()) list += "  " + path + "\n";
         return list;
       }},
      {{"camera"},
       {{"camera allow|deny|none", "the camera permission, or no camera at all"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         const std::string& answer = arguments.text();
         // `none` only removes the camera and leaves its authorization status as it was.
         if (answer == "none") return AVCaptureDevice::setCameraPresentForTesting(false), "";
         if (answer != "allow" && answer != "deny") return "camera allow|deny|none\n";
         // `allow` and `deny` also put a camera back, so `camera allow` after `camera none` gives
         // a present, authorized camera.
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
  };
}

std::string TerminalConsole::pickCommand(const std::string&, ConsoleArguments& arguments) {
  // The first word picks the kind (a number, photo, movie or cancel), and everything after it is
  // taken as the file.
  const std::string what = arguments.word().value_or("");
  const std::string file = arguments.rest();
  auto picker = consoleShownImagePicker();
  const auto place = ConsoleArguments::integerOf(what);
  // A number counts as a place only when nothing follows it, so `pick 3 x` falls through to the
  // usage text.
  const bool byPlace = place && file.empty();
  if (what != "photo" && what != "movie" && what != "cancel" && !byPlace) {
    return "pick N | pick photo FILE | pick movie FILE | pick cancel\n";
  }
  // This comes after the syntax check, so a malformed command prints its usage even when no picker
  // is open.
  if (!picker || !picker->isShowing()) return "no photo picker shows\n";
  if (byPlace) {
    const long count = static_cast<long>(picker->libraryItems().size());
    // Places count from 1: with 5 items, `pick 5` picks index 4, while `pick 0` or `pick 6` prints
    // "pick 1 to 5".
    if (*place < 1 || *place > count) {
      return "the picker shows " + std::to_string(count) + " pictures: pick 1 to " + std::to_string(count) + "\n";
    }
    // A refused pick sets no wait, so the console does not block on a picker that stays open.
    if (!picker->pickItemAtIndex(*place - 1)) return "refused: the picture could not be read\n";
    awaitPickerClosing(picker);
    return "";
  }
  // Cancelling sets no closing wait, unlike the three kinds of pick.
  if (what == "cancel") return picker->cancel() ? "" : "refused\n";
  if (file.empty()) return "pick " + what + " FILE\n";
  if (what == "photo") {
    auto image = UIImage::imageWithContentsOfFile(file);
    if (!image) return "not a picture: " + file + "\n";
    if (!picker->pickImage(image)) return "refused: the picker takes no photos\n";
    awaitPickerClosing(picker);
    return "";
  }
  // Videos are checked as regular files up front; photos rely on `imageWithContentsOfFile`
  // returning null.
  if (!std::filesystem::is_regular_file(file)) return "no such file: " + file + "\n";
  // The path is made absolute before it becomes a file URL, so a relative FILE resolves against
  // the working folder.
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
  // The condition holds only a weak reference, so the wait does not keep the picker alive; a
  // picker that is gone counts as closed.
  std::weak_ptr<UIImagePickerController> weak = picker;
  closed.condition = [this, weak] {
    auto shown = weak.lock();
    if (!shown || !shown->isShowing()) return true;
    // A video export still queued means the pick is not finished, even if the picker is still up.
    if (AVAssetExportSession::exportQueue().pendingCount() > 0) return false;
    for (auto& hud : ProgressHUD::visibleHUDs()) {
      // An indeterminate HUD is the spinner shown while a video is readied, so the wait continues
      // while one is visible.
      if (hud->mode() == ProgressHUDModeIndeterminate) return false;
    }
    // Only when no export is pending and no spinner shows does the driver's settled state decide
    // the outcome.
    return driver_.isSettled();
  };
  closed.failure = "the picker did not close";
  // Storing the wait in `until_` replaces any wait already pending there.
  until_ = std::move(closed);
}
