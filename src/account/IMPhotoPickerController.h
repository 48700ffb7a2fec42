#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"
#include "uikit/UIImagePickerController.h"

class IMPhotoPickerController;
class NSURL;
class UIImage;
class UIViewController;

// Attributes of a picked photo or video: "size", "thumbwidth", "thumbheight"
// for a photo; "size" and "length" for a video.
using IMPickerAttributes = std::map<std::string, std::string>;

// Hears what the picker made. Every method is optional (does nothing here).
class IMPhotoPickerControllerDelegate {
 public:
  virtual ~IMPhotoPickerControllerDelegate() = default;
  // The permission for the source kind is refused.
  virtual void imPhotoPickerControllerNotAuthorized_type(const std::shared_ptr<IMPhotoPickerController>& picker,
                                                         std::int64_t type) {}
  // A photo was picked and stored: the photo file, its thumbnail file.
  virtual void imPhotoPickerController_selectImage_thumbnailImage_attribute(
      const std::shared_ptr<IMPhotoPickerController>& picker, const std::string& imagePath,
      const std::string& thumbnailPath, const IMPickerAttributes& attribute) {}
  // A video was picked, exported and stored: the MPEG-4 file, its still.
  virtual void imPhotoPickerController_selectVideo_thumbnailImage_attribute(
      const std::shared_ptr<IMPhotoPickerController>& picker, const std::string& videoPath,
      const std::string& thumbnailPath, const IMPickerAttributes& attribute) {}
};

// Lets a screen ask the user for one photo or video through the platform's
// image picker, and turns the choice into files in the temporary folder: an
// upright photo no wider than the screen's pixels with a thumbnail, or an
// MPEG-4 video with a still at 1/60 s.
//
// Source kinds: 0 library photo, 1 camera video, 2 camera photo, 3 library
// video. Files are created new (0600) in the 0700 temporary folder, never
// over an existing file; a pick whose files cannot all be made delivers
// nothing, its files are removed and the system picker stays open.
class IMPhotoPickerController : public NSObject,
                                public UIImagePickerControllerDelegate,
                                public UINavigationControllerDelegate {
 public:
  // A picker presented from the screen (held weakly), with its system picker.
  static std::shared_ptr<IMPhotoPickerController> initWithDisplayController(
      const std::shared_ptr<UIViewController>& displayController);

  std::shared_ptr<IMPhotoPickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<IMPhotoPickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool allowEditing() const { return allowEditing_; }
  void setAllowEditing(bool allow) { allowEditing_ = allow; }
  CGSize thumbSize() const { return thumbSize_; }
  void setThumbSize(CGSize size) { thumbSize_ = size; }
  std::int64_t sourcetype() const { return sourcetype_; }
  void setSourcetype(std::int64_t type) { sourcetype_ = type; }
  const std::shared_ptr<UIImagePickerController>& imagePicker() const { return imagePicker_; }

  // Checks the permission, configures the system picker for the kind and
  // presents it; or tells the delegate the kind is not authorized.
  void presentWithSourceType_animated(std::int64_t type, bool animated);
  // Kind 0 the photo library's permission, 1 and 2 the camera's; refused only
  // for restricted (1) and denied (2).
  static bool authorizedWithSourceType(std::int64_t type);

  void imagePickerController_didFinishPickingMediaWithInfo(const std::shared_ptr<UIImagePickerController>& picker,
                                                           const UIImagePickerMediaInfo& info) override;
  void navigationController_willShowViewController_animated(
      const std::shared_ptr<UINavigationController>& navigationController,
      const std::shared_ptr<UIViewController>& viewController, bool animated) override;
  // Cancelling closes the system picker as the platform does by default, and
  // gives the status bar back its style.
  void imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>& picker) override;

  // The photo road, on the main thread.
  void processImage(const std::shared_ptr<UIImage>& image);
  // The video road: exports, then stores on the export queue.
  void processMovie(const std::shared_ptr<NSURL>& movieURL);

  // A new empty file in the temporary folder named prefix + seconds since
  // 1970 + a random number below 1000 + extension, made with O_EXCL (0600),
  // another number on a clash. `folder` is the temporary folder as the name
  // is appended to it. Nothing when the file cannot be made.
  static std::optional<std::string> reserveTemporaryFile(const std::string& folder, const std::string& prefix,
                                                         const std::string& extension);
  // Removes the picked photos, videos and their previews ("o_…" and "t_…"
  // files) that earlier runs left in the temporary folder.
  static void removeLeftoverPickedFiles();

  // The picked video's files, made on the export queue from the exported
  // file (moved to the video path) and its still; nothing (and nothing left
  // behind) when one of them cannot be made. A video whose still cannot be
  // made keeps an empty preview file.
  static std::optional<IMPickerAttributes> storeExportedVideo(const std::shared_ptr<NSURL>& exported, CGSize thumbSize,
                                                              std::string& videoPath, std::string& stillPath);

  IMPhotoPickerController() = default;

 private:
  // The status bar style from before the system picker showed, given back
  // when it closes.
  void restoreStatusBarStyle();

  std::weak_ptr<IMPhotoPickerControllerDelegate> delegate_;
  std::weak_ptr<UIViewController> displayController_;
  std::shared_ptr<UIImagePickerController> imagePicker_;
  bool allowEditing_ = false;
  CGSize thumbSize_{370, 300};
  std::int64_t sourcetype_ = 0;
  std::optional<int> statusBarStyleBefore_;
};
