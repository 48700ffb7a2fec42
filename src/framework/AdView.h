#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "framework/LoopScrollView.h"
#include "uikit/UIView.h"

class AdInfoView;
class AdView;
class NSObject;
class NSURL;
class UIImage;
class UIImageView;

// What the banner shows for an item: nothing (the default image), a picture
// URL as text, or an object: a VQImageObj or VQActiveVoteImgObj record (its
// picture with a badge) or a UIImage (shown as it is).
using AdViewItem = std::variant<std::monostate, std::string, std::shared_ptr<NSObject>>;

// What a banner asks of the screen that shows it.
class AdViewDelegate {
 public:
  virtual ~AdViewDelegate() = default;
  virtual std::size_t numberOfImagesInAdView(const std::shared_ptr<AdView>& adView) = 0;
  // The item shown at `index` (the name spelled so).
  virtual AdViewItem imageForAdViewe_atIndex(const std::shared_ptr<AdView>& adView, std::size_t index) = 0;
  virtual void adView_clickedAtIndex(const std::shared_ptr<AdView>& adView, std::size_t index) = 0;
  // The caption of `index`; nothing is asked again next time.
  virtual std::optional<std::string> adView_infoTextForIndex(const std::shared_ptr<AdView>& adView,
                                                             std::size_t index) = 0;
  // Optional: a finished view for `index`. A delegate that answers (anything
  // but std::nullopt) supplies every view and is never asked for items.
  virtual std::optional<std::shared_ptr<UIView>> imageViewForAdView_atIndex(const std::shared_ptr<AdView>& adView,
                                                                            std::size_t index) {
    return std::nullopt;
  }
};

// The looping picture banner: one LoopScrollView filled with image views of
// the items its delegate hands it (a play badge on video items, a vote badge
// on vote items), page dots and an optional caption strip in a 30-point band
// at the bottom, and auto-play every 5 s. A tap reports the current item.
class AdView : public UIView, public LoopScrollViewDelegate {
 public:
  AdView();
  explicit AdView(const CGRect& frame);
  ~AdView() override;

  // Re-reads the count and starts again at the first item; with no items the
  // pager is emptied.
  void reloadData();

  bool showInfoView() const { return showInfoView_; }
  // Shows or hides the caption strip.
  void setShowInfoView(bool show);
  const std::shared_ptr<UIImage>& defaultImage() const { return defaultImage_; }
  void setDefaultImage(std::shared_ptr<UIImage> image) { defaultImage_ = std::move(image); }
  const std::shared_ptr<LoopScrollView>& scrollView() const { return scrollView_; }
  void setScrollView(std::shared_ptr<LoopScrollView> scrollView) { scrollView_ = std::move(scrollView); }
  const std::shared_ptr<AdInfoView>& infoView() const { return infoView_; }
  std::shared_ptr<AdViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AdViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Passes the interval to the pager.
  void setAutoInterval(double seconds);

  std::size_t imageCount() const { return imageCount_; }
  std::size_t currentIndex() const { return currentIndex_; }
  // The captions asked for since the last reload, by item number.
  const std::map<std::string, std::string>& infoTextStore() const { return infoTextStore_; }
  // Where the play badge is centred: the middle of the banner at creation.
  CGPoint startPoint() const { return startPoint_; }

  // The caption of an index (reduced modulo the count).
  std::string textForIndex(std::size_t index);
  // The view of an index: the delegate's finished view, else an image view of its item.
  std::shared_ptr<UIView> imageViewAtIndex(std::size_t index);
  // An image view of the pager's size showing an item.
  std::shared_ptr<UIImageView> imageViewWithItem(const AdViewItem& item);

  // LoopScrollViewDelegate:
  std::size_t numberOfPageInLoopScrollView(const std::shared_ptr<LoopScrollView>& pager) override;
  std::shared_ptr<UIView> viewForLoopScrollView_atIndex(const std::shared_ptr<LoopScrollView>& pager,
                                                        std::size_t index) override;
  void loopScrollView_clickedAtIndex(const std::shared_ptr<LoopScrollView>& pager, std::size_t index) override;
  void loopScrollView_didScrollToIndex(const std::shared_ptr<LoopScrollView>& pager, std::size_t index) override;

 private:
  class PagerDelegate;

  std::size_t reduced(std::size_t index) const;
  void addVideoBadge(const std::shared_ptr<UIImageView>& view);
  void addVoteBadge(const std::shared_ptr<UIImageView>& view);
  void showPicture(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url);
  void placeDots();

  std::shared_ptr<LoopScrollView> scrollView_;
  std::shared_ptr<PagerDelegate> pagerDelegate_;
  std::shared_ptr<AdInfoView> infoView_;
  std::size_t imageCount_ = 0;
  std::size_t currentIndex_ = 0;
  std::map<std::string, std::string> infoTextStore_;
  CGPoint startPoint_{};
  std::shared_ptr<UIImage> defaultImage_;
  std::weak_ptr<AdViewDelegate> delegate_;
  bool showInfoView_ = false;
};
