/*
 * Exercises views, layers and animations against the test driver's run loop and virtual clock.
 * Geometry tests check how frame, bounds, centre and transform derive from each other and how
 * points convert through ancestors. Hierarchy tests check moves, cycles and lifetimes, and hit
 * testing is driven by a table of cases. Layout tests show that pending layouts run at the end of
 * a loop turn, parents before children, and that constraints place subviews during the superview's
 * layout. Animations set model values at once, while completions and delegate callbacks wait for
 * driver turns or clock advances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics/UIColor.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/CAAnimation.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"
#include "uikit/UIView.h"

namespace {

class UIViewTest : public UIKitTest {};

std::shared_ptr<UIView> makeView(double x, double y, double w, double h) {
  return std::make_shared<UIView>(CGRectMake(x, y, w, h));
}

// ---------------------------------------------------------------- geometry

TEST_F(UIViewTest, FrameBoundsAndCentreStayConsistentAndTransformsWidenTheFrame) {
  auto v = makeView(10, 20, 100, 50);
  // The centre is the frame's midpoint: (10 + 100 / 2, 20 + 50 / 2) = (60, 45).
  EXPECT_EQ(v->center(), CGPointMake(60, 45));
  v->setCenter({0, 0});
  EXPECT_EQ(v->frame(), CGRectMake(-50, -25, 100, 50));
  // New bounds resize about the fixed centre, so a 40 × 40 box at centre (0, 0) has frame (−20,
  // −20, 40, 40).
  v->setBounds(CGRectMake(0, 0, 40, 40));
  EXPECT_EQ(v->center(), CGPointMake(0, 0)) << "changing the bounds keeps the centre";
  EXPECT_EQ(v->frame(), CGRectMake(-20, -20, 40, 40));
  // The frame becomes the bounding box of the transformed bounds, 80 × 80 around the centre, while
  // the bounds keep their 40 × 40.
  v->setTransform(CGAffineTransformMakeScale(2, 2));
  EXPECT_EQ(v->frame(), CGRectMake(-40, -40, 80, 80));
  EXPECT_EQ(v->bounds().size, CGSizeMake(40, 40));
}

TEST_F(UIViewTest, ConvertsPointsAndRectsThroughScrolledAndScaledAncestors) {
  auto root = makeView(0, 0, 320, 568);
  auto scroller = makeView(10, 100, 200, 200);
  scroller->setBounds(CGRectMake(0, 50, 200, 200));  // scrolled down by 50
  auto child = makeView(5, 60, 20, 20);
  root->addSubview(scroller);
  scroller->addSubview(child);
  // A child point maps to root by adding each frame origin and subtracting each bounds origin: x =
  // 5 + 10 − 0 = 15, y = 60 + 100 − 50 = 110.
  EXPECT_EQ(child->convertPoint_toView({0, 0}, root), CGPointMake(15, 110));
  EXPECT_EQ(child->convertPoint_fromView({15, 110}, root), CGPointMake(0, 0));
  // A null target converts to the topmost ancestor's space, which here gives the same rectangle as
  // converting to root.
  EXPECT_EQ(child->convertRect_toView(child->bounds(), nullptr), CGRectMake(15, 110, 20, 20));
  auto scaled = makeView(0, 0, 100, 100);
  root->addSubview(scaled);
  scaled->setTransform(CGAffineTransformMakeScale(2, 2));  // about its centre (50, 50)
  // Points scale about the centre. (0, 0) lies (−50, −50) from the centre; doubled that is (−100,
  // −100), and adding the centre back gives (−50, −50). The reverse takes (150, 150) to 100 / 2 +
  // 50 = 100 on each axis.
  EXPECT_EQ(scaled->convertPoint_toView({0, 0}, root), CGPointMake(-50, -50));
  EXPECT_EQ(scaled->convertPoint_fromView({150, 150}, root), CGPointMake(100, 100));
}

TEST_F(UIViewTest, HierarchyChangesMoveViewsAndNeverAddAViewToItself) {
  auto a = makeView(0, 0, 10, 10), b = makeView(0, 0, 10, 10), c = makeView(0, 0, 10, 10);
  a->addSubview(b);
  a->addSubview(c);
  // Sending c to the back gives the order c, b; inserting c above b restores b, c.
  a->sendSubviewToBack(c);
  EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<UIView>>{c, b}));
  a->insertSubview_aboveSubview(c, b);
  EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<UIView>>{b, c}));
  b->addSubview(a);  // a cycle: ignored
  EXPECT_EQ(a->superview(), nullptr);
  auto other = makeView(0, 0, 10, 10);
  // Adding b to another parent removes it from a first, so a view has at most one superview.
  other->addSubview(b);
  EXPECT_EQ(b->superview(), other);
  EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<UIView>>{c}));
  c->setTag(7);
  EXPECT_EQ(a->viewWithTag(7), c);
  EXPECT_EQ(a->viewWithTag(8), nullptr);
  c->removeFromSuperview();
  c->removeFromSuperview();  // no superview: nothing happens
  EXPECT_TRUE(a->subviews().empty());
}

TEST_F(UIViewTest, ASubviewOutlivingItsSuperviewHasNoSuperview) {
  auto child = makeView(0, 0, 10, 10);
  {
    // The parent ends with this scope. The child must then report no superview and no window,
    // which means it does not keep its parent alive.
    auto parent = makeView(0, 0, 10, 10);
    parent->addSubview(child);
  }
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_EQ(child->window(), nullptr);
  // With no ancestors, converting to the null view leaves the point unchanged.
  EXPECT_EQ(child->convertPoint_toView({1, 2}, nullptr), CGPointMake(1, 2));
}

// ---------------------------------------------------------------- hit testing

TEST_F(UIViewTest, HitTestingSkipsHiddenTransparentAndNonInteractiveViewsAndPrefersTheFront) {
  // Each case changes back, front or both, then hit tests one point given in the container's
  // space.
  struct Case {
    const char* name;
    std::function<void(UIView& back, UIView& front)> setUp;
    CGPoint point;
    const char* expected;  // "front", "back", "container", "none"
  };
  // Back covers (0, 0)–(60, 60) and front covers (40, 40)–(60, 60); front is added later, so it is
  // on top. (50, 50) lies in both and (10, 10) only in back. An alpha of 0.005 hides a view from
  // touches while 0.02 does not, so the cut-off lies between them. Scaling front 3 times about its
  // centre (50, 50) widens it to (20, 20)–(80, 80), which holds (22, 22).
  const Case cases[] = {
      {"front wins where both are", [](UIView&, UIView&) {}, {50, 50}, "front"},
      {"only the back is there", [](UIView&, UIView&) {}, {10, 10}, "back"},
      {"hidden front", [](UIView&, UIView& f) { f.setHidden(true); }, {50, 50}, "back"},
      {"front at alpha 0.005", [](UIView&, UIView& f) { f.setAlpha(0.005); }, {50, 50}, "back"},
      {"front at alpha 0.02 still takes it", [](UIView&, UIView& f) { f.setAlpha(0.02); }, {50, 50}, "front"},
      {"front without user interaction",
       [](UIView&, UIView& f) { f.setUserInteractionEnabled(false); },
       {50, 50},
       "back"},
      {"neither takes touches",
       [](UIView& b, UIView& f) {
         b.setUserInteractionEnabled(false);
         f.setUserInteractionEnabled(false);
       },
       {50, 50},
       "container"},
      {"outside the container", [](UIView&, UIView&) {}, {150, 150}, "none"},
      {"a subview sticking out of its parent is not hit outside the parent",
       [](UIView& b, UIView&) { b.setFrame(CGRectMake(0, 0, 300, 300)); },
       {120, 120},
       "none"},
      {"transformed front covers more",
       [](UIView&, UIView& f) { f.setTransform(CGAffineTransformMakeScale(3, 3)); },
       {22, 22},
       "front"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh views for each case, so no setting from one case carries into the next.
    auto container = makeView(0, 0, 100, 100);
    auto back = makeView(0, 0, 60, 60);
    auto front = makeView(40, 40, 20, 20);
    container->addSubview(back);
    container->addSubview(front);
    c.setUp(*back, *front);
    // The container tests its own bounds before its subviews, so (120, 120) misses even where the
    // widened back would cover it. When neither subview takes the touch, the container itself is
    // returned.
    auto hit = container->hitTest_withEvent(c.point, nullptr);
    const std::string got = !hit ? "none" : hit == front ? "front" : hit == back ? "back" : "container";
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(UIViewTest, HiddenOrNonInteractiveParentsHideTheirWholeSubtreeFromTouches) {
  auto container = makeView(0, 0, 100, 100);
  auto parent = makeView(0, 0, 100, 100);
  auto child = makeView(0, 0, 50, 50);
  container->addSubview(parent);
  parent->addSubview(child);
  // Child is the deepest view under (10, 10). Turning off interaction on parent, or hiding it,
  // leaves only container to take the point, even though child itself is unchanged.
  EXPECT_EQ(container->hitTest_withEvent({10, 10}, nullptr), child);
  parent->setUserInteractionEnabled(false);
  EXPECT_EQ(container->hitTest_withEvent({10, 10}, nullptr), container);
  parent->setUserInteractionEnabled(true);
  parent->setHidden(true);
  EXPECT_EQ(container->hitTest_withEvent({10, 10}, nullptr), container);
}

// ---------------------------------------------------------------- autoresizing

TEST_F(UIViewTest, AutoresizingSharesTheSizeChangeAmongTheFlexibleParts) {
  struct Case {
    const char* name;
    unsigned mask;
    CGRect expected;
  };
  // Parent 100 × 100 grows to 200 × 150; the child starts at (10, 10, 20, 20).
  const Case cases[] = {
      {"none", UIViewAutoresizingNone, CGRectMake(10, 10, 20, 20)},
      {"flexible width", UIViewAutoresizingFlexibleWidth, CGRectMake(10, 10, 120, 20)},
      {"flexible left margin", UIViewAutoresizingFlexibleLeftMargin, CGRectMake(110, 10, 20, 20)},
      {"flexible right margin", UIViewAutoresizingFlexibleRightMargin, CGRectMake(10, 10, 20, 20)},
      {"both margins, by their sizes", UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin,
       CGRectMake(22.5, 10, 20, 20)},
      {"width and height", UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight,
       CGRectMake(10, 10, 120, 70)},
      {"top, height and bottom",
       UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin,
       CGRectMake(10, 15, 20, 30)},
      {"top margin", UIViewAutoresizingFlexibleTopMargin, CGRectMake(10, 60, 20, 20)},
  };
  // The parent grows by 100 in width and 50 in height, and the child's right and bottom margins
  // are both 100 − 30 = 70. The change is split among the flexible parts in proportion to their
  // sizes. With both side margins flexible, the left gets 100 × 10 / 80 = 12.5, so x = 22.5. With
  // top, height and bottom flexible (10, 20, 70), the top gets 5 and the height 10, giving y 15
  // and height 30. A lone flexible part takes the whole change.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = makeView(0, 0, 100, 100);
    auto child = makeView(10, 10, 20, 20);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(CGRectMake(0, 0, 200, 150));
    const CGRect f = child->frame();
    // Compared with a tolerance since proportional shares can give fractions.
    EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9);
    EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9);
    EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9);
    EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9);
  }
}

TEST_F(UIViewTest, AutoresizingFollowsDownTheTreeAndCanBeSwitchedOff) {
  auto parent = makeView(0, 0, 100, 100);
  auto middle = makeView(0, 0, 100, 100);
  auto leaf = makeView(0, 0, 100, 10);
  middle->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  leaf->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  parent->addSubview(middle);
  middle->addSubview(leaf);
  // The width change passes down the tree: middle grows to 300, which in turn grows leaf to 300.
  parent->setFrame(CGRectMake(0, 0, 300, 100));
  EXPECT_EQ(leaf->frame().size.width, 300);
  // With autoresizesSubviews off, middle still follows parent to 200, but leaf keeps its 300.
  middle->setAutoresizesSubviews(false);
  parent->setFrame(CGRectMake(0, 0, 200, 100));
  EXPECT_EQ(middle->frame().size.width, 200);
  EXPECT_EQ(leaf->frame().size.width, 300);
}

// ---------------------------------------------------------------- layout passes

class CountingView : public UIView {
 public:
  using UIView::UIView;
  // Counts each layout pass and, when given a shared list, appends its name, so a test can see the
  // order across views.
  void layoutSubviews() override {
    UIView::layoutSubviews();
    ++layouts;
    if (order) order->push_back(name);
  }
  int layouts = 0;
  std::string name;
  // Not owned; the list must outlive any layout of the view.
  std::vector<std::string>* order = nullptr;
};

TEST_F(UIViewTest, PendingLayoutsRunOnceAtTheEndOfTheTurnParentsFirst) {
  std::vector<std::string> order;
  auto parent = std::make_shared<CountingView>(CGRectMake(0, 0, 100, 100));
  auto child = std::make_shared<CountingView>(CGRectMake(0, 0, 10, 10));
  parent->name = "parent";
  child->name = "child";
  parent->order = &order;
  child->order = &order;
  parent->addSubview(child);
  // Lets the layouts asked for while building the tree run, so the record starts clean after the
  // clear.
  driver.runUntilIdle();
  order.clear();
  // Three requests, two of them on the same view, collapse into one pass per view at the next
  // turn, parent before child even though child asked first.
  child->setNeedsLayout();
  parent->setNeedsLayout();
  parent->setNeedsLayout();
  EXPECT_TRUE(order.empty()) << "nothing runs before the loop turns";
  driver.turn();
  EXPECT_EQ(order, (std::vector<std::string>{"parent", "child"}));
  order.clear();
  child->setFrame(CGRectMake(0, 0, 20, 20));  // a new size asks for a layout
  // layoutIfNeeded runs the pending layout at once and clears it, so the next turn does not repeat
  // it.
  child->layoutIfNeeded();
  EXPECT_EQ(order, (std::vector<std::string>{"child"}));
  driver.turn();
  EXPECT_EQ(order.size(), 1u) << "the pending layout already ran";
}

TEST_F(UIViewTest, SizeToFitTakesTheNaturalSize) {
  auto label = std::make_shared<UILabel>(CGRectMake(5, 5, 0, 0));
  label->setText("Orbenta");
  // The label keeps its origin and takes its text's natural size; empty text fits in a zero size.
  label->sizeToFit();
  EXPECT_EQ(label->frame().origin, CGPointMake(5, 5));
  EXPECT_GT(label->frame().size.width, 30);
  EXPECT_GT(label->frame().size.height, 10);
  label->setText("");
  label->sizeToFit();
  EXPECT_EQ(label->frame().size, CGSizeZero);
}

// ---------------------------------------------------------------- constraints

using namespace UIView_AutoLayout;

TEST_F(UIViewTest, ConstraintShortcutsPlaceViewsDuringTheSuperviewsLayout) {
  // An icon over a title, as the home grid items are built: the icon pinned
  // to the top, left and right with its height equal to its width; the label
  // pinned to the left, bottom and right at its own text height.
  auto item = makeView(0, 0, 41, 61);
  auto icon = std::make_shared<UIImageView>();
  auto label = std::make_shared<UILabel>();
  label->setText("直播");
  item->addSubview(icon);
  item->addSubview(label);
  // Icon: top, left and right edges at the item's, bottom left free. Its height is then tied to
  // its width of 41, so it is 41 × 41.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(icon, UIEdgeInsetsZero, ALEdgeBottom);
  autoMatchDimension_toDimension_ofView(icon, ALDimensionHeight, ALDimensionWidth, icon);
  // Label: left, bottom and right pinned, top free, so its height comes from its text and its top
  // is 61 minus that height.
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(label, UIEdgeInsetsZero, ALEdgeTop);
  EXPECT_FALSE(icon->translatesAutoresizingMaskIntoConstraints());
  // Constraints are solved in the item's layout, which runs on the driver turn.
  driver.runUntilIdle();
  EXPECT_EQ(icon->frame(), CGRectMake(0, 0, 41, 41));
  const double textHeight = label->sizeThatFits(CGSizeMake(41, 1000)).height;
  EXPECT_GT(textHeight, 0);
  EXPECT_EQ(label->frame(), CGRectMake(0, 61 - textHeight, 41, textHeight));

  // The item grows: the next layout follows.
  item->setFrame(CGRectMake(0, 0, 60, 90));
  // The frame change asks for a new layout, which layoutIfNeeded runs at once: the icon becomes 60
  // × 60 and the label's bottom sits at 90.
  item->layoutIfNeeded();
  EXPECT_EQ(icon->frame(), CGRectMake(0, 0, 60, 60));
  EXPECT_EQ(label->frame().origin.y, 90 - textHeight);
}

TEST_F(UIViewTest, ConstraintsToSiblingsSizesCentresAndAtLeastInsets) {
  auto box = makeView(0, 0, 125, 44);
  auto logo = makeView(0, 0, 0, 0);
  auto title = std::make_shared<UILabel>();
  title->setText("直播");
  box->addSubview(title);  // placed relative to a later sibling
  box->addSubview(logo);
  // Logo: 50 × 20, centred vertically in the 44-point box, so y = (44 − 20) / 2 = 12, with its
  // left edge at 0.
  autoSetDimensionsToSize(logo, CGSizeMake(50, 20));
  autoAlignAxisToSuperviewAxis(logo, ALAxisHorizontal);
  autoPinEdgeToSuperviewEdge_withInset(logo, ALEdgeLeft, 0);
  // Title: its centre sits 1 below the logo's, 22 + 1 = 23, and its left edge 10 right of the
  // logo's right edge, 50 + 10 = 60. Its size is its text's natural size, since nothing fixes it.
  autoAlignAxis_toSameAxisOfView_withOffset(title, ALAxisHorizontal, logo, 1);
  autoPinEdge_toEdge_ofView_withOffset(title, ALEdgeLeft, ALEdgeRight, logo, 10);
  box->layoutIfNeeded();
  EXPECT_EQ(logo->frame(), CGRectMake(0, 12, 50, 20));
  const CGSize text = title->sizeThatFits(CGSizeZero);
  EXPECT_EQ(title->frame().origin.x, 60);
  EXPECT_NEAR(CGRectGetMidY(title->frame()), 23, 1e-9);
  EXPECT_EQ(title->frame().size, text);

  // "At least" an inset from the right: a wide view is cut back.
  auto wide = makeView(0, 0, 0, 0);
  box->addSubview(wide);
  autoPinEdgeToSuperviewEdge_withInset(wide, ALEdgeLeft, 10);
  autoSetDimension_toSize(wide, ALDimensionHeight, 5);
  // The width is at most 500, and the right edge must stay at least 15 inside the 125-point box.
  // The 300-point frame is therefore cut to 125 − 15 − 10 = 100.
  autoSetDimension_toSize(wide, ALDimensionWidth, 500, NSLayoutRelationLessThanOrEqual);
  auto limit = autoPinEdgeToSuperviewEdge_withInset(wide, ALEdgeRight, 15, NSLayoutRelationGreaterThanOrEqual);
  wide->setFrame(CGRectMake(10, 0, 300, 5));
  box->layoutIfNeeded();
  EXPECT_EQ(wide->frame(), CGRectMake(10, 0, 100, 5));
  limit->setConstant(-25);  // 25 points inside now
  // The new constant is read on the next layout: the right edge is at most 125 − 25 = 100, so the
  // width is 100 − 10 = 90.
  box->layoutIfNeeded();
  EXPECT_EQ(wide->frame().size.width, 90);
}

TEST_F(UIViewTest, ConstraintsEndWithTheViewsTheyNameAndNeedASuperview) {
  auto box = makeView(0, 0, 100, 100);
  auto a = makeView(0, 0, 10, 10);
  EXPECT_EQ(autoPinEdgeToSuperviewEdge_withInset(a, ALEdgeTop, 5), nullptr) << "no superview: nothing pinned";
  box->addSubview(a);
  {
    auto b = makeView(0, 0, 10, 10);
    box->addSubview(b);
    // a's top sits at b's bottom plus 3: 10 + 3 = 13.
    autoPinEdge_toEdge_ofView_withOffset(a, ALEdgeTop, ALEdgeBottom, b, 3);
    box->layoutIfNeeded();
    EXPECT_EQ(a->frame().origin.y, 13);
    // Removing b drops the constraints that name it, leaving a with none.
    b->removeFromSuperview();
  }
  EXPECT_TRUE(a->constraints().empty()) << "a constraint to a view that left is dropped";
  auto c = makeView(0, 0, 10, 10);
  box->addSubview(c);
  autoPinEdge_toEdge_ofView_withOffset(a, ALEdgeLeft, ALEdgeRight, c, 1);
  c.reset();  // still a subview: alive
  box->layoutIfNeeded();
  // a's left sits at c's right plus 1: 10 + 1 = 11.
  EXPECT_EQ(a->frame().origin.x, 11);
  // c was added last, so this removes it and, with it, its only remaining owner.
  box->subviews().back()->removeFromSuperview();
  box->setNeedsLayout();
  box->layoutIfNeeded();  // the named view is gone: no crash, the frame stays
  EXPECT_EQ(a->frame().origin.x, 11);
}

// ---------------------------------------------------------------- animations

TEST_F(UIViewTest, AnimationsApplyAtOnceAndCompleteOnTheVirtualClock) {
  auto v = makeView(0, 0, 10, 10);
  std::vector<std::string> events;
  // Animation blocks run inline, so model values change at once, while completions wait. A zero
  // duration completes on the next turn, the fade at 0.25 s, and the move after its 1.0 s delay
  // plus 0.5 s, at 1.5 s.
  UIView::animateWithDuration_animations_completion(
      0.25, [&] { v->setAlpha(0); }, [&](bool finished) { events.push_back(finished ? "fade done" : "cut"); });
  UIView::animateWithDuration_delay_options_animations_completion(
      0.5, 1.0, UIViewAnimationOptionCurveLinear, [&] { v->setFrame(CGRectMake(5, 5, 10, 10)); },
      [&](bool) { events.push_back("move done"); });
  UIView::animateWithDuration_animations_completion(0, nullptr, [&](bool) { events.push_back("instant"); });
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_EQ(v->frame().origin, CGPointMake(5, 5));
  EXPECT_TRUE(events.empty()) << "completions never run inline";
  EXPECT_EQ(UIView::pendingAnimationCount(), 3);
  driver.turn();
  EXPECT_EQ(events, (std::vector<std::string>{"instant"}));
  // Clock advances add up. 0.24 + 0.01 = 0.25 ends the fade; 0.25 + 1.24 = 1.49 is just short of
  // the move, and 0.01 more reaches 1.5.
  driver.advance(0.24);
  EXPECT_EQ(events.size(), 1u);
  driver.advance(0.01);
  EXPECT_EQ(events.back(), "fade done");
  driver.advance(1.24);
  EXPECT_EQ(events.size(), 2u);
  driver.advance(0.01);
  EXPECT_EQ(events.back(), "move done");
  EXPECT_EQ(UIView::pendingAnimationCount(), 0);
}

TEST_F(UIViewTest, AnimationCompletionsRunWhileAScrollViewIsTracked) {
  bool done = false;
  // With the main loop in tracking mode, as while a scroll view is tracked, animation completions
  // must still fire.
  RunLoop::main().setMode(RunLoopMode::Tracking);
  UIView::animateWithDuration_animations_completion(0.3, nullptr, [&](bool) { done = true; });
  driver.advance(0.3);
  EXPECT_TRUE(done);
  // Restored so later tests start in default mode.
  RunLoop::main().setMode(RunLoopMode::Default);
}

// Logs each delegate call in order; a call with finished false is logged as stopped.
class AnimationRecorder : public CAAnimationDelegate {
 public:
  void animationDidStart(const std::shared_ptr<CAAnimation>&) override { events.push_back("start"); }
  void animationDidStop_finished(const std::shared_ptr<CAAnimation>&, bool finished) override {
    events.push_back(finished ? "finished" : "stopped");
  }
  std::vector<std::string> events;
};

TEST_F(UIViewTest, LayerAnimationsLeaveAfterTheirDurationAndTellTheirDelegateOnce) {
  auto v = makeView(0, 0, 10, 10);
  auto recorder = std::make_shared<AnimationRecorder>();
  // A 0.4 s keyframe animation on transform, added without a key; it still shows in animationKeys.
  auto spring = CAKeyframeAnimation::animationWithKeyPath("transform");
  spring->setDuration(0.4);
  spring->setValues({CATransform3DMakeScale(1.1, 1.1, 1), CATransform3DMakeScale(1, 1, 1), CATransform3DIdentity});
  spring->setKeyTimes({0.2, 0.5, 0.75});
  spring->setDelegate(recorder);
  v->layer()->addAnimation_forKey(spring);
  EXPECT_EQ(v->layer()->animationKeys().size(), 1u);
  EXPECT_EQ(v->layer()->transform(), CATransform3DIdentity) << "the model value is unchanged";
  // At 0.39 s only the start has been reported. At 0.4 s the animation ends finished and leaves
  // the layer.
  driver.advance(0.39);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start"}));
  driver.advance(0.01);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finished"}));
  EXPECT_TRUE(v->layer()->animationKeys().empty());

  auto fade = CABasicAnimation::animationWithKeyPath("opacity");
  fade->setDuration(1);
  fade->setDelegate(recorder);
  v->layer()->addAnimation_forKey(fade, "fade");
  // Removing it at once reports a start and then stopped, and nothing more however long the clock
  // runs.
  v->layer()->removeAllAnimations();
  driver.advance(2);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finished", "start", "stopped"}));
}

TEST_F(UIViewTest, AViewsLayerSharesItsGeometryAndLooksWhileStandaloneLayersKeepTheirOwn) {
  auto v = makeView(0, 0, 80, 40);
  auto layer = v->layer();
  // A view and its layer share state both ways: masking to bounds is clipsToBounds, opacity is
  // alpha, background colours match, and the layer frame is the view frame.
  layer->setCornerRadius(8);
  layer->setMasksToBounds(true);
  EXPECT_TRUE(v->clipsToBounds());
  layer->setOpacity(0.5);
  EXPECT_EQ(v->alpha(), 0.5);
  v->setBackgroundColor(UIColor::redColor());
  EXPECT_TRUE(UIColorEqual(layer->backgroundColor(), UIColor::redColor()));
  layer->setFrame(CGRectMake(1, 2, 3, 4));
  EXPECT_EQ(v->frame(), CGRectMake(1, 2, 3, 4));

  // A standalone layer keeps its own geometry. Here position sets the centre, so moving a 40 × 40
  // layer to (20, 30) gives origin (0, 10).
  auto badge = CALayer::layer();
  badge->setFrame(CGRectMake(0, 0, 40, 40));
  badge->setPosition({20, 30});
  EXPECT_EQ(badge->frame(), CGRectMake(0, 10, 40, 40));
  layer->addSublayer(badge);
  // superlayer is a plain pointer, so it is compared with the parent's raw pointer.
  EXPECT_EQ(badge->superlayer(), layer.get());
  badge->removeFromSuperlayer();
  EXPECT_TRUE(layer->sublayers().empty());
  badge->removeFromSuperlayer();  // not in a layer: nothing happens
}

}  // namespace
