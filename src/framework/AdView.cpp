/*
 * Builds the banner from a LoopScrollView it creates itself and a delegate it holds weakly. The
 * pager asks, through a small forwarding object, for its page count and for each page, and the
 * banner turns those questions into calls on its own delegate with the pager's index reduced
 * modulo the item count. reloadData clears the count, the caption cache and the current index,
 * then rebuilds the pager. Captions are fetched from the delegate one item at a time and kept by
 * item number until the next reload.
 */
#include "framework/AdView.h"

#include "foundation/NSURL.h"
#include "framework/AdInfoView.h"
#include "framework/LaunchPictures.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "kits/ImagePageControl.h"
#include "portal/VQActiveVoteImgObj.h"
#include "portal/VQImageObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"

// Forwards the pager's questions to the banner that owns it (the banner owns
// this object, so the pointer is valid while the pager can reach it).
class AdView::PagerDelegate : public LoopScrollViewDelegate {
 public:
  explicit PagerDelegate(AdView* owner) : owner_(owner) {}
  std::size_t numberOfPageInLoopScrollView(const std::shared_ptr<LoopScrollView>& pager) override {
    return owner_->numberOfPageInLoopScrollView(pager);
  }
  std::shared_ptr<UIView> viewForLoopScrollView_atIndex(const std::shared_ptr<LoopScrollView>& pager,
                                                        std::size_t index) override {
    return owner_->viewForLoopScrollView_atIndex(pager, index);
  }
  void loopScrollView_clickedAtIndex(const std::shared_ptr<LoopScrollView>& pager, std::size_t index) override {
    owner_->loopScrollView_clickedAtIndex(pager, index);
  }
  void loopScrollView_didScrollToIndex(const std::shared_ptr<LoopScrollView>& pager, std::size_t index) override {
    owner_->loopScrollView_didScrollToIndex(pager, index);
  }

 private:
  // Not owning. The banner keeps this object alive through pagerDelegate_, so the pointer lives no
  // longer than the banner.
  AdView* owner_;
};

namespace {
// Height of the caption strip (shared with the page dots).
constexpr double kInfoHeight = 30;

// False both for no text and for an empty string.
bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }
}  // namespace

AdView::AdView() : AdView(CGRectZero) {}

AdView::AdView(const CGRect& frame) : UIView(frame) {
  const CGRect bounds = this->bounds();

  scrollView_ = std::make_shared<LoopScrollView>(bounds);
  scrollView_->setBackgroundColor(UIColor::clearColor());
  pagerDelegate_ = std::make_shared<PagerDelegate>(this);
  scrollView_->setDelegate(pagerDelegate_);
  scrollView_->setAutoPlay(true);
  addSubview(scrollView_);

  // The strip sits in the bottom 30 points. With a flexible top margin it stays at the bottom when
  // the banner's height changes.
  infoView_ =
      std::make_shared<AdInfoView>(CGRectMake(0, bounds.size.height - kInfoHeight, bounds.size.width, kInfoHeight));
  infoView_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.65));
  infoView_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
  // A tap on the caption is a tap on the picture under it (opens its item).
  infoView_->setUserInteractionEnabled(false);
  addSubview(infoView_);

  // The dots share the caption's band, above it.
  placeDots();

  // The caption starts hidden until an owner turns it on.
  setShowInfoView(false);
  // Fixed here from the creation bounds and not updated on resize. A 320×160 banner gives (160,
  // 80).
  startPoint_ = CGPointMake(bounds.size.width / 2, bounds.size.height / 2);
}

AdView::~AdView() = default;

// The pager's dots live in the banner: their frame, set by the pager in its
// own coordinates, is moved into the banner's.
void AdView::placeDots() {
  // Nothing is done when there is no pager or the pager has no dots.
  const auto& dots = scrollView_ ? scrollView_->pageControl() : nullptr;
  if (!dots) return;
  const CGRect pagerFrame = scrollView_->frame();
  const CGRect pagerBounds = scrollView_->bounds();
  const CGRect inPager = dots->frame();
  // The dots are taken out of the pager into the banner only once; later calls just move them.
  if (dots->superviewPtr() != this) addSubview(dots);
  dots->setFrame(
      CGRectOffset(inPager, pagerFrame.origin.x - pagerBounds.origin.x, pagerFrame.origin.y - pagerBounds.origin.y));
}

void AdView::setShowInfoView(bool show) {
  showInfoView_ = show;
  infoView_->setHidden(!show);
}

void AdView::setAutoInterval(double seconds) {
  if (scrollView_) scrollView_->setAutoInterval(seconds);
}

// With no items the index is returned unchanged. Otherwise a looping index wraps: with 3 items,
// index 7 becomes 1.
std::size_t AdView::reduced(std::size_t index) const { return imageCount_ == 0 ? index : index % imageCount_; }

void AdView::reloadData() {
  // Holds the banner's shared pointer so it can be handed to the delegate.
  auto keep = self<AdView>();
  infoTextStore_.clear();
  imageCount_ = 0;
  currentIndex_ = 0;
  // With the delegate gone the count stays 0, so the pager is emptied.
  if (auto delegate = delegate_.lock()) imageCount_ = delegate->numberOfImagesInAdView(keep);
  if (!scrollView_) return;
  // The pager is sent back to the first page before it rebuilds its pages.
  scrollView_->setCurrentIndex(currentIndex_);
  scrollView_->reloadData();
  if (imageCount_ == 0) {
    // Nothing to show: the pager is empty and the caption too.
    infoView_->setText("");
    return;
  }
  // The dots are placed again after the rebuild, and the caption shows item 0.
  placeDots();
  infoView_->setText(textForIndex(currentIndex_));
}

std::string AdView::textForIndex(std::size_t index) {
  // Captions are kept by the reduced index written as text. Indices 1 and 4 with 3 items share the
  // entry "1".
  const std::string key = std::to_string(reduced(index));
  if (auto it = infoTextStore_.find(key); it != infoTextStore_.end()) return it->second;
  auto delegate = delegate_.lock();
  if (!delegate) return "";
  auto text = delegate->adView_infoTextForIndex(self<AdView>(), reduced(index));
  // An answer of no text is not stored, so that item is asked for again on the next call.
  if (!text) return "";
  infoTextStore_[key] = *text;
  return *text;
}

std::shared_ptr<UIView> AdView::imageViewAtIndex(std::size_t index) {
  auto delegate = delegate_.lock();
  AdViewItem item;
  if (delegate) {
    // A finished view from the delegate wins, and the item is then not asked for.
    if (auto view = delegate->imageViewForAdView_atIndex(self<AdView>(), reduced(index))) return *view;
    item = delegate->imageForAdViewe_atIndex(self<AdView>(), reduced(index));
  }
  // With no delegate the item stays empty, so the page shows the default image.
  return imageViewWithItem(item);
}

std::shared_ptr<UIImageView> AdView::imageViewWithItem(const AdViewItem& item) {
  // Pages take the pager's size, or the banner's when there is no pager.
  const CGRect pagerBounds = scrollView_ ? scrollView_->bounds() : bounds();
  auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, pagerBounds.size.width, pagerBounds.size.height));
  view->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
  view->setContentMode(UIViewContentModeScaleToFill);
  view->setClipsToBounds(true);
  view->setBackgroundColor(backgroundColor());

  if (std::holds_alternative<std::monostate>(item)) {
    view->setImage(defaultImage_);
  } else if (const auto* text = std::get_if<std::string>(&item)) {
    if (text->empty())
      view->setImage(defaultImage_);
    else
      showPicture(view, NSURL::URLWithString(*text));
  } else if (const auto& object = std::get<std::shared_ptr<NSObject>>(item); !object) {
    view->setImage(defaultImage_);
  } else if (auto vote = std::dynamic_pointer_cast<VQActiveVoteImgObj>(object)) {
    if (vote->picURL && !vote->picURL->absoluteString().empty())
      showPicture(view, vote->picURL);
    else
      view->setImage(defaultImage_);
    // A vote item gets only the vote badge, even when it also has a video id.
    if (vote->ifvote == 1)
      addVoteBadge(view);
    else if (nonEmpty(vote->vodid))
      addVideoBadge(view);
  } else if (auto record = std::dynamic_pointer_cast<VQImageObj>(object)) {
    if (record->picURL && !record->picURL->absoluteString().empty())
      showPicture(view, record->picURL);
    else
      view->setImage(defaultImage_);
    if (nonEmpty(record->vodid)) addVideoBadge(view);
  } else if (auto image = std::dynamic_pointer_cast<UIImage>(object)) {
    view->setImage(image);
  }
  return view;
}

// The picture of a URL through the image loader, the default image meanwhile
// and when it cannot be loaded.
void AdView::showPicture(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url) {
  ImageLoader::setImageWithURL_placeholderImage(view, url, defaultImage_);
}

void AdView::addVideoBadge(const std::shared_ptr<UIImageView>& view) {
  auto badge = CALayer::layer();
  badge->setContents(UIImage::imageNamed(LaunchPictures::kPlayBadge));
  // The 40×40 badge is centred on startPoint_. For (160, 80) its frame is (140, 60, 40, 40).
  badge->setFrame(CGRectMake(startPoint_.x - 20, startPoint_.y - 20, 40, 40));
  badge->setOpacity(1);
  view->layer()->addSublayer(badge);
}

void AdView::addVoteBadge(const std::shared_ptr<UIImageView>& view) {
  const double pagerWidth = scrollView_ ? scrollView_->bounds().size.width : bounds().size.width;
  auto badge = CALayer::layer();
  badge->setContents(UIImage::imageNamed("active_vote_show.png"));
  // The 45×30 badge sits at the top right of the page. With a pager 320 wide, x is 320 − 44.5 =
  // 275.5.
  badge->setFrame(CGRectMake(pagerWidth - 22 - 22.5, 15 - 15, 45, 30));
  badge->setOpacity(0.85);
  view->layer()->addSublayer(badge);
}

// ---------------------------------------------------------------- LoopScrollViewDelegate

std::size_t AdView::numberOfPageInLoopScrollView(const std::shared_ptr<LoopScrollView>&) { return imageCount_; }

std::shared_ptr<UIView> AdView::viewForLoopScrollView_atIndex(const std::shared_ptr<LoopScrollView>&,
                                                              std::size_t index) {
  return imageViewAtIndex(index);
}

void AdView::loopScrollView_clickedAtIndex(const std::shared_ptr<LoopScrollView>&, std::size_t index) {
  // The pager's index is passed on as the pager gave it, not reduced.
  if (auto delegate = delegate_.lock()) delegate->adView_clickedAtIndex(self<AdView>(), index);
}

void AdView::loopScrollView_didScrollToIndex(const std::shared_ptr<LoopScrollView>&, std::size_t index) {
  // Each scroll asks for the caption of the new page; a cached caption is served without asking
  // the delegate.
  infoView_->setText(textForIndex(index));
}
