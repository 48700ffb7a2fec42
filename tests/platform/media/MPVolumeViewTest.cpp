/*
 * Tests the AirPlay route picker of MPVolumeView. On a phone it is an action sheet in a window of
 * its own that becomes key; on a tablet it is a popover layer added to the main window. SetUp
 * builds a key main window holding the volume view and listens to the window key notifications. It
 * writes each one into journal as become or resign, main or picker, plus "with sheet" when a
 * visible sheet is in that window. Tests check the journal's order and the calls in
 * MPVolumeView::routeRecord.
 */
#include "media/MPVolumeView.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSNotificationCenter.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/CALayer.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

class MPVolumeViewTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    volume = std::make_shared<MPVolumeView>(CGRect{250, 500, 30, 22});
    window->addSubview(volume);
    for (const char* name : {UIWindowDidBecomeKeyNotification, UIWindowDidResignKeyNotification}) {
      observers.push_back(
          NSNotificationCenter::defaultCenter().addObserverForName(name, [this, name](const NSNotification& note) {
            // Any window other than the main one counts as the picker.
            const bool isMain = note.object() == window;
            std::string entry =
                std::string(name == std::string(UIWindowDidBecomeKeyNotification) ? "become" : "resign") +
                (isMain ? " main" : " picker");
            // Whether a sheet shows in that window at this moment.
            for (auto& sheet : UIActionSheet::visibleSheets()) {
              if (sheet->window() == note.object()) entry += " with sheet";
            }
            journal.push_back(entry);
          }));
    }
  }
  void TearDown() override {
    // The observers capture this, so they are dropped before the driver state is reset.
    observers.clear();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<MPVolumeView> volume;
  std::vector<Subscription> observers;
  std::vector<std::string> journal;
  UITestDriver driver;
};

TEST_F(MPVolumeViewTest, OnAPhoneThePickerIsASheetInAKeyWindowOfItsOwn) {
  ASSERT_TRUE(driver.tapAccessibilityIdentifier("AirPlay"));
  auto sheet = driver.visibleActionSheet();
  ASSERT_TRUE(sheet);
  auto picker = sheet->window();
  ASSERT_TRUE(picker);
  EXPECT_NE(picker, window);
  EXPECT_TRUE(picker->isKeyWindow());
  // The last title is the cancel button, which is recorded as "cancel" when chosen, as the tablet
  // test shows.
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"iPhone", "Apple TV", "取消"}));
  EXPECT_EQ(journal, (std::vector<std::string>{"resign main", "become picker with sheet"}))
      << "the sheet is in the picker's window when that window becomes key";

  journal.clear();
  ASSERT_TRUE(driver.answerActionSheetWithButtonTitle("Apple TV"));
  // Answering hides the picker's window. It resigns key while the sheet is still in it, and then
  // the main window becomes key again.
  EXPECT_EQ(journal, (std::vector<std::string>{"resign picker with sheet", "become main"}))
      << "the picker's window resigns while the sheet still shows in it";
  EXPECT_FALSE(driver.visibleActionSheet());
  EXPECT_TRUE(picker->isHidden());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(MPVolumeView::currentRoute(), "Apple TV");
  EXPECT_EQ(MPVolumeView::routeRecord().calls(), (std::vector<std::string>{"picker phone", "route Apple TV"}));
}

TEST_F(MPVolumeViewTest, OnATabletThePickerIsAPopoverSublayerOfTheWindow) {
  UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
  std::vector<std::size_t> counts;
  // Records the sublayer count each time the window layer's sublayers change. The popover adds one
  // layer on the tap and removes it on cancel, giving {1, 0}.
  auto token = window->layer()->addSublayersObserver([&] { counts.push_back(window->layer()->sublayers().size()); });
  ASSERT_TRUE(driver.tapAccessibilityIdentifier("AirPlay"));
  ASSERT_EQ(window->layer()->sublayers().size(), 1u);
  EXPECT_EQ(window->layer()->sublayers().front()->name(), MPVolumeView::kPopoverLayerName);
  EXPECT_TRUE(window->isKeyWindow());
  // The popover stays in the main window, so no window changes key.
  EXPECT_TRUE(journal.empty());
  ASSERT_TRUE(driver.answerActionSheetWithButtonTitle("取消"));
  EXPECT_TRUE(window->layer()->sublayers().empty());
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(MPVolumeView::currentRoute(), "iPhone");
  EXPECT_EQ(MPVolumeView::routeRecord().calls(), (std::vector<std::string>{"picker tablet", "cancel"}));

  // After the observer is cancelled, showing the picker again adds a layer, but the count list
  // keeps its two entries.
  token.cancel();
  volume->showRoutePicker();
  EXPECT_EQ(counts.size(), 2u) << "a cancelled observer hears nothing";
}

TEST_F(MPVolumeViewTest, HiddenRouteButtonTakesNoTap) {
  // With the button hidden, the tap returns false and no picker call is recorded.
  volume->setShowsRouteButton(false);
  EXPECT_FALSE(driver.tapAccessibilityIdentifier("AirPlay"));
  EXPECT_TRUE(MPVolumeView::routeRecord().calls().empty());
}

}  // namespace
