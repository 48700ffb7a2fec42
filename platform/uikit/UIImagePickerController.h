#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "uikit/UINavigationController.h"

class NSURL;
class UIImage;
class UIImagePickerController;

// Kinds of media (the platform's type identifiers).
inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";

enum UIImagePickerControllerSourceType {
  UIImagePickerControllerSourceTypePhotoLibrary = 0,
  UIImagePickerControllerSourceTypeCamera = 1,
  UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

enum UIImagePickerControllerQualityType {
  UIImagePickerControllerQualityTypeHigh = 0,
  UIImagePickerControllerQualityTypeMedium = 1,
  UIImagePickerControllerQualityTypeLow = 2,
};

enum UIImagePickerControllerCameraCaptureMode {
  UIImagePickerControllerCameraCaptureModePhoto = 0,
  UIImagePickerControllerCameraCaptureModeVideo = 1,
};

// What the user picked.
struct UIImagePickerMediaInfo {
  std::string mediaType;                   // kUTTypeImage or kUTTypeMovie
  std::shared_ptr<UIImage> originalImage;  // the photo as taken; absent for a movie
  std::shared_ptr<UIImage> editedImage;    // with editing on, the photo as the user cropped it
  std::shared_ptr<NSURL> mediaURL;         // the movie file; absent for a photo
};

// Receives the picker's result. Both methods are optional: without them the
// picker just goes away (dismissed, animated).
class UIImagePickerControllerDelegate {
 public:
  virtual ~UIImagePickerControllerDelegate() = default;
  virtual void imagePickerController_didFinishPickingMediaWithInfo(
      const std::shared_ptr<UIImagePickerController>& picker, const UIImagePickerMediaInfo& info);
  virtual void imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>& picker);
};

// The platform's photo and camera picker, shown modally. Its first screen
// (titled "照片", with a "取消" button that cancels) stands for the photo
// library or the camera; the photo or movie is supplied from outside by a test
// or a person (pickImage, pickMovie, pickWithInfo), as if the user chose it.
// When it appears it tells its navigation delegate that it shows that first
// screen (the system uses this to colour the picker's bar). Main thread only.
class UIImagePickerController : public UINavigationController {
 public:
  UIImagePickerController();

  // Whether the phone offers the source: the photo library and the saved
  // photos always, the camera when the phone has one.
  static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);
  // Whether the phone has a camera (default yes); the camera stand-in keeps
  // this in step with its own setting.
  static void setCameraAvailableForTesting(bool available);

  UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
  // Refused (logged) for a source the phone does not offer (the platform raises).
  void setSourceType(UIImagePickerControllerSourceType sourceType);
  // The kinds the user may pick (default photos only).
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  UIImagePickerControllerQualityType videoQuality() const { return videoQuality_; }
  void setVideoQuality(UIImagePickerControllerQualityType quality) { videoQuality_ = quality; }
  UIImagePickerControllerCameraCaptureMode cameraCaptureMode() const { return captureMode_; }
  void setCameraCaptureMode(UIImagePickerControllerCameraCaptureMode mode) { captureMode_ = mode; }

  // One object serves as the picker's delegate and its navigation delegate,
  // as far as it adopts each protocol (both held weakly).
  template <class D>
  void setDelegate(const std::shared_ptr<D>& delegate) {
    if constexpr (std::is_convertible_v<D*, UIImagePickerControllerDelegate*>) {
      pickerDelegate_ = std::static_pointer_cast<UIImagePickerControllerDelegate>(delegate);
    } else {
      pickerDelegate_.reset();
    }
    if constexpr (std::is_convertible_v<D*, UINavigationControllerDelegate*>) {
      UINavigationController::setDelegate(std::static_pointer_cast<UINavigationControllerDelegate>(delegate));
    } else {
      UINavigationController::setDelegate(std::weak_ptr<UINavigationControllerDelegate>());
    }
  }
  void setDelegate(std::nullptr_t) {
    pickerDelegate_.reset();
    UINavigationController::setDelegate(std::weak_ptr<UINavigationControllerDelegate>());
  }
  using UINavigationController::setDelegate;
  std::shared_ptr<UIImagePickerControllerDelegate> imagePickerDelegate() const { return pickerDelegate_.lock(); }

  // --- The user's choice (from a test or a person) ---
  // Whether the picker is on screen and can take a choice (presented, not
  // being dismissed).
  bool isShowing() const;
  // The user picked this photo. Refused (false) when the picker is not
  // showing, photos are not among its media types, or there is no image.
  // The edited image is the same picture when editing is on.
  bool pickImage(std::shared_ptr<UIImage> image);
  // The user picked (or recorded) the movie at this file URL. Refused when the
  // picker is not showing, movies are not among its media types, or there is
  // no URL.
  bool pickMovie(std::shared_ptr<NSURL> url);
  // Hands the delegate exactly this result (even one without a picture).
  // Refused only when the picker is not showing.
  bool pickWithInfo(UIImagePickerMediaInfo info);
  // The user tapped "取消". Refused when the picker is not showing.
  bool cancel();

  // --- What the picker offers ---
  // The folders whose pictures (PNG, JPEG, GIF) and videos (MP4, MOV) stand
  // for the phone's library and camera, in order (default none).
  static void setLibraryFolders(std::vector<std::string> folders);
  // The files of those folders of the kinds the picker takes (its media
  // types), folder by folder, by name: the tiles its first screen shows.
  std::vector<std::string> libraryItems() const;
  // The user tapped the tile at the index (from 0). Refused when the picker
  // is not showing, no tile is there or the file cannot be read.
  bool pickItemAtIndex(long index);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  // Lays the tiles of libraryItems() on the first screen.
  void showLibrary();

  std::weak_ptr<UIImagePickerControllerDelegate> pickerDelegate_;
  UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
  std::vector<std::string> mediaTypes_{kUTTypeImage};
  bool allowsEditing_ = false;
  UIImagePickerControllerQualityType videoQuality_ = UIImagePickerControllerQualityTypeMedium;
  UIImagePickerControllerCameraCaptureMode captureMode_ = UIImagePickerControllerCameraCaptureModePhoto;
};
