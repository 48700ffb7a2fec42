/*
 * Implements a paging photo viewer in two parts. PhotoBrowserPage is a zooming scroll view that
 * loads one photo's picture through ImageLoader, fits it to the page and centres it. PhotoBrowser
 * is a view controller that asks its delegate for the count and the photos and keeps at most three
 * pages, the current one and its neighbours, inside a horizontally paging scroll view. Scrolling,
 * the toolbar buttons or setCurrentPhotoIndex change currentIndex_, after which tilePages makes or
 * drops pages and updateControls refreshes the title, buttons, caption and bars; pages call back
 * through onPicture_ when their load ends. Taps toggle the controls or the zoom, a vertical drag
 * may close the browser, and the action button saves the current picture to the photo album.
 */
#include "kits/PhotoBrowser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "kits/ProgressHUD.h"
#include "media/PhotoAlbum.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UITapGestureRecognizer.h"

namespace {
// Heights of the bottom toolbar and of the caption strip stacked directly above it.
constexpr double kPhotoBrowserToolbarHeight = 44;
constexpr double kPhotoBrowserCaptionHeight = 44;
// A picture whose shape is this close to the page's fills it when asked to.
constexpr double kPhotoBrowserFillTolerance = 0.17;
}  // namespace

// ---------------------------------------------------------------- page

PhotoBrowserPage::PhotoBrowserPage(const CGRect& frame) : UIScrollView(frame) {
  setBackgroundColor(UIColor::blackColor());
  // Starts with an empty frame; pictureArrived sizes it to the picture.
  imageView_ = std::make_shared<UIImageView>(CGRect{0, 0, 0, 0});
  addSubview(imageView_);
  // Centred vertically in the page's first frame; the flexible margins keep it centred as the page
  // is resized.
  statusLabel_ = std::make_shared<UILabel>(CGRect{0, frame.size.height / 2 - 15, frame.size.width, 30});
  statusLabel_->setTextAlignment(NSTextAlignmentCenter);
  statusLabel_->setTextColor(UIColor::colorWithWhite_alpha(0.8, 1));
  statusLabel_->setFont(UIFont::systemFontOfSize(15));
  statusLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                    UIViewAutoresizingFlexibleBottomMargin);
  addSubview(statusLabel_);
}

std::shared_ptr<UIImage> PhotoBrowserPage::image() const { return imageView_->image(); }

std::shared_ptr<UIView> PhotoBrowserPage::viewForZoomingInScrollView(const std::shared_ptr<UIScrollView>&) {
  // Zooming is offered only once a picture is shown; an empty page returns nullptr so nothing
  // scales.
  return imageView_->image() ? imageView_ : nullptr;
}

void PhotoBrowserPage::scrollViewDidZoom(const std::shared_ptr<UIScrollView>&) {
  // Recentres after every zoom step so a picture smaller than the page stays in the middle.
  centreImage();
  // Zoomed beyond its resting scale the page takes every drag up, down or on a slant and pans the
  // picture (springing back where it fits that way): none goes on to close the browser. Sideways it
  // pans where the picture is wider than the page, else the drag turns the photo.
  setAlwaysBounceVertical(zoomScale() > minimumZoomScale() * 1.01);
}

void PhotoBrowserPage::centreImage() {
  CGRect frame = imageView_->frame();
  const CGSize page = bounds().size;
  // Example: a 300-wide picture on a 375-wide page sits at floor(37.5) = 37; once wider than the
  // page it starts at 0 and scrolls.
  frame.origin.x = frame.size.width < page.width ? std::floor((page.width - frame.size.width) / 2) : 0;
  frame.origin.y = frame.size.height < page.height ? std::floor((page.height - frame.size.height) / 2) : 0;
  imageView_->setFrame(frame);
}

void PhotoBrowserPage::showPhoto(unsigned long index, std::shared_ptr<BrowserPhoto> photo, bool fill) {
  index_ = index;
  photo_ = std::move(photo);
  fill_ = fill;
  failed_ = false;
  // Clears any earlier picture, transform, zoom range and content size, so the page shows only the
  // loading text until the new picture arrives.
  imageView_->setTransform(CGAffineTransformIdentity);
  imageView_->setImage(nullptr);
  imageView_->setFrame({0, 0, 0, 0});
  setMinimumZoomScale(1);
  setMaximumZoomScale(1);
  setContentSize({0, 0});
  statusLabel_->setText(std::string("正在加载..."));
  statusLabel_->setHidden(false);
  // A null photo gives a null URL, which ImageLoader reports as an error, so the page ends in its
  // failure state.
  std::shared_ptr<NSURL> url = photo_ ? photo_->photoURL() : nullptr;
  std::weak_ptr<NSObject> weak = weak_from_this();
  // raw is dereferenced only after the weak reference locks, so the callback does nothing once the
  // page is gone.
  PhotoBrowserPage* raw = this;
  ImageLoader::setImageWithURL_placeholderImage_completed(
      imageView_, url, nullptr,
      [weak, raw](const std::shared_ptr<UIImage>& image, const std::shared_ptr<NSError>&, ImageCacheType,
                  const std::shared_ptr<NSURL>&) {
        auto self = weak.lock();
        if (!self) return;
        raw->pictureArrived(image);
      });
}

void PhotoBrowserPage::pictureArrived(const std::shared_ptr<UIImage>& image) {
  // A failed load keeps the image view empty yet still notifies the browser, so its controls
  // reflect that there is nothing to save.
  if (!image) {
    failed_ = true;
    statusLabel_->setText(std::string("图片加载失败"));
    statusLabel_->setHidden(false);
    if (onPicture_) onPicture_();
    return;
  }
  statusLabel_->setHidden(true);
  const CGSize size = image->size();
  // The transform is reset before the frame is set, so the frame is the picture's natural size at
  // scale 1.
  imageView_->setTransform(CGAffineTransformIdentity);
  imageView_->setImage(image);
  imageView_->setFrame({0, 0, size.width, size.height});
  fitPicture();
  if (onPicture_) onPicture_();
}

void PhotoBrowserPage::fitPicture() {
  auto image = imageView_->image();
  const CGSize page = bounds().size;
  // fittedTo_ is updated before any early return, so layoutSubviews refits only when the bounds
  // change again.
  fittedTo_ = page;
  if (!image) return;
  const CGSize size = image->size();
  if (size.width <= 0 || size.height <= 0 || page.width <= 0 || page.height <= 0) return;
  // fit is the scale that shows the whole picture. Example: a 1000×2000 picture on a 375×667 page
  // gives min(0.375, 0.3335) = 0.3335.
  const double fit = std::min(page.width / size.width, page.height / size.height);
  double rest = fit;
  if (fill_) {
    const double pageAspect = page.width / page.height;
    const double aspect = size.width / size.height;
    // Fill is used only when the aspect ratios differ by at most 17% of the page's; the larger
    // scale then covers the page and crops the overflow. Example: a 3:4 picture (0.75) on a
    // 375×667 page (0.562) differs by about 33%, so it stays fitted.
    if (std::fabs(aspect - pageAspect) / pageAspect <= kPhotoBrowserFillTolerance) {
      rest = std::max(page.width / size.width, page.height / size.height);
    }
  }
  setMinimumZoomScale(rest);
  // The resting scale is the minimum, so the page never zooms out past it, and
  // PhotoBrowserDoubleTapZoom times it bounds zooming in.
  setMaximumZoomScale(rest * PhotoBrowserDoubleTapZoom);
  resetZoom();
}

void PhotoBrowserPage::layoutSubviews() {
  UIScrollView::layoutSubviews();
  // The picture may have come while the page had the size it was made with
  // (the whole screen) before the browser's view took its place under the
  // bar: fitted and centred to that size, it would lie off the middle.
  const CGSize page = bounds().size;
  if (imageView_->image() && (page.width != fittedTo_.width || page.height != fittedTo_.height)) fitPicture();
}

void PhotoBrowserPage::resetZoom() {
  if (!imageView_->image()) return;
  // Goes to the resting scale and the lowest content offset, then centres; tilePages uses this to
  // put a neighbouring page back at rest.
  setZoomScale(minimumZoomScale());
  setContentOffset(minimumContentOffset());
  centreImage();
}

void PhotoBrowserPage::toggleZoom() {
  if (!imageView_->image()) return;
  const double rest = minimumZoomScale();
  // The 1% margin lets rounding at the resting scale still count as resting: a zoomed page goes
  // back to rest, a resting one zooms by PhotoBrowserDoubleTapZoom, animated.
  setZoomScale_animated(zoomScale() > rest * 1.01 ? rest : rest * PhotoBrowserDoubleTapZoom, true);
}

// ---------------------------------------------------------------- browser

PhotoBrowser::PhotoBrowser(std::weak_ptr<PhotoBrowserDelegate> delegate) : delegate_(std::move(delegate)) {}

PhotoBrowser::~PhotoBrowser() {
  // A pending single-tap toggle is cancelled along with the browser.
  if (singleTapTimer_) singleTapTimer_->invalidate();
}

std::shared_ptr<PhotoBrowser> PhotoBrowser::selfPtr() { return uikit_internal::sharedOrAlias(this); }

unsigned long PhotoBrowser::numberOfPhotos() const {
  // Once the view is loaded the count_ taken by reloadData is used; before that the delegate is
  // asked each time, and no delegate means zero photos.
  if (isViewLoaded()) return count_;
  auto d = delegate();
  auto self = uikit_internal::sharedOrAlias(const_cast<PhotoBrowser*>(this));
  return d ? d->numberOfPhotosInPhotoBrowser(self) : 0;
}

void PhotoBrowser::setCurrentPhotoIndex(unsigned long index) {
  const unsigned long count = numberOfPhotos();
  // An index past the end picks the last photo, and no photos gives 0. Before the view loads only
  // the index is stored; layoutPages applies it later.
  currentIndex_ = count == 0 ? 0 : std::min(index, count - 1);
  if (!isViewLoaded()) return;
  const double width = pagingScrollView_->bounds().size.width;
  // Moving the offset by whole page widths selects the page; tilePages and updateControls then
  // follow the new index.
  pagingScrollView_->setContentOffset({width * static_cast<double>(currentIndex_), 0});
  tilePages();
  updateControls();
}

void PhotoBrowser::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = selfPtr();
  auto root = view();
  root->setBackgroundColor(UIColor::blackColor());
  root->setClipsToBounds(true);

  // Fills the root and resizes with it; each page is one scroll-view width wide.
  pagingScrollView_ = std::make_shared<UIScrollView>(root->bounds());
  pagingScrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  pagingScrollView_->setPagingEnabled(true);
  pagingScrollView_->setBackgroundColor(UIColor::blackColor());
  pagingScrollView_->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self));
  root->addSubview(pagingScrollView_);

  const CGSize size = root->bounds().size;
  // Sits just above the toolbar at the bottom; with interaction off, taps on it fall through to
  // the page beneath.
  captionStrip_ =
      std::make_shared<UIView>(CGRect{0, size.height - kPhotoBrowserToolbarHeight - kPhotoBrowserCaptionHeight,
                                      size.width, kPhotoBrowserCaptionHeight});
  captionStrip_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.5));
  captionStrip_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
  captionStrip_->setUserInteractionEnabled(false);
  captionLabel_ = std::make_shared<UILabel>(CGRect{10, 0, size.width - 20, kPhotoBrowserCaptionHeight});
  captionLabel_->setTextColor(UIColor::whiteColor());
  captionLabel_->setFont(UIFont::systemFontOfSize(14));
  captionLabel_->setNumberOfLines(2);
  captionLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  captionStrip_->addSubview(captionLabel_);
  root->addSubview(captionStrip_);

  toolbar_ = std::make_shared<UIView>(
      CGRect{0, size.height - kPhotoBrowserToolbarHeight, size.width, kPhotoBrowserToolbarHeight});
  toolbar_->setBackgroundColor(UIColor::colorWithWhite_alpha(0.1, 0.85));
  toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
  // Gives every toolbar button the same title colours, font, identifier and target action, and
  // adds it to the toolbar.
  auto makeButton = [&](const std::string& title, CGRect frame, void (PhotoBrowser::*action)(), const char* id) {
    auto button = std::make_shared<UIButton>(frame);
    button->setTitle_forState(title, UIControlStateNormal);
    button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::colorWithWhite_alpha(1, 0.3), UIControlStateDisabled);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    button->setAccessibilityIdentifier(id);
    button->addTarget_action_forControlEvents(self, action, UIControlEventTouchUpInside);
    toolbar_->addSubview(button);
    return button;
  };
  previousButton_ = makeButton("‹ 上一张", {10, 0, 80, kPhotoBrowserToolbarHeight}, &PhotoBrowser::previousPhoto,
                               "photo-browser-previous");
  nextButton_ =
      makeButton("下一张 ›", {100, 0, 80, kPhotoBrowserToolbarHeight}, &PhotoBrowser::nextPhoto, "photo-browser-next");
  actionButton_ = makeButton("保存", {size.width - 70, 0, 60, kPhotoBrowserToolbarHeight},
                             &PhotoBrowser::actionButtonPressed, "photo-browser-action");
  // Only the right-hand button follows the right edge on resize.
  actionButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
  root->addSubview(toolbar_);

  // The double tap first: on the second touch of a double tap it wins over the single tap.
  auto doubleTapRecognizer =
      std::make_shared<UITapGestureRecognizer>(UITargetAction::make(self, &PhotoBrowser::doubleTap));
  doubleTapRecognizer->setNumberOfTapsRequired(2);
  root->addGestureRecognizer(doubleTapRecognizer);
  auto singleTapRecognizer =
      std::make_shared<UITapGestureRecognizer>(UITargetAction::make(self, &PhotoBrowser::singleTap));
  root->addGestureRecognizer(singleTapRecognizer);
  // The pan recognizer exists only if swipe-to-dismiss is on when the view loads; pan checks the
  // flag again on each call.
  if (enableSwipeToDismiss) {
    panRecognizer_ = std::make_shared<UIPanGestureRecognizer>(UITargetAction::make(self, &PhotoBrowser::pan));
    root->addGestureRecognizer(panRecognizer_);
  }
  // Takes the count from the delegate and builds the first pages.
  reloadData();
}

void PhotoBrowser::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // The first screen of a navigation controller of its own, presented: "完成" closes it.
  auto nav = navigationController();
  // Only when this is the root of a presented navigation controller and no right item is set yet,
  // so a caller's own button is kept and repeated appearances add none.
  if (nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this &&
      nav->presentingViewController() && !navigationItem()->rightBarButtonItem()) {
    navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        "完成", UIBarButtonItemStyleDone, UITargetAction::make(selfPtr(), &PhotoBrowser::done)));
  }
  updateControls();
}

void PhotoBrowser::viewWillLayoutSubviews() {
  UIViewController::viewWillLayoutSubviews();
  // Pages follow the scroll view's size on every layout pass.
  layoutPages();
}

void PhotoBrowser::reloadData() {
  auto d = delegate();
  count_ = d ? d->numberOfPhotosInPhotoBrowser(selfPtr()) : 0;
  currentIndex_ = count_ == 0 ? 0 : std::min(currentIndex_, count_ - 1);
  if (!isViewLoaded()) return;
  // Every page is dropped with its load cancelled, so layoutPages builds fresh ones from the
  // delegate.
  for (auto& page : pages_) {
    ImageLoader::cancelCurrentImageLoad(page->imageView());
    page->removeFromSuperview();
  }
  pages_.clear();
  layoutPages();
}

void PhotoBrowser::layoutPages() {
  if (!pagingScrollView_) return;
  const CGSize size = pagingScrollView_->bounds().size;
  // One bounds width of content per photo; existing pages are re-framed to their index in case the
  // width changed, and the offset snaps to the current page.
  pagingScrollView_->setContentSize({size.width * static_cast<double>(count_), size.height});
  for (auto& page : pages_) {
    const CGRect frame{size.width * static_cast<double>(page->index()), 0, size.width, size.height};
    if (!(page->frame() == frame)) page->setFrame(frame);
  }
  pagingScrollView_->setContentOffset({size.width * static_cast<double>(currentIndex_), 0});
  tilePages();
  updateControls();
}

void PhotoBrowser::tilePages() {
  if (!pagingScrollView_) return;
  const CGSize size = pagingScrollView_->bounds().size;
  // Live pages run from current - 1 to current + 1, clipped at both ends; index 0 is special-cased
  // because the index is unsigned. Example: with 5 photos, index 0 keeps 0..1 and index 4 keeps
  // 3..4.
  const unsigned long first = currentIndex_ == 0 ? 0 : currentIndex_ - 1;
  const unsigned long last = count_ == 0 ? 0 : std::min(currentIndex_ + 1, count_ - 1);
  // Pages out of reach go; those left return to their resting scale.
  std::vector<std::shared_ptr<PhotoBrowserPage>> kept;
  for (auto& page : pages_) {
    if (count_ > 0 && page->index() >= first && page->index() <= last) {
      // A neighbour left zoomed goes back to rest so it shows whole when paged to again; the
      // current page keeps its zoom.
      if (page->index() != currentIndex_ && page->zoomScale() != page->restingScale()) page->resetZoom();
      kept.push_back(page);
    } else {
      // Pages leaving the window stop their loads so no callback lands on a dropped page.
      ImageLoader::cancelCurrentImageLoad(page->imageView());
      page->removeFromSuperview();
    }
  }
  pages_ = std::move(kept);
  // With no photos every page has gone and none is made.
  if (count_ == 0) return;
  auto d = delegate();
  auto self = selfPtr();
  for (unsigned long i = first; i <= last; ++i) {
    // Existing pages are kept as they are; only missing indices get a new page.
    if (pageAtIndex(i)) continue;
    auto page =
        std::make_shared<PhotoBrowserPage>(CGRect{size.width * static_cast<double>(i), 0, size.width, size.height});
    // Each page is its own scroll delegate, for its zooming view and centring.
    page->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(page));
    std::weak_ptr<NSObject> weakBrowser = weak_from_this();
    PhotoBrowser* raw = this;
    // raw is used only after weakBrowser locks, so a page outliving the browser updates nothing.
    page->onPicture_ = [weakBrowser, raw] {
      if (auto browser = weakBrowser.lock()) raw->updateControls();
    };
    pagingScrollView_->addSubview(page);
    pages_.push_back(page);
    // A missing delegate hands the page a null photo, which ends in the failure text.
    page->showPhoto(i, d ? d->photoBrowser_photoAtIndex(self, i) : nullptr, zoomPhotosToFill);
  }
}

std::shared_ptr<PhotoBrowserPage> PhotoBrowser::pageAtIndex(unsigned long index) const {
  for (auto& page : pages_) {
    if (page->index() == index) return page;
  }
  return nullptr;
}

std::string PhotoBrowser::captionText() const {
  auto page = currentPage();
  // Empty when there is no current page, no photo or no caption.
  if (!page || !page->photo() || !page->photo()->caption) return "";
  return *page->photo()->caption;
}

void PhotoBrowser::updateControls() {
  if (!isViewLoaded()) return;
  // A title appears only with more than one photo. Example: index 2 of 7 shows "3 / 7".
  if (count_ > 1) {
    char title[48];
    std::snprintf(title, sizeof title, "%lu / %lu", currentIndex_ + 1, count_);
    setTitle(std::string(title));
  } else {
    setTitle(std::nullopt);
  }
  previousButton_->setHidden(!displayNavArrows);
  nextButton_->setHidden(!displayNavArrows);
  // The arrows disable at the first and last photo.
  previousButton_->setEnabled(currentIndex_ > 0);
  nextButton_->setEnabled(currentIndex_ + 1 < count_);
  actionButton_->setHidden(!displayActionButton);
  // Save is enabled only when the current page has a picture; onPicture_ runs this again once a
  // load ends.
  actionButton_->setEnabled(currentPage() && currentPage()->image());
  // The toolbar hides with the controls, or when neither the arrows nor the action button are
  // shown.
  toolbar_->setHidden(controlsHidden_ || (!displayNavArrows && !displayActionButton));
  const std::string caption = captionText();
  captionLabel_->setText(caption);
  captionStrip_->setHidden(controlsHidden_ || caption.empty());
  // The bar is touched only while this browser is the navigation controller's top screen, so a
  // screen pushed above it keeps its own bar.
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this) {
    nav->setNavigationBarHidden_animated(controlsHidden_, false);
  }
}

void PhotoBrowser::setControlsHidden(bool hidden) {
  // alwaysShowControls overrides every request to hide.
  controlsHidden_ = alwaysShowControls ? false : hidden;
  updateControls();
}

void PhotoBrowser::scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) {
  if (scrollView != pagingScrollView_ || count_ == 0) return;
  const double width = scrollView->bounds().size.width;
  if (width <= 0) return;
  // The nearest page to the offset. Example: width 375 and offset 560 give round(1.49) = 1; the
  // clamp holds the index in range during overscroll.
  const double position = std::round(scrollView->contentOffset().x / width);
  const auto index = static_cast<unsigned long>(std::clamp(position, 0.0, static_cast<double>(count_ - 1)));
  // Same page: nothing to tile, so the work runs only on page changes.
  if (index == currentIndex_) return;
  currentIndex_ = index;
  tilePages();
  updateControls();
}

void PhotoBrowser::showNextPhotoAnimated(bool) {
  // Does nothing at the last photo; the animated flag is not used.
  if (currentIndex_ + 1 < count_) setCurrentPhotoIndex(currentIndex_ + 1);
}

void PhotoBrowser::showPreviousPhotoAnimated(bool) {
  if (currentIndex_ > 0) setCurrentPhotoIndex(currentIndex_ - 1);
}

void PhotoBrowser::previousPhoto() { showPreviousPhotoAnimated(true); }
void PhotoBrowser::nextPhoto() { showNextPhotoAnimated(true); }

void PhotoBrowser::singleTap() {
  // The second tap of a double tap comes here too: it toggles nothing.
  if (lastDoubleTap_ >= 0 && RunLoop::main().now() - lastDoubleTap_ < PhotoBrowserSingleTapDelay) return;
  if (singleTapTimer_) singleTapTimer_->invalidate();
  std::weak_ptr<NSObject> weak = weak_from_this();
  PhotoBrowser* raw = this;
  // The toggle waits PhotoBrowserSingleTapDelay so a double tap can cancel it; a newer single tap
  // replaces the pending one.
  singleTapTimer_ = RunLoop::main().dispatchAfter(PhotoBrowserSingleTapDelay, [weak, raw] {
    auto self = weak.lock();
    if (!self) return;
    // The timer clears its own handle before toggling, so a later tap finds nothing pending.
    raw->singleTapTimer_.reset();
    raw->setControlsHidden(!raw->controlsHidden_);
  });
}

void PhotoBrowser::doubleTap() {
  // Recording the time lets singleTap ignore the single-tap report of this same touch.
  lastDoubleTap_ = RunLoop::main().now();
  if (singleTapTimer_) {
    singleTapTimer_->invalidate();
    singleTapTimer_.reset();
  }
  // Zoom toggles only on the visible page.
  if (auto page = currentPage()) page->toggleZoom();
}

void PhotoBrowser::pan(const std::shared_ptr<NSObject>& sender) {
  auto recognizer = std::dynamic_pointer_cast<UIPanGestureRecognizer>(sender);
  if (!recognizer || !enableSwipeToDismiss) return;
  const CGPoint t = recognizer->translationInView(view());
  CGRect frame = pagingScrollView_->frame();
  switch (recognizer->state()) {
    case UIGestureRecognizerStateBegan:
    case UIGestureRecognizerStateChanged:
      // While the drag is mostly vertical the paging view follows it down or up; a mostly sideways
      // drag leaves it in place for paging.
      if (std::fabs(t.y) > std::fabs(t.x)) {
        frame.origin.y = t.y;
        pagingScrollView_->setFrame(frame);
      }
      break;
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
      // The paging view always snaps back; closing needs an ended (not cancelled) drag of at least
      // PhotoBrowserDismissDragDistance that is more vertical than horizontal.
      frame.origin.y = 0;
      pagingScrollView_->setFrame(frame);
      if (recognizer->state() == UIGestureRecognizerStateEnded && std::fabs(t.y) >= PhotoBrowserDismissDragDistance &&
          std::fabs(t.y) > std::fabs(t.x)) {
        done();
      }
      break;
    default:
      break;
  }
}

void PhotoBrowser::done() {
  // A strong reference keeps the browser alive until this method returns, whatever the dismissal
  // releases.
  auto keep = selfPtr();
  auto nav = navigationController();
  // Dismisses the presented navigation controller first, else this controller if it was presented,
  // else pops it when it is not the navigation root; otherwise nothing happens.
  if (nav && nav->presentingViewController()) {
    nav->dismissViewControllerAnimated_completion(true, {});
  } else if (presentingViewController()) {
    dismissViewControllerAnimated_completion(true, {});
  } else if (nav && nav->viewControllers().size() > 1) {
    nav->popViewControllerAnimated(true);
  }
}

void PhotoBrowser::actionButtonPressed() {
  // A sheet with a cancel button and a single save choice, with this browser as its delegate.
  auto sheet = std::make_shared<UIActionSheet>(std::nullopt, std::weak_ptr<UIActionSheetDelegate>(selfPtr()),
                                               std::string("取消"), std::nullopt, std::vector<std::string>{"保存图片"});
  sheet->showInView(view());
}

void PhotoBrowser::actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long buttonIndex) {
  if (buttonIndex == sheet->cancelButtonIndex()) return;
  // Matched by title, so only the save choice calls savePicture.
  if (sheet->buttonTitleAtIndex(buttonIndex) == "保存图片") savePicture();
}

void PhotoBrowser::savePicture() {
  auto page = currentPage();
  auto image = page ? page->image() : nullptr;
  // No page or no picture shows the failure message without touching the album.
  if (!image) {
    showMessage("保存失败");
    return;
  }
  std::weak_ptr<NSObject> weak = weak_from_this();
  PhotoBrowser* raw = this;
  // The message appears only if the browser still exists when the album reports back; any error
  // gives the failure text.
  PhotoAlbum::saveImage_completion(image, [weak, raw](const std::string&, const std::shared_ptr<NSError>& error) {
    auto self = weak.lock();
    if (!self) return;
    raw->showMessage(error ? "保存失败" : "已保存");
  });
}

void PhotoBrowser::showMessage(const std::string& text) {
  // Without a loaded view there is nowhere to show it, so nothing appears.
  if (!isViewLoaded()) return;
  auto hud = ProgressHUD::showHUDAddedTo_animated(view(), true);
  hud->setMode(ProgressHUDModeText);
  hud->setLabelText(text);
  // The text-only HUD hides itself after 1.5 seconds.
  hud->hide_afterDelay(true, 1.5);
}

std::string PhotoBrowser::description() const {
  std::string text = "photo browser";
  if (count_ > 0)
    text += " " + std::to_string(currentIndex_ + 1) + " / " + std::to_string(count_);
  else
    text += " (no photos)";
  auto page = currentPage();
  if (page) {
    if (page->image()) {
      // Zoom relative to the resting scale, kept from dividing by zero. Example: zoomScale 0.6 at
      // resting 0.3 reads "2.00x".
      text += " zoom " + NumberText::fixed(page->zoomScale() / std::max(page->restingScale(), 1e-9), 2) + "x";
    } else {
      text += page->failed() ? " (picture failed)" : " (loading)";
    }
    if (auto url = page->photo() ? page->photo()->photoURL() : nullptr) text += " " + url->absoluteString();
  }
  const std::string caption = captionText();
  if (!caption.empty()) text += " \"" + caption + "\"";
  if (controlsHidden_) text += " [controls hidden]";
  return text;
}
