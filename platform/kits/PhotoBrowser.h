#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kits/BrowserPhoto.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"

class NSTimer;
class PhotoBrowser;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UIPanGestureRecognizer;

// Answers the photo browser's questions about its photos.
class PhotoBrowserDelegate {
 public:
  virtual ~PhotoBrowserDelegate() = default;
  virtual unsigned long numberOfPhotosInPhotoBrowser(const std::shared_ptr<PhotoBrowser>& browser) = 0;
  // The photo at the index, or nullptr.
  virtual std::shared_ptr<BrowserPhoto> photoBrowser_photoAtIndex(const std::shared_ptr<PhotoBrowser>& browser,
                                                                  unsigned long index) = 0;
};

// Double tap zooms a page to this many times its resting scale (and back).
inline constexpr double PhotoBrowserDoubleTapZoom = 2.5;
// Points a vertical drag must cover to dismiss the browser (when allowed).
inline constexpr double PhotoBrowserDismissDragDistance = 100;
// Seconds a single tap waits for a second one before it toggles the controls.
inline constexpr double PhotoBrowserSingleTapDelay = 0.3;

// One page of the browser: a zooming scroll view around the photo's picture.
class PhotoBrowserPage : public UIScrollView, public UIScrollViewDelegate {
 public:
  explicit PhotoBrowserPage(const CGRect& frame);

  unsigned long index() const { return index_; }
  const std::shared_ptr<BrowserPhoto>& photo() const { return photo_; }
  const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
  // The picture shown, or nullptr while it loads (or when it failed).
  std::shared_ptr<UIImage> image() const;
  bool failed() const { return failed_; }
  // The scale the page rests at (the picture fitted, or filling the page).
  double restingScale() const { return minimumZoomScale(); }
  // Back to the resting scale, centred.
  void resetZoom();
  // A double tap: to 2.5 times the resting scale, or back.
  void toggleZoom();

  std::shared_ptr<UIView> viewForZoomingInScrollView(const std::shared_ptr<UIScrollView>& scrollView) override;
  void scrollViewDidZoom(const std::shared_ptr<UIScrollView>& scrollView) override;
  // A page given another size fits its picture to it again.
  void layoutSubviews() override;

 private:
  friend class PhotoBrowser;
  void showPhoto(unsigned long index, std::shared_ptr<BrowserPhoto> photo, bool fill);
  void pictureArrived(const std::shared_ptr<UIImage>& image);
  // The resting scale for the page's size, the picture there and centred.
  void fitPicture();
  void centreImage();

  std::function<void()> onPicture_;  // tells the browser a picture arrived or failed
  unsigned long index_ = 0;
  std::shared_ptr<BrowserPhoto> photo_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UILabel> statusLabel_;
  bool fill_ = false;
  bool failed_ = false;
  CGSize fittedTo_{0, 0};  // the page size the picture was last fitted to
};

// The full-screen photo browser: pages through its delegate's photos one
// screen at a time (title "2 / 3"), loads the pictures of the page and its
// neighbours through the image loader, zooms each page (double tap or pinch;
// a page left returns to its resting scale), shows the photo's caption under
// it, and hides or shows its bars on a single tap. The action button offers
// to save the picture into the photo album. With swipe to dismiss, a
// vertical drag of 100 points closes it while the page rests at its fitted
// scale; zoomed beyond it, every drag pans the picture. As the root of a presented
// navigation controller it shows "完成", which closes it.
//
// The delegate is held weakly and asked again whenever a page is made, so a
// changed answer shows on the pages made afterwards.
class PhotoBrowser : public UIViewController, public UIScrollViewDelegate, public UIActionSheetDelegate {
 public:
  explicit PhotoBrowser(std::weak_ptr<PhotoBrowserDelegate> delegate);
  ~PhotoBrowser() override;

  std::shared_ptr<PhotoBrowserDelegate> delegate() const { return delegate_.lock(); }

  // --- Options (set before it shows) ---
  bool displayNavArrows = false;
  bool displayActionButton = true;
  bool displaySelectionButtons = false;
  bool alwaysShowControls = false;
  bool zoomPhotosToFill = true;
  bool enableGrid = true;
  bool startOnGrid = false;
  bool enableSwipeToDismiss = true;

  // The photo shown first, or (once showing) the one to turn to; clamped to
  // the photos there are.
  void setCurrentPhotoIndex(unsigned long index);
  unsigned long currentIndex() const { return currentIndex_; }
  unsigned long numberOfPhotos() const;
  // Asks the delegate again and shows the pages anew.
  void reloadData();
  void showNextPhotoAnimated(bool animated);
  void showPreviousPhotoAnimated(bool animated);

  // --- What shows ---
  bool areControlsHidden() const { return controlsHidden_; }
  const std::shared_ptr<UIScrollView>& pagingScrollView() const { return pagingScrollView_; }
  // The page of an index when it is made (current and neighbours), else nullptr.
  std::shared_ptr<PhotoBrowserPage> pageAtIndex(unsigned long index) const;
  std::shared_ptr<PhotoBrowserPage> currentPage() const { return pageAtIndex(currentIndex_); }
  // The caption strip's text ("" when the photo has none).
  std::string captionText() const;
  const std::shared_ptr<UIButton>& actionButton() const { return actionButton_; }
  // The browser as a line of text ("photo browser 2 / 3 ...").
  std::string description() const override;

  // --- Actions ---
  // Closes the browser: dismissed when presented, popped when pushed.
  void done();
  // The action button: the sheet with "保存图片".
  void actionButtonPressed();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) override;
  void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& sheet, long buttonIndex) override;

 private:
  void layoutPages();
  void tilePages();
  void updateControls();
  void setControlsHidden(bool hidden);
  void savePicture();
  void showMessage(const std::string& text);
  void previousPhoto();
  void nextPhoto();
  void singleTap();
  void doubleTap();
  void pan(const std::shared_ptr<NSObject>& sender);
  std::shared_ptr<PhotoBrowser> selfPtr();

  std::weak_ptr<PhotoBrowserDelegate> delegate_;
  unsigned long currentIndex_ = 0;
  unsigned long count_ = 0;
  bool controlsHidden_ = false;
  double lastDoubleTap_ = -1;
  std::shared_ptr<NSTimer> singleTapTimer_;
  std::shared_ptr<UIScrollView> pagingScrollView_;
  std::vector<std::shared_ptr<PhotoBrowserPage>> pages_;
  std::shared_ptr<UIView> toolbar_;
  std::shared_ptr<UIButton> previousButton_, nextButton_, actionButton_;
  std::shared_ptr<UIView> captionStrip_;
  std::shared_ptr<UILabel> captionLabel_;
  std::shared_ptr<UIPanGestureRecognizer> panRecognizer_;
};
