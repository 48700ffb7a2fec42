/*
 * Builds the launch slideshow and steps through it on the main run loop. setImgobjs makes one
 * image view per record, first on top, and starts the timer. Each showNextPage fades the top view
 * out, advances currentPhotoNum_ once the fade ends and reschedules itself, until the last picture
 * is on top and the view removes itself. Timers hold only a weak reference, so a released view
 * ends the chain.
 */
#include "shell/VQStartView.h"

#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "shell/VQStartImgObj.h"
#include "shell/VQStartingHelper.h"
#include "uikit/UIImageView.h"

namespace {
constexpr double kFirstPageSeconds = 1.5;
constexpr double kPageSeconds = 3.0;
constexpr double kFadeSeconds = 0.5;
}  // namespace

VQStartView::VQStartView() : VQStartView(CGRectZero) {}

VQStartView::VQStartView(const CGRect& frame) : UIView(frame) { setBackgroundColor(UIColor::clearColor()); }

void VQStartView::setImgobjs(const RUVKModelList<VQStartImgObj>& imgobjs) {
  for (const auto& obj : imgobjs) {
    auto imageView = std::make_shared<UIImageView>(bounds());
    imageView->setContentMode(UIViewContentModeScaleAspectFill);
    imageView->setClipsToBounds(true);
    // A null record still gets an empty image view, so page indexes stay aligned with the records.
    const std::optional<std::string> url = obj ? obj->imgurl : std::nullopt;
    std::shared_ptr<UIImage> image;
    if (url) {
      const std::string path = VQStartingHelper::imagePathWithUrl(*url);
      if (FileUtil::exists(path)) {
        image = UIImage::imageWithContentsOfFile(path);
        // A file that holds no picture is dropped so the next refresh fetches it again.
        if (!image) FileUtil::removeItem(path);
      }
    }
    if (image) {
      imageView->setImage(image);
    } else if (url) {
      ImageLoader::setImageWithURL_placeholderImage(imageView, NSURL::URLWithString(*url), nullptr);
    }
    bodys_.push_back(imageView);
  }
  // Added in reverse so the first record's view is added last and sits on top.
  for (auto it = bodys_.rbegin(); it != bodys_.rend(); ++it) addSubview(*it);
  startAutoPlay();
}

void VQStartView::startAutoPlay() {
  std::weak_ptr<VQStartView> weak = weakSelf<VQStartView>();
  RunLoop::main().performAfter(
      kFirstPageSeconds,
      [weak] {
        if (auto self = weak.lock()) self->showNextPage();
      },
      this);
}

void VQStartView::showNextPage() {
  const auto count = static_cast<std::int64_t>(bodys_.size());
  // With three pictures count - 1 is 2: steps finding index 0 or 1 fade, and the step finding
  // index 2 on top removes the view; with no pictures it removes at once.
  if (currentPhotoNum_ >= count - 1) {
    removeFromSuperview();
    return;
  }
  std::weak_ptr<VQStartView> weak = weakSelf<VQStartView>();
  auto top = bodys_[static_cast<std::size_t>(currentPhotoNum_)];
  UIView::animateWithDuration_animations_completion(
      kFadeSeconds, [top] { top->setAlpha(0); },
      [weak, top](bool) {
        auto self = weak.lock();
        if (!self) return;
        top->removeFromSuperview();
        ++self->currentPhotoNum_;
        if (self->currentPhotoNum_ < static_cast<std::int64_t>(self->bodys_.size())) {
          self->bodys_[static_cast<std::size_t>(self->currentPhotoNum_)]->setAlpha(1);
        }
      });
  RunLoop::main().performAfter(
      kPageSeconds,
      [weak] {
        if (auto self = weak.lock()) self->showNextPage();
      },
      this);
}
