/*
 * Presents a navigation stack whose root screen lists media files from configured folders as a
 * grid of tiles, and reports a pick or a cancel to the picker delegate, or dismisses itself when
 * none is set. The camera flag and folder list are process-wide statics shared by every picker.
 * viewDidLoad adds a cancel button, viewWillAppear rebuilds the grid and tells the navigation
 * delegate, and a tile's touch-up runs pickItemAtIndex, then pickImage or pickMovie, then
 * pickWithInfo. Picks and cancels are refused unless the picker is presented and not being
 * dismissed.
 */
#include "uikit/UIImagePickerController.h"

#include <algorithm>
#include <filesystem>

#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/StringText.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

namespace {
bool& cameraAvailable() {
  static bool available = true;
  return available;
}

std::vector<std::string>& folders() {
  static std::vector<std::string> list;
  return list;
}

// The extension keeps its dot and is lowercased, so "Photo.JPG" matches ".jpg".
std::string lowerExtension(const std::filesystem::path& path) {
  return StringText::lowercase(path.extension().string());
}

bool isPictureFile(const std::filesystem::path& path) {
  const std::string e = lowerExtension(path);
  return e == ".png" || e == ".jpg" || e == ".jpeg" || e == ".gif";
}

bool isMovieFile(const std::filesystem::path& path) {
  const std::string e = lowerExtension(path);
  return e == ".mp4" || e == ".mov";
}

// Tiles of the library screen: four a row, square, with a 4-point gap.
constexpr int kTilesPerRow = 4;
constexpr double kTileGap = 4;
constexpr int kLibraryTag = 0x70C;
}  // namespace

void UIImagePickerControllerDelegate::imagePickerController_didFinishPickingMediaWithInfo(
    const std::shared_ptr<UIImagePickerController>& picker, const UIImagePickerMediaInfo&) {
  // The base behaviour dismisses the picker, so a delegate that does not override this still
  // closes it.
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
      // Only the camera depends on the testing flag; both library sources are always reported
      // available.
      return cameraAvailable();
  }
  return false;
}

void UIImagePickerController::setCameraAvailableForTesting(bool available) { cameraAvailable() = available; }

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType sourceType) {
  // An unavailable source is logged and ignored, so sourceType_ keeps its previous value.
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
  // The button holds the picker weakly, so the root's navigation item does not keep the picker
  // alive.
  auto cancelItem = std::make_shared<UIBarButtonItem>(std::string("取消"), UIBarButtonItemStylePlain,
                                                      UITargetAction::makeBlock([weak](const UITargetAction::Sender&) {
                                                        if (auto picker = weak.lock()) picker->cancel();
                                                      }));
  root->navigationItem()->setRightBarButtonItem(cancelItem);
}

void UIImagePickerController::viewWillAppear(bool animated) {
  UINavigationController::viewWillAppear(animated);
  // The grid is rebuilt on each appearance, so files added to the folders since the last showing
  // are listed.
  showLibrary();
  const auto top = topViewController();
  if (auto navigationDelegate = delegate(); navigationDelegate && top) {
    navigationDelegate->navigationController_willShowViewController_animated(self<UIImagePickerController>(), top,
                                                                             animated);
  }
}

bool UIImagePickerController::isShowing() const { return presentingViewController() != nullptr && !isBeingDismissed(); }

bool UIImagePickerController::pickImage(std::shared_ptr<UIImage> image) {
  // A null image, or mediaTypes_ without the image type, refuses the pick and returns false.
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
  // keep holds the picker alive while the delegate runs, since the default delegate methods
  // dismiss it.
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

// ---------------------------------------------------------------- the library

void UIImagePickerController::setLibraryFolders(std::vector<std::string> list) { folders() = std::move(list); }

// Items are grouped by folder in the configured order and sorted by path within each; only regular
// files whose extension fits an allowed media type are kept.
std::vector<std::string> UIImagePickerController::libraryItems() const {
  const bool photos = std::find(mediaTypes_.begin(), mediaTypes_.end(), kUTTypeImage) != mediaTypes_.end();
  const bool movies = std::find(mediaTypes_.begin(), mediaTypes_.end(), kUTTypeMovie) != mediaTypes_.end();
  std::vector<std::string> items;
  for (const auto& folder : folders()) {
    // With an error_code, a missing or unreadable folder yields no entries instead of throwing.
    std::error_code error;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (!entry.is_regular_file(error)) continue;
      const auto& path = entry.path();
      if ((photos && isPictureFile(path)) || (movies && isMovieFile(path))) found.push_back(path.string());
    }
    std::sort(found.begin(), found.end());
    items.insert(items.end(), found.begin(), found.end());
  }
  return items;
}

bool UIImagePickerController::pickItemAtIndex(long index) {
  // The folders are scanned again here, so the index refers to the listing at the time of the tap.
  const auto items = libraryItems();
  if (!isShowing() || index < 0 || index >= static_cast<long>(items.size())) return false;
  const std::string& path = items[static_cast<std::size_t>(index)];
  // Movies go out as an absolute file URL; anything else is loaded as an image, and a file that
  // fails to load gives a null image and so no pick.
  if (isMovieFile(path)) return pickMovie(NSURL::fileURLWithPath(std::filesystem::absolute(path).string()));
  return pickImage(UIImage::imageWithContentsOfFile(path));
}

void UIImagePickerController::showLibrary() {
  // The first controller of the stack is used, so the grid goes on the library screen even when
  // another screen is on top.
  auto root = viewControllers().empty() ? nullptr : viewControllers().front();
  if (!root) return;
  auto screen = root->view();
  // The previous grid, found by its tag, is removed first so repeated appearances do not stack
  // grids.
  if (auto old = screen->viewWithTag(kLibraryTag)) old->removeFromSuperview();
  auto library = std::make_shared<UIScrollView>(screen->bounds());
  library->setTag(kLibraryTag);
  library->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  library->setBackgroundColor(UIColor::whiteColor());
  screen->addSubview(library);

  const auto items = libraryItems();
  // A screen with no width yet falls back to the main screen's width.
  const double width =
      screen->bounds().size.width > 0 ? screen->bounds().size.width : UIScreen::mainScreen()->bounds().size.width;
  if (items.empty()) {
    auto none = std::make_shared<UILabel>(CGRectMake(0, 80, width, 30));
    none->setText(std::string("没有照片或视频"));
    none->setTextAlignment(NSTextAlignmentCenter);
    none->setTextColor(UIColor::grayColor());
    library->addSubview(none);
    return;
  }
  // With width 320: (320 - 4*5)/4 = 75, so four 75-point tiles and five 4-point gaps fill the row
  // exactly.
  const double side = (width - kTileGap * (kTilesPerRow + 1)) / kTilesPerRow;
  std::weak_ptr<UIImagePickerController> weak = weakSelf<UIImagePickerController>();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Tile i sits in column i % 4 and row i / 4; with side 75, i = 5 gives x = 4 + 1*79 = 83 and y
    // = 83.
    const double x = kTileGap + static_cast<double>(i % kTilesPerRow) * (side + kTileGap);
    const double y = kTileGap + static_cast<double>(i / kTilesPerRow) * (side + kTileGap);
    auto tile = std::make_shared<UIButton>(CGRectMake(x, y, side, side));
    const std::filesystem::path path(items[i]);
    // A person names a tile by its file name (or picks it by its place).
    tile->setAccessibilityIdentifier(path.filename().string());
    if (isMovieFile(path)) {
      tile->setBackgroundColor(UIColor::darkGrayColor());
      tile->setTitle_forState("▶ " + path.stem().string(), UIControlStateNormal);
      tile->titleLabel()->setFont(UIFont::systemFontOfSize(11));
    } else {
      // The photo fills its square, cropped, as the platform's picker shows it.
      tile->setBackgroundColor(UIColor::lightGrayColor());
      tile->setContentMode(UIViewContentModeScaleAspectFill);
      // Fill alignments let the image cover the whole tile; with aspect-fill and clipping the
      // photo is cropped to the square.
      tile->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentFill);
      tile->setContentVerticalAlignment(UIControlContentVerticalAlignmentFill);
      tile->setClipsToBounds(true);
      tile->setImage_forState(UIImage::imageWithContentsOfFile(items[i]), UIControlStateNormal);
    }
    const long index = static_cast<long>(i);
    // The block captures the index rather than the path, so a tap resolves the item again through
    // pickItemAtIndex.
    tile->addTargetAction_forControlEvents(UITargetAction::makeBlock([weak, index](const UITargetAction::Sender&) {
                                             if (auto picker = weak.lock()) picker->pickItemAtIndex(index);
                                           }),
                                           UIControlEventTouchUpInside);
    library->addSubview(tile);
  }
  // Rows round up: 5 items give (5+3)/4 = 2 rows, so with side 75 the content is 4 + 2*79 = 162
  // high.
  const long rows = (static_cast<long>(items.size()) + kTilesPerRow - 1) / kTilesPerRow;
  library->setContentSize({width, kTileGap + rows * (side + kTileGap)});
}
