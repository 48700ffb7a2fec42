/*
 * Stores a photo list on a view controller and opens a PhotoBrowser over it, either modally inside
 * a new navigation controller or pushed on the controller's own one. Every browser opened from one
 * controller gets the same delegate: an answerer created on first use and kept as an attached
 * value. The answerer holds the controller weakly and reads the list again for each count or photo
 * it is asked for, so a list set after opening is what the browser sees at its next question. The
 * three presenters differ only in their option flags, start index and way of showing.
 */
#include "framework/UIViewController+PhotoBrowser.h"

#include "kits/BrowserPhoto.h"
#include "kits/PhotoBrowser.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIViewController.h"

namespace {

constexpr const char* kPhotoBrowserListKey = "UIViewController+PhotoBrowser.photosForBrowser";
constexpr const char* kPhotoBrowserAnswererKey = "UIViewController+PhotoBrowser.answerer";

// Answers the browser from the list stored on its screen (held weakly: the
// screen holds this answerer).
class PhotoBrowserListAnswerer : public NSObject, public PhotoBrowserDelegate {
 public:
  explicit PhotoBrowserListAnswerer(std::weak_ptr<UIViewController> controller) : controller_(std::move(controller)) {}

  unsigned long numberOfPhotosInPhotoBrowser(const std::shared_ptr<PhotoBrowser>&) override {
    auto controller = controller_.lock();
    // Once the controller has been released, the browser sees an empty list.
    if (!controller) return 0;
    const auto* list = UIViewController_PhotoBrowser::photosForBrowser(*controller);
    return list ? list->size() : 0;
  }

  std::shared_ptr<BrowserPhoto> photoBrowser_photoAtIndex(const std::shared_ptr<PhotoBrowser>&,
                                                          unsigned long index) override {
    auto controller = controller_.lock();
    if (!controller) return nullptr;
    const auto* list = UIViewController_PhotoBrowser::photosForBrowser(*controller);
    // An index at or past the end answers nullptr; with 3 photos, index 3 gives nullptr and index
    // 2 gives the last photo.
    if (!list || index >= list->size()) return nullptr;
    return (*list)[index];
  }

 private:
  std::weak_ptr<UIViewController> controller_;
};

std::shared_ptr<PhotoBrowserListAnswerer> photoBrowserAnswerer(const std::shared_ptr<UIViewController>& controller) {
  // The answerer already attached is reused, so repeated opens never stack up answerers on one
  // controller.
  if (auto* held = controller->associatedValueAs<std::shared_ptr<PhotoBrowserListAnswerer>>(kPhotoBrowserAnswererKey)) {
    return *held;
  }
  auto answerer = std::make_shared<PhotoBrowserListAnswerer>(controller);
  // The controller owns the answerer through the attachment, while the answerer points back only
  // weakly.
  controller->setAssociatedValue(kPhotoBrowserAnswererKey, answerer);
  return answerer;
}

struct PhotoBrowserOptions {
  bool arrows;
  bool actionButton;
  bool swipeToDismiss;
};

std::shared_ptr<PhotoBrowser> makePhotoBrowserFor(const std::shared_ptr<UIViewController>& controller,
                                                  const PhotoBrowserOptions& options, unsigned long index) {
  // Flags that no presenter varies are fixed here: no selection buttons, no grid, controls not
  // forced visible, and photos zoomed to fill.
  auto browser = std::make_shared<PhotoBrowser>(photoBrowserAnswerer(controller));
  browser->displayNavArrows = options.arrows;
  browser->displayActionButton = options.actionButton;
  browser->displaySelectionButtons = false;
  browser->alwaysShowControls = false;
  browser->zoomPhotosToFill = true;
  browser->enableGrid = false;
  browser->startOnGrid = false;
  browser->enableSwipeToDismiss = options.swipeToDismiss;
  browser->setCurrentPhotoIndex(index);
  return browser;
}

void presentPhotoBrowserModally(const std::shared_ptr<UIViewController>& controller,
                                const std::shared_ptr<PhotoBrowser>& browser) {
  auto nav = std::make_shared<UINavigationController>(browser);
  controller->presentViewController_animated_completion(nav, true, {});
}

}  // namespace

namespace UIViewController_PhotoBrowser {

void setPhotosForBrowser(UIViewController& controller, std::optional<PhotoList> photos) {
  controller.setAssociatedValue(kPhotoBrowserListKey, std::move(photos));
}

const PhotoList* photosForBrowser(UIViewController& controller) {
  auto* list = controller.associatedValueAs<std::optional<PhotoList>>(kPhotoBrowserListKey);
  // Null both when the key was never set and when it holds an empty optional, for example after
  // setPhotosForBrowser with std::nullopt.
  return list && *list ? &**list : nullptr;
}

void presentPhotoBrowserAtIndex(const std::shared_ptr<UIViewController>& controller, unsigned long index) {
  if (!controller) return;
  // The options read as {arrows, action button, swipe to dismiss}.
  presentPhotoBrowserModally(controller, makePhotoBrowserFor(controller, {true, true, true}, index));
}

void navigatePhotoBrowserAtIndex(const std::shared_ptr<UIViewController>& controller, unsigned long index) {
  if (!controller) return;
  auto nav = controller->navigationController();
  if (!nav) return;
  // Without a navigation controller nothing is pushed and nothing is shown.
  nav->pushViewController_animated(makePhotoBrowserFor(controller, {false, true, true}, index), true);
}

void presentPhotoBrowserSingle(const std::shared_ptr<UIViewController>& controller) {
  if (!controller) return;
  presentPhotoBrowserModally(controller, makePhotoBrowserFor(controller, {false, false, false}, 0));
}

}  // namespace UIViewController_PhotoBrowser
