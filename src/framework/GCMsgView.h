#pragma once

#include <memory>

#include "uikit/UIView.h"

class TickerView;
class UIImageView;

// A message banner: an icon on the left and a text ticker running beside it.
class GCMsgView : public UIView {
 public:
  GCMsgView();
  explicit GCMsgView(const CGRect& frame);

  // Starts the ticker.
  void goScrool();

  const std::shared_ptr<TickerView>& tickerView() const { return tickerView_; }
  void setTickerView(std::shared_ptr<TickerView> tickerView) { tickerView_ = std::move(tickerView); }
  const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }

 private:
  std::shared_ptr<UIImageView> iconView_;
  std::shared_ptr<TickerView> tickerView_;
};
