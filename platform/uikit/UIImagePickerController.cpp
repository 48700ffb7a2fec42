#include "uikit/UIImagePickerController.h"

#include <algorithm>

#include "foundation/NSLog.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationItem.h"

namespace {
bool& cameraAvailable() {
  static bool available = true;
  return available;
}
}  // namespace

void UIImagePickerControllerDelegate::imagePickerController_didFinishPickingMediaWithInfo(
    const std::shared_ptr<UIImagePickerController>& picker, const UIImagePickerMediaInfo&) {
  if (picker) picker->dismissViewControllerAnimated_completion(true, nullptr);
}

void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(
    const std::shared_ptr<UIImagePickerController>& picker) {
  if (picker) picker->dismissViewControllerAnimated_completion(true, nullptr);
}

UIImagePickerController::UIImagePickerController() : UINavigationController(std::make_shared<UIViewController>()) {
  if (auto root = topViewController()) root->setTitle(std::string("照片"));
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
  switch (sourceType) {
    case UIImagePickerControllerSourceTypePhotoLibrary:
    case UIImagePickerControllerSourceTypeSavedPhotosAlbum:
      return true;
    case UIImagePickerControllerSourceTypeCamera:
      return cameraAvailable();
  }
  return false;
}

void UIImagePickerController::setCameraAvailableForTesting(bool available) { cameraAvailable() = available; }

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType sourceType) {
  if (!isSourceTypeAvailable(sourceType)) {
    NSLog("UIImagePickerController: source type " + std::to_string(static_cast<int>(sourceType)) +
          " is not available; the source is left as it was");
    return;
  }
  sourceType_ = sourceType;
}

void UIImagePickerController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  auto root = topViewController();
  if (!root) return;
  std::weak_ptr<UIImagePickerController> weak = weakSelf<UIImagePickerController>();
  auto cancelItem = std::make_shared<UIBarButtonItem>(
      std::string("取消"), UIBarButtonItemStylePlain, UITargetAction::makeBlock([weak](const UITargetAction::Sender&) {
        if (auto picker = weak.lock()) picker->cancel();
      }));
  root->navigationItem()->setRightBarButtonItem(cancelItem);
}

void UIImagePickerController::viewWillAppear(bool animated) {
  UINavigationController::viewWillAppear(animated);
  const auto top = topViewController();
  if (auto navigationDelegate = delegate(); navigationDelegate && top) {
    navigationDelegate->navigationController_willShowViewController_animated(
        self<UIImagePickerController>(), top, animated);
  }
}

bool UIImagePickerController::isShowing() const {
  return presentingViewController() != nullptr && !isBeingDismissed();
}

bool UIImagePickerController::pickImage(std::shared_ptr<UIImage> image) {
  if (!image || std::find(mediaTypes_.begin(), mediaTypes_.end(), kUTTypeImage) == mediaTypes_.end()) return false;
  UIImagePickerMediaInfo info;
  info.mediaType = kUTTypeImage;
  info.originalImage = image;
  if (allowsEditing_) info.editedImage = std::move(image);
  return pickWithInfo(std::move(info));
}

bool UIImagePickerController::pickMovie(std::shared_ptr<NSURL> url) {
  if (!url || std::find(mediaTypes_.begin(), mediaTypes_.end(), kUTTypeMovie) == mediaTypes_.end()) return false;
  UIImagePickerMediaInfo info;
  info.mediaType = kUTTypeMovie;
  info.mediaURL = std::move(url);
  return pickWithInfo(std::move(info));
}

bool UIImagePickerController::pickWithInfo(UIImagePickerMediaInfo info) {
  if (!isShowing()) return false;
  const auto keep = self<UIImagePickerController>();
  if (const auto receiver = pickerDelegate_.lock()) {
    receiver->imagePickerController_didFinishPickingMediaWithInfo(keep, info);
  } else {
    dismissViewControllerAnimated_completion(true, nullptr);
  }
  return true;
}

bool UIImagePickerController::cancel() {
  if (!isShowing()) return false;
  const auto keep = self<UIImagePickerController>();
  if (const auto receiver = pickerDelegate_.lock()) {
    receiver->imagePickerControllerDidCancel(keep);
  } else {
    dismissViewControllerAnimated_completion(true, nullptr);
  }
  return true;
}
