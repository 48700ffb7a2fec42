#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/UIView.h"

class AttributedLabel;
class NSTimer;

// Which way a ticker's text travels.
enum TickerDirection {
  TickerDirectionLeftToRight = 0,
  TickerDirectionRightToLeft = 1,
};

// A text ticker: one text at a time scrolls horizontally through the view at
// a set speed (points per second on the run loop's clock); when it has left
// the view the next text (or the same again) enters from the other side.
// The view clips to its bounds. The motion is a repeating timer in the
// run loop's common modes; it holds the ticker weakly and stops with it.
class TickerView : public UIView {
 public:
  TickerView();
  explicit TickerView(const CGRect& frame);
  ~TickerView() override;

  // The texts shown in turn.
  void setTickerStrings(std::vector<std::string> strings);
  TickerDirection direction() const { return direction_; }
  void setDirection(TickerDirection direction) { direction_ = direction; }
  // Points per second (default 50).
  double scrollSpeed() const { return speed_; }
  void setScrollSpeed(double speed) { speed_ = speed; }

  // Starts or resumes the motion (nothing without texts).
  void start();
  // Stops the motion where it is.
  void pause();
  bool isRunning() const { return timer_ != nullptr; }

  // The label showing the current text.
  const std::shared_ptr<AttributedLabel>& label() const { return label_; }
  // Index of the current text.
  std::size_t currentIndex() const { return index_; }

 private:
  void step(double seconds);
  void showText(std::size_t index);

  std::vector<std::string> strings_;
  TickerDirection direction_ = TickerDirectionLeftToRight;
  double speed_ = 50;
  std::shared_ptr<AttributedLabel> label_;
  std::size_t index_ = 0;
  std::shared_ptr<NSTimer> timer_;
  double lastTick_ = 0;
};
