#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"

// Base fixture of every test that touches the run loop, the sandbox or the
// network. Each test gets:
//  - the main run loop reset to the virtual clock, nothing pending;
//  - a fresh temporary sandbox root (removed afterwards);
//  - waitFor() to turn the loop while real I/O completes.
// After the test, every HTTP request still in flight is cancelled and its
// callbacks dropped, so nothing of one test runs in the next.
class OrbentaTest : public ::testing::Test {
 protected:
  // How long a wait for a condition may last before the test fails.
  static constexpr double kWatchdogSeconds = 60.0;

  void SetUp() override;
  void TearDown() override;

  RunLoop& loop() { return RunLoop::main(); }
  // Turns the main run loop (running posted work such as HTTP completions)
  // until the predicate holds or `seconds` of real time pass. Answers the
  // predicate's last value; wrap it in ASSERT_TRUE. The limit is a watchdog
  // that only a fault reaches, however busy the machine.
  bool waitFor(const std::function<bool()>& predicate, double seconds = kWatchdogSeconds);
  // Turns the loop for a short real time so that late or duplicate callbacks
  // would show (use after a completion to check that no second one comes).
  void settle(double seconds = 0.2);

  // The sandbox root of this test (Documents, Library/Caches, ... below it).
  std::string sandboxRoot;
};
