#pragma once

#include <memory>

#include "foundation/Subscription.h"
#include "support/PortalTest.h"
#include "driver/UITestDriver.h"

class NQBroadcastViewController;
class UIWindow;

// A 320 × 568 screen with a key window for the radio page, on a loopback
// portal: the radio, the lock-screen info and the network indicator start
// afresh, and the closes of the floating radio button are counted.
// setUpMedia() runs before the radio is reset, for a fixture that plays
// through another media engine.
class RadioPageTest : public PortalTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual void setUpMedia() {}

  // Whether the floating radio button shows.
  bool buttonShows();

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<NQBroadcastViewController> page;
  UITestDriver driver;
  Subscription closes;
  int closeCount = 0;
};
