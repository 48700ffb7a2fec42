#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "support/Watchdog.h"

// Base fixture of every test that touches the run loop, the sandbox or the
// network. Each test gets:
//  - the main run loop reset to the virtual clock, nothing pending;
//  - a fresh temporary sandbox root (removed afterwards);
//  - waitFor() to turn the loop while real I/O completes.
// After the test, every HTTP request still in flight is cancelled and its
// callbacks dropped, so nothing of one test runs in the next.
class OrbentaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  RunLoop& loop() { return RunLoop::main(); }
  // Turns the main run loop (running posted work such as HTTP completions)
  // until the predicate holds or `seconds` of real time pass. Answers the
  // predicate's last value; wrap it in ASSERT_TRUE. The limit is a watchdog
  // that only a fault reaches, however busy the machine.
  bool waitFor(const std::function<bool()>& predicate, double seconds = kWatchdogSeconds);
  // Turns the main run loop until what the test set going has ended: no
  // HTTP request in flight (nor its reply being parsed), no picture being
  // decoded, nothing posted and no timer due on the clock. Only then does a
  // check that something did not happen (a second completion, a request not
  // sent) mean what it says. With requestsInFlight, that many requests may
  // stay in flight (those a held portal keeps waiting), and no more. Answers
  // whether it came to rest before the watchdog.
  bool waitUntilIdle(std::size_t requestsInFlight = 0, double seconds = kWatchdogSeconds);
  // Whether that is so now (waitUntilIdle's condition).
  static bool isIdle(std::size_t requestsInFlight = 0);
  // Waits until the HTTP worker has freed what it was given to free (a
  // parsed reply let go), before a test reads how much memory is still held.
  bool waitForWorkerReleases();

  // The sandbox root of this test (Documents, Library/Caches, ... below it).
  std::string sandboxRoot;
};
