#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "portal/RUVKModel.h"
#include "uikit/UIView.h"

class UIImageView;
class VQStartImgObj;

// The launch slideshow over the window: the first picture stays 1.5 s, then
// each fades out in 0.5 s to reveal the next every 3.0 s; the last one goes
// with the whole view, without a fade. It takes every touch and does nothing
// with it.
class VQStartView : public UIView {
 public:
  VQStartView();
  explicit VQStartView(const CGRect& frame);

  // One image view per record (from the record's file when it holds a
  // picture, else loaded from its URL), the first on top; then starts the show.
  void setImgobjs(const RUVKModelList<VQStartImgObj>& imgobjs);
  // Shows the next picture after 1.5 s.
  void startAutoPlay();
  // Fades the top picture out (and schedules the next step after 3.0 s), or
  // removes the view when the last picture is on top.
  void showNextPage();

  const std::vector<std::shared_ptr<UIImageView>>& bodys() const { return bodys_; }
  std::int64_t currentPhotoNum() const { return currentPhotoNum_; }

 private:
  std::vector<std::shared_ptr<UIImageView>> bodys_;
  std::int64_t currentPhotoNum_ = 0;
};
