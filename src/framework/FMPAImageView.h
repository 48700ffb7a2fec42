#pragma once

#include <memory>

#include "uikit/UIImageView.h"

class CAShapeLayer;
class UIColor;
class UIView;

// An image view cut to a circle (corner radius half its width, clipped), so
// that a square view shows a round picture.
class FMPAImageView : public UIImageView {
 public:
  FMPAImageView();
  // The same as with a white progress colour.
  explicit FMPAImageView(const CGRect& frame);
  FMPAImageView(const CGRect& frame, const std::shared_ptr<UIColor>& backgroundProgressColor);

  // A circle outline in the progress colour, 3 points wide; built but not
  // shown.
  const std::shared_ptr<CAShapeLayer>& backgroundLayer() const { return backgroundLayer_; }
  void setBackgroundLayer(std::shared_ptr<CAShapeLayer> layer) { backgroundLayer_ = std::move(layer); }

  // Plain properties that nothing sets or reads.
  bool cacheEnabled() const { return cacheEnabled_; }
  void setCacheEnabled(bool enabled) { cacheEnabled_ = enabled; }
  const std::shared_ptr<UIImageView>& containerImageView() const { return containerImageView_; }
  void setContainerImageView(std::shared_ptr<UIImageView> view) { containerImageView_ = std::move(view); }
  const std::shared_ptr<CAShapeLayer>& progressLayer() const { return progressLayer_; }
  void setProgressLayer(std::shared_ptr<CAShapeLayer> layer) { progressLayer_ = std::move(layer); }
  const std::shared_ptr<UIView>& progressContainer() const { return progressContainer_; }
  void setProgressContainer(std::shared_ptr<UIView> view) { progressContainer_ = std::move(view); }

 private:
  std::shared_ptr<CAShapeLayer> backgroundLayer_;
  bool cacheEnabled_ = false;
  std::shared_ptr<UIImageView> containerImageView_;
  std::shared_ptr<CAShapeLayer> progressLayer_;
  std::shared_ptr<UIView> progressContainer_;
};
