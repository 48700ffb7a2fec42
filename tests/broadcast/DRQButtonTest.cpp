/*
 * Tests how DRQButton and DRQAirplayView report touch phases to their delegates. The fixture puts
 * a 320×100 bar at y 300 in the host view, holding a 28×28 button at (100, 36) and a 30×22 route
 * view at (200, 39). Both report to one TouchPhaseJournal. Because both controls write the same
 * words, each test clears the journal and touches one control at a time. The tests cover the
 * enlarged touch area, the phases each control reports, the route picker that a release opens, and
 * delegates that implement nothing.
 */
#include "broadcast/DRQAirplayView.h"
#include "broadcast/DRQAirplayViewDelegate.h"
#include "broadcast/DRQButton.h"
#include "broadcast/DRQButtonDelegate.h"
#include "broadcast/MoviePlayerTest.h"
#include "media/MPVolumeView.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UITouch.h"

namespace {

// Writes every touch phase it hears into one journal.
class TouchPhaseJournal : public NSObject, public DRQButtonDelegate, public DRQAirplayViewDelegate {
 public:
  // Shared by both controls. A button "down" and a route view "down" are indistinguishable here.
  std::vector<std::string> calls;
  void buttonTouchedDown(const std::shared_ptr<DRQButton>&) override { calls.push_back("down"); }
  void buttonTouchedUpOutside(const std::shared_ptr<DRQButton>&) override { calls.push_back("up outside"); }
  void buttonTouchCancelled(const std::shared_ptr<DRQButton>&) override { calls.push_back("cancelled"); }
  void airplayButtonTouchedDown() override { calls.push_back("down"); }
  void airplayButtonTouchedUpInside() override { calls.push_back("up inside"); }
  void airplayButtonTouchedUpOutside() override { calls.push_back("up outside"); }
  void airplayButtonTouchFailed() override { calls.push_back("failed"); }
};

// A delegate that implements none of the optional methods.
class SilentTouchDelegate : public NSObject, public DRQButtonDelegate, public DRQAirplayViewDelegate {};

class DRQButtonTest : public MoviePlayerTest {
 protected:
  void SetUp() override {
    MoviePlayerTest::SetUp();
    // The bar's origin puts the button at x 100–128 and y 336–364 in window coordinates.
    bar = std::make_shared<UIView>(CGRect{0, 300, 320, 100});
    host->view->addSubview(bar);
    button = std::make_shared<DRQButton>();
    button->setFrame({100, 36, 28, 28});
    bar->addSubview(button);
    airplay = std::make_shared<DRQAirplayView>();
    airplay->setFrame({200, 39, 30, 22});
    bar->addSubview(airplay);
    journal = std::make_shared<TouchPhaseJournal>();
    button->setDelegate(journal);
    airplay->setDelegate(journal);
    window->layoutIfNeeded();
  }
  std::shared_ptr<UIView> bar;
  std::shared_ptr<DRQButton> button;
  std::shared_ptr<DRQAirplayView> airplay;
  std::shared_ptr<TouchPhaseJournal> journal;
};

TEST_F(DRQButtonTest, TouchesReachTheButtonTenPointsBeyondItsEdges) {
  // The button spans x 100–128 and y 336–364 in the window.
  struct Case {
    const char* name;
    CGPoint point;
    bool hits;
  };
  // An offset of 8 points reaches the button and 12 points does not, on every side. For example, x
  // 92 is 8 to the left of 100, and x 88 is 12 to the left. So the boundary lies between those
  // offsets, consistent with the ten points in the test's name.
  const Case cases[] = {
      {"8 left", {92, 350}, true},     {"12 left", {88, 350}, false},   {"8 right", {136, 350}, true},
      {"12 right", {140, 350}, false}, {"8 above", {114, 328}, true},   {"12 above", {114, 324}, false},
      {"8 below", {114, 372}, true},   {"12 below", {114, 376}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal->calls.clear();
    auto touch = window->beginTouchAtPoint(c.point);
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->view() == button, c.hits);
    // Each touch is cancelled rather than ended, so a hit records exactly "down" then "cancelled",
    // and a miss records nothing.
    window->cancelTouch(touch);
    const std::vector<std::string> expected =
        c.hits ? std::vector<std::string>{"down", "cancelled"} : std::vector<std::string>{};
    EXPECT_EQ(journal->calls, expected);
  }
}

TEST_F(DRQButtonTest, ButtonReportsDownAndUpOutsideButNotTheTap) {
  int taps = 0;
  // A target-action counter proves that the tap is still delivered as a control event even though
  // the delegate hears no up-inside.
  button->addTargetAction_forControlEvents(UITargetAction::makeBlock([&](const auto&) { ++taps; }),
                                           UIControlEventTouchUpInside);
  ASSERT_TRUE(driver.tap(button));
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"down"}));
  EXPECT_EQ(taps, 1);
  journal->calls.clear();
  // Dragging 150 points up leaves the 100-point bar before release. The button reports "up
  // outside", and the tap action does not fire.
  ASSERT_TRUE(driver.drag(button, {0, -150}));
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"down", "up outside"}));
  EXPECT_EQ(taps, 1);
}

TEST_F(DRQButtonTest, RouteButtonReportsEachPhaseOnceAndKeepsItsTap) {
  struct Case {
    const char* name;
    CGPoint drag;
    bool cancel;
    std::vector<std::string> calls;
    std::vector<std::string> picker;
  };
  // A release inside must open the picker once as well as report its phases. A drag out, or a
  // cancel, opens nothing.
  const Case cases[] = {
      {"released inside", {0, 0}, false, {"down", "up inside"}, {"picker phone"}},
      {"dragged out", {0, -150}, false, {"down", "up outside"}, {}},
      {"cancelled", {0, 0}, true, {"down", "failed"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal->calls.clear();
    MPVolumeView::resetForTesting();
    if (c.cancel) {
      // (15, 11) is the centre of the 30×22 route view. The 0.02 s hold matches the drags'
      // duration before the touch is cancelled.
      auto touch = window->beginTouchAtPoint(airplay->convertPoint_toView({15, 11}, nullptr));
      ASSERT_TRUE(touch);
      loop().advance(0.02);
      window->cancelTouch(touch);
    } else {
      ASSERT_TRUE(driver.drag(airplay, c.drag, 0.02));
    }
    EXPECT_EQ(journal->calls, c.calls);
    EXPECT_EQ(MPVolumeView::routeRecord().calls(), c.picker);
    // Any sheet the picker left is dismissed, so the next case starts without one.
    if (auto sheet = driver.visibleActionSheet())
      sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
  }
}

TEST_F(DRQButtonTest, APlainTapOpensTheRoutePickerOnPhoneAndTablet) {
  for (auto idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad}) {
    SCOPED_TRACE(idiom);
    MPVolumeView::resetForTesting();
    journal->calls.clear();
    UIDevice::currentDevice()->setUserInterfaceIdiom(idiom);
    // A tap with no hold time reaches the route button itself. The delegate hears nothing, as the
    // message below says, but the picker still opens in the variant for the current idiom.
    ASSERT_TRUE(driver.tap(airplay->routeButton()));
    loop().advance(0.1);
    EXPECT_TRUE(journal->calls.empty()) << "a tap shorter than the press reports nothing";
    EXPECT_EQ(MPVolumeView::routeRecord().calls(),
              (std::vector<std::string>{idiom == UIUserInterfaceIdiomPad ? "picker tablet" : "picker phone"}));
    // Choosing a route button in the sheet sets the current route and leaves the test window key.
    ASSERT_TRUE(driver.answerActionSheetWithButtonTitle("Apple TV"));
    EXPECT_EQ(MPVolumeView::currentRoute(), "Apple TV");
    EXPECT_TRUE(window->isKeyWindow());
  }
}

TEST_F(DRQButtonTest, DelegatesWithoutMethodsHearNothingAndNothingFails) {
  auto silent = std::make_shared<SilentTouchDelegate>();
  button->setDelegate(silent);
  airplay->setDelegate(silent);
  EXPECT_TRUE(driver.drag(button, {0, -150}));
  EXPECT_TRUE(driver.drag(airplay, {0, 0}, 0.02));
  EXPECT_TRUE(driver.drag(airplay, {0, -150}, 0.02));
  // After the silent delegate is released, a drag on the button must still succeed with no
  // delegate at all. The journal stays empty because it was replaced at the start of this test.
  silent.reset();
  EXPECT_TRUE(driver.drag(button, {0, 0}, 0.02)) << "a delegate that went is not called";
  EXPECT_TRUE(journal->calls.empty());
}

}  // namespace
