#pragma once

#include <memory>
#include <vector>

#include "uikit/UIScrollView.h"
#include "uikit/UIView.h"

class UIControl;
class UIImage;
class UIImageView;

// The first-run guide: full-screen pictures side by side in a pager; a tap
// on the last page (which reaches the close control under its picture)
// removes the guide. Taps on the other pages do nothing.
class VQWelcomeView : public UIView, public UIScrollViewDelegate {
 public:
  VQWelcomeView();
  explicit VQWelcomeView(const CGRect& frame);

  // One page per image, in order, then layoutSV.
  void setImgobjs(const std::vector<std::shared_ptr<UIImage>>& imgobjs);
  // Page k at (k × width, 0); content size (n × width, 0); the close control under the last page.
  void layoutSV();
  // Removes the guide from the window.
  void buttonclick(const std::shared_ptr<NSObject>& sender);

  const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
  const std::vector<std::shared_ptr<UIImageView>>& bodys() const { return bodys_; }
  const std::shared_ptr<UIControl>& button() const { return button_; }

 private:
  std::shared_ptr<UIScrollView> scrollView_;
  std::vector<std::shared_ptr<UIImageView>> bodys_;
  std::shared_ptr<UIControl> button_;
};
