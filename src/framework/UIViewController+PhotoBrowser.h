#pragma once

#include <memory>
#include <optional>

#include "kits/BrowserPhoto.h"

class UIViewController;

// Lets any screen show a list of photos in the full-screen photo browser.
// The screen keeps the list on itself (an attached value, replaced by each
// set and released with the screen), then opens the browser with one of the
// three presenters. The browser asks the screen's attached answerer for the
// count and the photos, which reads the list as it stands at each question.
namespace UIViewController_PhotoBrowser {

using PhotoList = BrowserPhotoList;

void setPhotosForBrowser(UIViewController& controller, std::optional<PhotoList> photos);
// The stored list, read in place (the browser asks for each photo: a copy
// an ask would copy the whole list); nullptr until set or when set to none.
const PhotoList* photosForBrowser(UIViewController& controller);

// Presented modally as the root of a new navigation controller, with
// arrows, action button and swipe to dismiss, on the given photo.
void presentPhotoBrowserAtIndex(const std::shared_ptr<UIViewController>& controller, unsigned long index);
// Pushed on the screen's navigation controller (none: nothing shows),
// with action button and swipe to dismiss, on the given photo.
void navigatePhotoBrowserAtIndex(const std::shared_ptr<UIViewController>& controller, unsigned long index);
// Presented modally on the first photo, without arrows, action button or
// swipe to dismiss.
void presentPhotoBrowserSingle(const std::shared_ptr<UIViewController>& controller);

}  // namespace UIViewController_PhotoBrowser
