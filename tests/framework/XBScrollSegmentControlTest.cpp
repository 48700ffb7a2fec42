#include "framework/XBScrollSegmentControl.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/UIImage.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

namespace {

// Title buttons of a given width and height in slots of given widths.
class Segments : public XBScrollSegmentControlDelegate {
 public:
  std::vector<double> slots;       // slot width per index
  std::vector<double> itemWidths;  // item width per index (0: no item)
  double itemHeight = 20;
  bool allow = true;
  std::vector<std::uint64_t> asked;     // willShouldSelect
  std::vector<std::uint64_t> selected;  // didSelected

  std::uint64_t numberOfSectionsInSegmentControl(const std::shared_ptr<XBScrollSegmentControl>&) override {
    return slots.size();
  }
  CGSize segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                           std::uint64_t index) override {
    return CGSizeMake(slots[index], 999);  // only the width counts
  }
  std::shared_ptr<UIControl> segmentControl_itemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                        std::uint64_t index) override {
    if (itemWidths[index] <= 0) return nullptr;
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, itemWidths[index], itemHeight));
    button->setTitle_forState("item" + std::to_string(index), UIControlStateNormal);
    return button;
  }
  bool segmentControl_willShouldSelectAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                              std::uint64_t index) override {
    asked.push_back(index);
    return allow;
  }
  void segmentControl_didSelectedAtIndex(const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) override {
    selected.push_back(index);
  }

  // n equal items of `width` in slots of `slot`.
  void uniform(std::size_t n, double slot, double width) {
    slots.assign(n, slot);
    itemWidths.assign(n, width);
  }
};

class XBScrollSegmentControlTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    segments = std::make_shared<Segments>();
    bar = std::make_shared<XBScrollSegmentControl>(CGRectMake(0, 0, 320, 32));
    bar->setDelegate(segments);
    window->addSubview(bar);
  }
  void TearDown() override {
    window.reset();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }

  double offset() const { return bar->contentView()->contentOffset().x; }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<Segments> segments;
  std::shared_ptr<XBScrollSegmentControl> bar;
  UITestDriver driver;
};

TEST_F(XBScrollSegmentControlTest, CentresItemsInTheirSlotsTwoPointsAboveTheMiddle) {
  segments->uniform(3, 80, 60);
  bar->reloadData();
  ASSERT_EQ(bar->segItems().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bar->segItems()[i]->frame(), CGRectMake(80.0 * i + 10, (32 - 20) / 2.0 - 2, 60, 20));
    EXPECT_EQ(bar->segItems()[i]->superview(), bar->contentView());
  }
  // Slots narrower than the bar: laid out from the left, content as wide as the bar.
  EXPECT_EQ(bar->contentView()->contentSize(), CGSizeMake(320, 32));
  // The selection line: 2 points high at the bottom, under the selected item, above the items.
  ASSERT_NE(bar->indicator(), nullptr);
  EXPECT_EQ(bar->indicator()->frame(), CGRectMake(10, 30, 60, 2));
  EXPECT_EQ(bar->contentView()->subviews().back(), bar->indicator());
  EXPECT_TRUE(bar->segItems()[0]->isSelected());
  EXPECT_FALSE(bar->segItems()[1]->isSelected());
  // The default line is 100 x 2 in the main colour.
  ASSERT_NE(bar->indicatorImage(), nullptr);
  EXPECT_EQ(bar->indicatorImage()->size(), CGSizeMake(100, 2));
  EXPECT_EQ(bar->indicatorImage()->pixelAt(0, 0), 0xFFFC861Au);

  // Without an indicator image the items sit in the vertical middle and no new line is made.
  auto fresh = std::make_shared<XBScrollSegmentControl>(CGRectMake(0, 0, 320, 32));
  fresh->setIndicatorImage(nullptr);
  fresh->setDelegate(segments);
  fresh->reloadData();
  EXPECT_EQ(fresh->segItems()[1]->frame().origin.y, 6);
  EXPECT_EQ(fresh->indicator(), nullptr);

  // Selecting an item while the bar does not scroll never moves the content.
  bar->selectItemAtIndex_notify_animation(2, false, true);
  EXPECT_EQ(offset(), 0);
  EXPECT_EQ(bar->indicator()->frame(), CGRectMake(170, 30, 60, 2));
}

TEST_F(XBScrollSegmentControlTest, SkippedItemsTakeNoSlotAndShiftTheIndexes) {
  segments->slots = {80, 0, 80, 80};
  segments->itemWidths = {60, 60, 0, 60};
  bar->reloadData();
  ASSERT_EQ(bar->segItems().size(), 2u);
  EXPECT_EQ(bar->segItems()[1]->frame().origin.x, 90);
  // Tapping the second item of the bar reports the bar's index 1.
  ASSERT_TRUE(driver.tapText("item3"));
  EXPECT_EQ(segments->selected, std::vector<std::uint64_t>{1});
  EXPECT_EQ(bar->selectedIndex(), 1u);
  // An index beyond the item list is ignored.
  bar->selectItemAtIndex_notify_animation(2, true, false);
  EXPECT_EQ(bar->selectedIndex(), 1u);
  EXPECT_EQ(segments->selected.size(), 1u);
}

TEST_F(XBScrollSegmentControlTest, SelectionScrollsToKeepNeighboursInView) {
  // Ten 60-point items in 80-point slots: content 800 wide, item k spans 80k+10 .. 80k+70.
  segments->uniform(10, 80, 60);
  bar->reloadData();
  ASSERT_EQ(bar->contentView()->contentSize().width, 800);

  struct Step {
    const char* name;
    std::uint64_t index;
    double offset;
  };
  const Step steps[] = {
      {"right: item i+2's right edge comes in, plus 5", 3, 155},
      {"right again", 4, 235},
      {"left: item i-2's left edge less 5", 3, 85},
      {"second-to-last while moving right scrolls to the end", 8, 480},
      {"last item scrolls to the end", 9, 480},
      {"left with item i-2 already in view: no move", 8, 480},
      {"left again", 6, 325},
      {"left to item 1 scrolls to the start", 1, 0},
      {"right from the start", 5, 315},
      {"left by item i-2", 4, 165},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    bar->selectItemAtIndex_notify_animation(s.index, false, true);
    EXPECT_DOUBLE_EQ(offset(), s.offset);
    EXPECT_EQ(bar->selectedIndex(), s.index);
    EXPECT_EQ(bar->indicator()->frame(), CGRectMake(80.0 * s.index + 10, 30, 60, 2));
  }
}

TEST_F(XBScrollSegmentControlTest, SelectionNeverPushesTheSelectedItemOutOfView) {
  struct Case {
    const char* name;
    std::vector<double> slots;
    std::vector<std::uint64_t> selections;
    double offset;
  };
  const Case cases[] = {
      // Moving right to item 1 with a far item 3 (510..590): capped at item 1's left edge.
      {"right capped at the item's left edge", {100, 100, 300, 100}, {1}, 110},
      // Moving left to item 2 (410..490) past a wide item 1: its right edge stays in view.
      {"left keeps the item's right edge in view", {100, 300, 100, 100}, {3, 2}, 170},
      // Item 3 (160..190) already in view when moving right to item 1: no move.
      {"right with item i+2 in view: no move", {50, 50, 50, 50, 50, 50, 50, 50}, {1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar->setDelegate(std::weak_ptr<XBScrollSegmentControlDelegate>());
    segments = std::make_shared<Segments>();
    segments->slots = c.slots;
    for (double slot : c.slots) segments->itemWidths.push_back(slot - 20);
    bar = std::make_shared<XBScrollSegmentControl>(CGRectMake(0, 0, 320, 32));
    bar->setDelegate(segments);
    bar->reloadData();
    for (auto index : c.selections) bar->selectItemAtIndex_notify_animation(index, false, false);
    EXPECT_DOUBLE_EQ(offset(), c.offset);
  }
}

// However wide a delegate makes an item or its slot, neither is wider than
// the bar: the item cannot cover its neighbours or push them out of reach.
TEST_F(XBScrollSegmentControlTest, NoItemOrSlotIsWiderThanTheBar) {
  segments->slots = {100, 5000, 100};
  segments->itemWidths = {80, 4980, 80};
  bar->reloadData();
  const auto& items = bar->segItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->frame(), CGRectMake(10, 4, 80, 20));
  EXPECT_EQ(items[1]->frame(), CGRectMake(100, 4, 320, 20));
  EXPECT_EQ(items[2]->frame(), CGRectMake(430, 4, 80, 20));
  EXPECT_EQ(bar->contentView()->contentSize().width, 520);
  bar->selectItemAtIndex_notify_animation(2, false, false);
  EXPECT_DOUBLE_EQ(offset(), 200);
  // The wide item still takes a tap, and moving left reaches the start.
  ASSERT_TRUE(driver.tapText("item1"));
  EXPECT_EQ(bar->selectedIndex(), 1u);
  EXPECT_DOUBLE_EQ(offset(), 0);
}

TEST_F(XBScrollSegmentControlTest, TapsAskTheDelegateWhichMayVeto) {
  segments->uniform(4, 80, 60);
  bar->reloadData();

  ASSERT_TRUE(driver.tapText("item2"));
  EXPECT_EQ(segments->asked, std::vector<std::uint64_t>{2});
  EXPECT_EQ(segments->selected, std::vector<std::uint64_t>{2});
  EXPECT_TRUE(bar->segItems()[2]->isSelected());
  EXPECT_FALSE(bar->segItems()[0]->isSelected());

  // Selecting the selected item again still tells the delegate.
  ASSERT_TRUE(driver.tapText("item2"));
  EXPECT_EQ(segments->selected, (std::vector<std::uint64_t>{2, 2}));

  segments->allow = false;
  ASSERT_TRUE(driver.tapText("item1"));
  EXPECT_EQ(bar->selectedIndex(), 2u);
  EXPECT_TRUE(bar->segItems()[2]->isSelected());
  EXPECT_EQ(segments->selected.size(), 2u);

  // Silent selections never ask.
  segments->asked.clear();
  bar->selectItemAtIndex_notify_animation(3, false, true);
  EXPECT_TRUE(segments->asked.empty());
  EXPECT_EQ(bar->selectedIndex(), 3u);
  EXPECT_EQ(segments->selected.size(), 2u);
}

TEST_F(XBScrollSegmentControlTest, EveryLayoutRebuildsTheItemsAndKeepsTheSelection) {
  segments->uniform(10, 80, 60);
  bar->reloadData();
  bar->selectItemAtIndex_notify_animation(6, false, false);
  auto oldItem = bar->segItems()[6];

  bar->setFrame(CGRectMake(0, 0, 320, 40));  // a layout pass
  bar->layoutIfNeeded();
  ASSERT_EQ(bar->segItems().size(), 10u);
  EXPECT_NE(bar->segItems()[6], oldItem);
  EXPECT_EQ(oldItem->superview(), nullptr);
  EXPECT_EQ(bar->selectedIndex(), 6u);
  EXPECT_TRUE(bar->segItems()[6]->isSelected());
  EXPECT_EQ(bar->segItems()[6]->frame().origin.y, (40 - 20) / 2.0 - 2);
  EXPECT_EQ(bar->indicator()->frame(), CGRectMake(490, 38, 60, 2));
  EXPECT_EQ(bar->contentView()->contentSize(), CGSizeMake(800, 40));
  EXPECT_TRUE(segments->selected.empty());

  // Fewer items than the selected index: no new line; the earlier line comes back.
  segments->uniform(2, 80, 60);
  auto line = bar->indicator();
  bar->reloadData();
  EXPECT_EQ(bar->indicator(), line);
  EXPECT_EQ(line->superview(), bar->contentView());
  EXPECT_EQ(bar->selectedIndex(), 6u);

  // A delegate that is gone: the bar lays out nothing.
  segments.reset();
  bar->reloadData();
  EXPECT_TRUE(bar->contentView()->subviews().empty());
}

}  // namespace
