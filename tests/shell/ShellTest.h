#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/AppDelegate.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"

class NQMainPagedViewController;
class UINavigationController;

// A fresh application for each test: UI platform, stand-ins, settings,
// radio player, welcome and update counters reset; the launch pause
// recorded instead of slept.
class VQLiveObj;

class ShellTest : public OrbentaTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Launches a new AppDelegate with the options and turns the loop.
  std::shared_ptr<AppDelegate> launch(const nlohmann::json& options = nlohmann::json());
  std::shared_ptr<UINavigationController> navigation() const;
  // Class names of the navigation stack, bottom first.
  std::vector<std::string> stackClasses() const;
  // Turns the loop until no progress overlay that takes touches shows (a
  // screen's load has its reply); toasts let touches through and may stay.
  bool waitForTouchOverlaysToLeave(double seconds = kWatchdogSeconds);
  // Turns the loop until every request of the portal client has had its
  // reply handed to the screen that asked (none waits in its queue).
  bool waitForPortalReplies();
  // Read marks in the application's database.
  long readMarkCount();
  bool insertReadMark(const std::string& itemId);
  // A radio station with an http stream.
  static std::shared_ptr<VQLiveObj> radioStation(const std::string& mid, const std::string& name);
  // The title on the lock screen, or nothing.
  static std::optional<std::string> lockScreenTitle();

  std::shared_ptr<AppDelegate> app;
  UITestDriver driver;
  int pauses = 0;
};
