/*
 * Scrolls one label across a clipped view. setTickerStrings shows the first text just outside the
 * entry edge without starting any motion. start schedules a repeating timer that passes the
 * elapsed run-loop time to step. step moves the label by speed × seconds and, once the label has
 * passed the far edge, has showText place the next text. pause and the destructor stop the timer.
 */
#include "kits/TickerView.h"

#include "foundation/RunLoop.h"
#include "kits/AttributedLabel.h"

namespace {
// Seconds between two steps of the motion.
constexpr double kTickInterval = 1.0 / 30;
}  // namespace

TickerView::TickerView() : TickerView(CGRectZero) {}

TickerView::TickerView(const CGRect& frame) : UIView(frame) {
  setClipsToBounds(true);
  label_ = std::make_shared<AttributedLabel>();
  addSubview(label_);
}

TickerView::~TickerView() {
  // Stops the timer at once rather than leaving its block to find the view gone on the next tick.
  if (timer_) timer_->invalidate();
}

void TickerView::setTickerStrings(std::vector<std::string> strings) {
  strings_ = std::move(strings);
  index_ = 0;
  if (strings_.empty()) {
    pause();
    label_->setText("");
    return;
  }
  showText(0);
}

void TickerView::showText(std::size_t index) {
  index_ = index;
  // Requires index < strings_.size(); callers pass either 0 or an index reduced modulo the count.
  label_->setText(strings_[index]);
  CGRect frame = label_->frame();
  frame.size = label_->sizeThatFits(CGSizeZero);
  frame.origin.y = (bounds().size.height - frame.size.height) / 2;
  // Enter from the side the text travels away from.
  frame.origin.x = direction_ == TickerDirectionLeftToRight ? -frame.size.width : bounds().size.width;
  label_->setFrame(frame);
}

void TickerView::start() {
  if (timer_ || strings_.empty()) return;
  std::weak_ptr<TickerView> weak = weakSelf<TickerView>();
  // Reset so the first tick after a resume moves only by the time since start, not by the time
  // spent paused.
  lastTick_ = RunLoop::main().now();
  timer_ = NSTimer::scheduledTimer(
      kTickInterval, true,
      [weak](NSTimer& timer) {
        auto self = weak.lock();
        if (!self) {
          timer.invalidate();
          return;
        }
        const double now = RunLoop::main().now();
        self->step(now - self->lastTick_);
        self->lastTick_ = now;
      },
      RunLoopMode::Common);
}

void TickerView::pause() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
}

void TickerView::step(double seconds) {
  if (strings_.empty()) return;
  CGRect frame = label_->frame();
  // At the default 50 points per second a 1/30 s tick moves about 1.67 points; the measured
  // interval is used, so a late tick moves further.
  const double distance = speed_ * seconds;
  // The comparison also writes the moved x into frame. The text is gone once its left edge reaches
  // the view's width, or its right edge reaches 0.
  const bool gone = direction_ == TickerDirectionLeftToRight ? (frame.origin.x += distance) >= bounds().size.width
                                                             : (frame.origin.x -= distance) + frame.size.width <= 0;
  if (gone) {
    // Wraps around to the first text; with a single text the same text enters again.
    showText((index_ + 1) % strings_.size());
    return;
  }
  label_->setFrame(frame);
}
