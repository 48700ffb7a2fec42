/*
 * Wraps a system image picker for a display screen. It checks permission, configures the picker
 * for one of four source types, and turns the picked photo or video into files in the temporary
 * folder for the delegate. Photos are made upright and saved as a JPEG plus a smaller JPEG
 * thumbnail, and are reported with the file size and the thumbnail's dimensions. Videos go through
 * IMMediaTool's export; storeExportedVideo then renames the export and writes a still, and the
 * main run loop dismisses the picker and reports. The status bar style seen before the picker is
 * saved once and restored on cancel and on each successful pick.
 */
#include "account/IMPhotoPickerController.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "account/IMMediaTool.h"
#include "account/UIImage+IM.h"
#include "foundation/NSLog.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "kits/ProgressHUD.h"
#include "media/ALAssetsLibrary.h"
#include "media/AVAsset.h"
#include "media/AVAssetImageGenerator.h"
#include "media/AVCaptureDevice.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIWindow.h"

namespace {

constexpr double kPickerJPEGQuality = 0.75;

std::string pickerDecimal(double value) {
  char text[64];
  // The value is printed with six decimals: a width of 120 gives "120.000000".
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

int pickerRandomBelow1000() {
  // Each thread has its own generator, seeded once from random_device, so the export queue and the
  // main thread share no state here.
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<int>(generator() % 1000);
}

void pickerRemoveFiles(std::initializer_list<std::string> paths) {
  for (const auto& path : paths) {
    // Empty paths stand for files that were never reserved and are skipped. Deletion errors are
    // ignored.
    if (!path.empty()) std::remove(path.c_str());
  }
}

}  // namespace

std::shared_ptr<IMPhotoPickerController> IMPhotoPickerController::initWithDisplayController(
    const std::shared_ptr<UIViewController>& displayController) {
  auto picker = std::make_shared<IMPhotoPickerController>();
  picker->displayController_ = displayController;
  picker->imagePicker_ = std::make_shared<UIImagePickerController>();
  // The system picker's callbacks come to this object.
  picker->imagePicker_->setDelegate(picker);
  return picker;
}

bool IMPhotoPickerController::authorizedWithSourceType(std::int64_t type) {
  long status = 0;
  // Type 0 checks the photo library's authorization, and types 1 and 2 check the camera's. Any
  // other type needs no check.
  if (type == 0) {
    status = ALAssetsLibrary::authorizationStatus();
  } else if (type == 1 || type == 2) {
    status = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo);
  } else {
    return true;
  }
  // Statuses 1 and 2 count as not authorized. Every other status, including 0, lets the picker
  // open.
  return status != 1 && status != 2;
}

void IMPhotoPickerController::presentWithSourceType_animated(std::int64_t type, bool animated) {
  auto self = std::static_pointer_cast<IMPhotoPickerController>(shared_from_this());
  if (!authorizedWithSourceType(type)) {
    if (auto delegate = delegate_.lock()) delegate->imPhotoPickerControllerNotAuthorized_type(self, type);
    return;
  }
  // Types 1 and 2 use the camera, and types 0 and 3 use the library. Types 1 and 3 pick movies,
  // and types 0 and 2 pick images.
  const bool camera = type == 1 || type == 2;
  // With no camera available the call returns silently, without calling the delegate.
  if (camera && !UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera)) return;
  // A type outside 0 to 3 presents the picker with whatever settings it already had.
  if (type >= 0 && type <= 3) {
    const bool movie = type == 1 || type == 3;
    imagePicker_->setSourceType(camera ? UIImagePickerControllerSourceTypeCamera
                                       : UIImagePickerControllerSourceTypePhotoLibrary);
    imagePicker_->setMediaTypes({movie ? kUTTypeMovie : kUTTypeImage});
    imagePicker_->setAllowsEditing(allowEditing_);
    if (type == 1) imagePicker_->setVideoQuality(UIImagePickerControllerQualityTypeMedium);
    if (type == 2) imagePicker_->setCameraCaptureMode(UIImagePickerControllerCameraCaptureModePhoto);
  }
  if (auto display = displayController_.lock())
    display->presentViewController_animated_completion(imagePicker_, animated, nullptr);
}

void IMPhotoPickerController::navigationController_willShowViewController_animated(
    const std::shared_ptr<UINavigationController>& navigationController, const std::shared_ptr<UIViewController>&,
    bool) {
  // Only navigation inside the system picker changes the bar style.
  if (!std::dynamic_pointer_cast<UIImagePickerController>(navigationController)) return;
  auto application = UIApplication::sharedApplication();
  // The first style seen is kept until restoreStatusBarStyle clears it, so later pushes never
  // record the light style as the original.
  if (!statusBarStyleBefore_) statusBarStyleBefore_ = application->statusBarStyle();
  application->setStatusBarStyle_animated(UIStatusBarStyleLightContent, false);
  navigationController->navigationBar()->setBarStyle(UIBarStyleBlack);
}

void IMPhotoPickerController::restoreStatusBarStyle() {
  if (!statusBarStyleBefore_) return;
  UIApplication::sharedApplication()->setStatusBarStyle_animated(static_cast<UIStatusBarStyle>(*statusBarStyleBefore_),
                                                                 false);
  // The saved style is cleared so that the next picker session records the style again.
  statusBarStyleBefore_.reset();
}

void IMPhotoPickerController::imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>& picker) {
  restoreStatusBarStyle();
  UIImagePickerControllerDelegate::imagePickerControllerDidCancel(picker);
}

void IMPhotoPickerController::imagePickerController_didFinishPickingMediaWithInfo(
    const std::shared_ptr<UIImagePickerController>&, const UIImagePickerMediaInfo& info) {
  if (info.mediaType == kUTTypeImage) {
    // With editing allowed, the edited image is used. Media types other than image and movie are
    // ignored.
    processImage(allowEditing_ ? info.editedImage : info.originalImage);
  } else if (info.mediaType == kUTTypeMovie) {
    processMovie(info.mediaURL);
  }
}

std::optional<std::string> IMPhotoPickerController::reserveTemporaryFile(const std::string& folder,
                                                                         const std::string& prefix,
                                                                         const std::string& extension) {
  // A name is the prefix, then the seconds since the epoch, then a number below 1000, then the
  // extension. Up to 100 names are tried, because two picks in the same second can collide.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = folder + prefix + std::to_string(static_cast<long>(std::time(nullptr))) +
                             std::to_string(pickerRandomBelow1000()) + extension;
    // Creating the file with O_EXCL is what reserves the name: an existing name fails with EEXIST
    // and another name is tried. O_NOFOLLOW refuses a symbolic link at that name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Any other error, such as a missing folder, gives up at once.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

void IMPhotoPickerController::removeLeftoverPickedFiles() {
  // "o_" or "t_", digits (seconds and the random number), ".jpg" or ".mp4".
  auto isPickedFile = [](const std::string& name) {
    // The shortest name that can match is 7 characters, for example "o_1.jpg".
    if (name.size() < 2 + 1 + 4 || (name[0] != 'o' && name[0] != 't') || name[1] != '_') return false;
    const std::string extension = name.substr(name.size() - 4);
    if (extension != ".jpg" && extension != ".mp4") return false;
    for (std::size_t i = 2; i < name.size() - 4; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
  };
  std::error_code ec;
  // The walk stops at the first directory error. A failed removal is ignored and the walk goes on.
  for (std::filesystem::directory_iterator it(NSTemporaryDirectory(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    if (it->is_regular_file(fileError) && isPickedFile(it->path().filename().string())) {
      std::filesystem::remove(it->path(), fileError);
    }
  }
}

void IMPhotoPickerController::processImage(const std::shared_ptr<UIImage>& image) {
  auto self = std::static_pointer_cast<IMPhotoPickerController>(shared_from_this());
  // The photo is made upright and no wider than the screen's pixel width before it is saved.
  auto upright = IMMediaTool::rotateImage(image);
  if (!upright) return;
  const std::string folder = NSTemporaryDirectory();
  const auto photoPath = reserveTemporaryFile(folder, "o_", ".jpg");
  const auto thumbPath = reserveTemporaryFile(folder, "t_", ".jpg");
  // Deletes whichever of the two reserved files exist; every failure after reservation uses this.
  auto fail = [&] { pickerRemoveFiles({photoPath.value_or(""), thumbPath.value_or("")}); };
  if (!photoPath || !thumbPath) return fail();

  const std::string photoData = UIImageJPEGRepresentation(upright, kPickerJPEGQuality);
  if (photoData.empty() || !FileUtil::writeFileAtomically(*photoPath, photoData, 0600)) return fail();
  IMPickerAttributes attribute;
  // The size attribute is the JPEG's byte count.
  attribute["size"] = std::to_string(static_cast<unsigned long>(photoData.size()));

  std::shared_ptr<UIImage> thumbnail = upright;
  const CGSize size = upright->size();
  // The photo is scaled only when it is larger than thumbSize_ in either dimension; a smaller
  // photo serves as its own thumbnail.
  if (size.width > thumbSize_.width || size.height > thumbSize_.height) {
    thumbnail = UIImage_IM::imageScaleToFitSize(upright, thumbSize_);
  }
  const std::string thumbData = thumbnail ? UIImageJPEGRepresentation(thumbnail, kPickerJPEGQuality) : std::string();
  if (thumbData.empty() || !FileUtil::writeFileAtomically(*thumbPath, thumbData, 0600)) return fail();
  attribute["thumbwidth"] = pickerDecimal(thumbnail->size().width);
  attribute["thumbheight"] = pickerDecimal(thumbnail->size().height);

  if (auto delegate = delegate_.lock()) {
    delegate->imPhotoPickerController_selectImage_thumbnailImage_attribute(self, *photoPath, *thumbPath, attribute);
  }
  // The status bar is restored and the picker dismissed only after the delegate has the files. Any
  // failure above leaves the picker open.
  restoreStatusBarStyle();
  if (auto display = displayController_.lock()) display->dismissViewControllerAnimated_completion(true, nullptr);
}

std::optional<IMPickerAttributes> IMPhotoPickerController::storeExportedVideo(const std::shared_ptr<NSURL>& exported,
                                                                              CGSize thumbSize, std::string& videoPath,
                                                                              std::string& stillPath) {
  const std::string folder = NSTemporaryDirectory();
  const auto video = reserveTemporaryFile(folder, "/o_", ".mp4");
  const auto still = reserveTemporaryFile(folder, "/t_", ".jpg");
  // A null URL gives an empty path, which fails just below after the reserved files are removed.
  const std::string exportedPath = exported ? exported->path() : std::string();
  auto fail = [&]() -> std::optional<IMPickerAttributes> {
    pickerRemoveFiles({video.value_or(""), still.value_or(""), exportedPath});
    return std::nullopt;
  };
  if (!video || !still || exportedPath.empty()) return fail();

  auto asset = AVURLAsset::URLAssetWithURL_options(exported, nullptr);
  AVAssetImageGenerator generator(asset);
  generator.setAppliesPreferredTrackTransform(true);
  generator.setMaximumSize(thumbSize);
  // The still is taken at one sixtieth of a second, with the track's rotation applied and no
  // larger than thumbSize.
  auto image = generator.copyCGImageAtTime_actualTime_error(CMTimeMake(1, 60), nullptr, nullptr);
  IMPickerAttributes attribute;
  const CMTime duration = asset->duration();
  // Length is in whole seconds, truncated: a value of 9000 at timescale 600 gives 15. A zero
  // timescale gives 0.
  attribute["length"] = std::to_string(duration.timescale ? duration.value / duration.timescale : 0);
  struct stat info {};
  // The size is read from the exported file on disk, before it is renamed.
  if (::stat(exportedPath.c_str(), &info) != 0) return fail();
  attribute["size"] = std::to_string(static_cast<long long>(info.st_size));
  const std::string stillData = image ? UIImageJPEGRepresentation(image, kPickerJPEGQuality) : std::string();
  image.reset();
  // A video whose still cannot be made is still attached: its preview file
  // stays empty.
  if (!stillData.empty() && !FileUtil::writeFileAtomically(*still, stillData, 0600)) return fail();
  // rename replaces the empty reserved file with the export, so the reserved name now holds the
  // video.
  if (std::rename(exportedPath.c_str(), video->c_str()) != 0) return fail();
  videoPath = *video;
  stillPath = *still;
  return attribute;
}

void IMPhotoPickerController::processMovie(const std::shared_ptr<NSURL>& movieURL) {
  if (!movieURL) {
    NSLog(description() + " movieURL error!");
    return;
  }
  // These references are weak, so the window and this picker may go away while the export runs;
  // the callbacks then skip their work.
  std::weak_ptr<UIWindow> window = imagePicker_->view()->window();
  if (auto shown = window.lock()) ProgressHUD::showHUDAddedTo_animated(shown, false);
  std::weak_ptr<IMPhotoPickerController> weak = std::static_pointer_cast<IMPhotoPickerController>(shared_from_this());
  // thumbSize_ is copied now, because the export handler runs off the main thread and reads no
  // member.
  const CGSize thumbSize = thumbSize_;
  IMMediaTool::encodeVideoOrientation_hander(movieURL, [weak, window, thumbSize](std::shared_ptr<NSURL> exported,
                                                                                 bool success) {
    // The HUD is hidden on the main run loop whatever the outcome.
    RunLoop::main().post([window] {
      if (auto shown = window.lock()) ProgressHUD::hideAllHUDsForView_animated(shown, false);
    });
    // After a failed export the picker stays open and the delegate is not called.
    if (!success) return;
    std::string videoPath, stillPath;
    // The file work runs here on the export queue; only the UI steps are posted to the main run
    // loop.
    auto attribute = storeExportedVideo(exported, thumbSize, videoPath, stillPath);
    if (!attribute) return;
    RunLoop::main().post([weak, videoPath, stillPath, attribute = *attribute] {
      auto self = weak.lock();
      if (!self) return;
      self->restoreStatusBarStyle();
      // The picker is dismissed without animation, and the delegate is told afterwards.
      if (auto display = self->displayController_.lock())
        display->dismissViewControllerAnimated_completion(false, nullptr);
      if (auto delegate = self->delegate_.lock()) {
        delegate->imPhotoPickerController_selectVideo_thumbnailImage_attribute(self, videoPath, stillPath, attribute);
      }
    });
  });
}
