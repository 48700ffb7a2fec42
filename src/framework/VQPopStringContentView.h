#pragma once

#include <memory>
#include <string>

#include "uikit/UIView.h"

class UIButton;
class UILabel;
class UITextView;
class UIViewController;

// A rules card for the popup presenter: the title "相关规则", the rules text
// and a "知道了" button that dismisses the popup of `parentVC`.
class VQPopStringContentView : public UIView {
 public:
  VQPopStringContentView();
  explicit VQPopStringContentView(const CGRect& frame);

  const std::string& content() const { return content_; }
  void setContent(std::string content);
  std::shared_ptr<UIViewController> parentVC() const { return parentVC_.lock(); }
  void setParentVC(std::weak_ptr<UIViewController> controller) { parentVC_ = std::move(controller); }
  const std::shared_ptr<UILabel>& titleview() const { return titleview_; }
  const std::shared_ptr<UITextView>& textview() const { return textview_; }
  const std::shared_ptr<UIButton>& closeBtn() const { return closeBtn_; }

  // Shows the content with 4 points between lines.
  void layoutSubviews() override;
  // The button's action: dismisses the popup.
  void close();

 private:
  std::string content_;
  std::weak_ptr<UIViewController> parentVC_;
  std::shared_ptr<UILabel> titleview_;
  std::shared_ptr<UITextView> textview_;
  std::shared_ptr<UIButton> closeBtn_;
};
