/*
 * Tests the Reachability monitors against a simulated network status. Each test resets the main
 * run loop and Reachability's shared state before and after it runs. The first test sets each
 * status in turn and checks what an internet-connection monitor and a local WiFi monitor report.
 * The second checks which monitors are told of a change on the main loop, and when.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSNotificationCenter.h"
#include "foundation/RunLoop.h"
#include "net/Reachability.h"

namespace {

class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().resetForTesting();
    Reachability::resetForTesting();
  }
  void TearDown() override {
    Reachability::resetForTesting();
    RunLoop::main().resetForTesting();
  }
};

TEST_F(ReachabilityTest, MonitorsAnswerTheNetworkByKind) {
  struct Case {
    NetworkStatus network;
    NetworkStatus internet;
    NetworkStatus wifi;
  };
  // After the reset the simulated network starts out as WiFi.
  EXPECT_EQ(Reachability::networkStatus(), ReachableViaWiFi);
  for (const auto& c :
       {Case{ReachableViaWiFi, ReachableViaWiFi, ReachableViaWiFi},
        Case{ReachableViaWWAN, ReachableViaWWAN, NotReachable}, Case{NotReachable, NotReachable, NotReachable}}) {
    SCOPED_TRACE(c.network);
    Reachability::setNetworkStatus(c.network);
    EXPECT_EQ(Reachability::reachabilityForInternetConnection()->currentReachabilityStatus(), c.internet);
    EXPECT_EQ(Reachability::reachabilityForLocalWiFi()->currentReachabilityStatus(), c.wifi);
  }
}

TEST_F(ReachabilityTest, OnlyStartedMonitorsAreToldOnTheMainLoop) {
  auto started = Reachability::reachabilityForInternetConnection();
  auto stopped = Reachability::reachabilityForLocalWiFi();
  // Same kind as started, but its notifier never starts, so it must never appear among the
  // senders.
  auto idle = Reachability::reachabilityForInternetConnection();
  started->startNotifier();
  stopped->startNotifier();
  stopped->stopNotifier();
  std::vector<const NSObject*> senders;
  auto observer = NSNotificationCenter::defaultCenter().addObserverForName(
      kReachabilityChangedNotification, [&](const NSNotification& note) { senders.push_back(note.object().get()); });

  Reachability::setNetworkStatus(ReachableViaWWAN);
  // The change is queued rather than posted at once, so nothing arrives until the main loop runs.
  EXPECT_TRUE(senders.empty());
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(senders, std::vector<const NSObject*>{started.get()});

  // The same network again, or a change after the monitor stopped, tells nobody.
  Reachability::setNetworkStatus(ReachableViaWWAN);
  // Stopping here means the NotReachable change finds no started monitor.
  started->stopNotifier();
  Reachability::setNetworkStatus(NotReachable);
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(senders.size(), 1u);
}

}  // namespace
