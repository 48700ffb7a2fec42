/*
 * Checks a scrolling ticker view and the label it drives, using the main run loop's clock, which
 * is reset before and after each test so timers from one case never fire in another. The ticker
 * places its label just outside one edge of the view. It moves the label by its scroll speed for
 * each second of advanced time, and swaps in the next string once the label has fully crossed the
 * view. A last case checks that an attributed label turns image keywords into placeholder slots
 * once it has an image delegate.
 */
#include <memory>

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "kits/AttributedLabel.h"
#include "kits/TTImageAttrDelegate.h"
#include "kits/TickerView.h"
#include "uikit/CALayer.h"

namespace {

class TickerViewTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().resetForTesting(); }
  void TearDown() override { RunLoop::main().resetForTesting(); }
};

TEST_F(TickerViewTest, TextTravelsAtItsSpeedAndTheNextEnters) {
  auto ticker = std::make_shared<TickerView>(CGRectMake(0, 0, 200, 30));
  EXPECT_TRUE(ticker->clipsToBounds());
  ticker->setScrollSpeed(50);
  // Setting strings lays out the label at once, before start, so its width and starting place can
  // be read here.
  ticker->setTickerStrings({"第一条", "second"});
  const auto& label = ticker->label();
  const double width = label->frame().size.width;
  ASSERT_GT(width, 0);
  EXPECT_EQ(label->text(), "第一条");
  EXPECT_EQ(label->frame().origin.x, -width);  // enters from the left

  ticker->start();
  EXPECT_TRUE(ticker->isRunning());
  RunLoop::main().advance(1.0);
  // At 50 points a second, one second moves the label from -width to about -width + 50.
  EXPECT_NEAR(label->frame().origin.x, -width + 50, 2);
  // Once it has crossed the view, the next text enters.
  RunLoop::main().advance((200 + width) / 50.0);
  // The label must travel 200 + width points to clear a 200-point view; a 60-point label, for
  // example, takes 260 / 50 = 5.2 s on top of the second already spent.
  EXPECT_EQ(ticker->currentIndex(), 1u);
  EXPECT_EQ(label->text(), "second");

  ticker->pause();
  const double x = label->frame().origin.x;
  RunLoop::main().advance(2.0);
  // While paused the label no longer moves, so two more seconds leave x unchanged.
  EXPECT_EQ(label->frame().origin.x, x);
}

TEST_F(TickerViewTest, RightToLeftEntersFromTheRight) {
  auto ticker = std::make_shared<TickerView>(CGRectMake(0, 0, 200, 30));
  ticker->setDirection(TickerDirectionRightToLeft);
  ticker->setTickerStrings({"abc"});
  // Right-to-left starts the label at the view's right edge, x = 200.
  EXPECT_EQ(ticker->label()->frame().origin.x, 200);
  ticker->start();
  RunLoop::main().advance(1.0);
  // With no speed set, one second moves the label from 200 to about 150, so the default here is 50
  // points a second.
  EXPECT_NEAR(ticker->label()->frame().origin.x, 150, 2);
}

TEST_F(TickerViewTest, StopsWithTheView) {
  auto ticker = std::make_shared<TickerView>(CGRectMake(0, 0, 200, 30));
  ticker->start();
  EXPECT_FALSE(ticker->isRunning());  // nothing to show
  ticker->setTickerStrings({"abc"});
  ticker->start();
  // A running ticker holds exactly one timer on the main loop.
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 1u);
  ticker.reset();
  // Releasing the last reference to the ticker also removes its timer, so advancing the clock
  // afterwards touches no freed view.
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
  RunLoop::main().advance(1.0);
}

// Takes "[img]" for an image keyword, of a fixed size, with no file.
class FixedHandler : public TTImageAttrDelegate {
 public:
  // Splits text around each "[img]", keeping the keyword as its own piece and dropping empty runs:
  // "a[img]b" gives {"a", "[img]", "b"}, "[img][img]" gives just the two keywords, and empty text
  // gives no result.
  std::optional<std::vector<std::string>> splitStringWithImageKeywords(const std::string& text) override {
    if (text.empty()) return std::nullopt;
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at = text.find("[img]"); at != std::string::npos; at = text.find("[img]", from)) {
      if (at > from) pieces.push_back(text.substr(from, at - from));
      pieces.push_back("[img]");
      from = at + 5;
    }
    if (from < text.size()) pieces.push_back(text.substr(from));
    return pieces;
  }
  bool isImageKeyword(const std::string& text) override { return text == "[img]"; }
  std::optional<TTImageAttr> getImageAttrWithKeyword(const std::string&) override {
    // Every keyword gets the same attributes and no image, so the label reserves a slot but has
    // nothing to draw in it.
    return TTImageAttr{"12", "10", "2", nullptr};
  }
};

TEST_F(TickerViewTest, AttributedLabelMakesRoomForInlineImages) {
  auto handler = std::make_shared<FixedHandler>();
  auto label = std::make_shared<AttributedLabel>(CGRectMake(0, 0, 300, 30));
  label->setText("a[img]b");
  EXPECT_EQ(label->displayText(), "a[img]b");  // without a handler the text is plain
  const double plainWidth = label->sizeThatFits(CGSizeZero).width;

  label->setImgAttrDelegate(handler);
  // Once the delegate is set, the five-character keyword becomes one placeholder character, so its
  // slot sits at index 1, right after "a".
  EXPECT_EQ(label->displayText(), std::string("a") + AttributedLabel::kPlaceholder + "b");
  ASSERT_EQ(label->inlineImages().size(), 1u);
  EXPECT_EQ(label->inlineImages()[0].location, 1u);
  EXPECT_EQ(label->inlineImages()[0].width, 12);
  EXPECT_FALSE(label->inlineImages()[0].image);  // no file to show
  // Replacing five characters with a 12-point slot makes the text narrower than when the keyword
  // was shown as plain text.
  EXPECT_LT(label->sizeThatFits(CGSizeZero).width, plainWidth);
  label->layoutIfNeeded();
  // Slot layers get their frames only after layout, which gives a 12 by 12 square placed after the
  // leading "a".
  const CGRect slot = label->inlineImages()[0].layer->frame();
  EXPECT_EQ(slot.size, CGSizeMake(12, 12));
  EXPECT_GT(slot.origin.x, 0);
}

}  // namespace
