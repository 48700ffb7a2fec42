/*
 * A notification centre calls observers synchronously, in the order they registered, matching by
 * name (an empty name hears every post) and optionally by one sender. Registering returns a
 * Subscription whose destruction or cancel ends it, even during delivery or after the centre is
 * gone. A notification carries a userInfo map read through typed accessors.
 */
#include "foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// An empty NSObject subtype, so senders can be passed as shared pointers and compared by identity.
struct Sender : NSObject {};

TEST(NSNotificationCenterTest, DeliversByNameAndSenderFilter) {
  NSNotificationCenter center;
  auto a = std::make_shared<Sender>();
  auto b = std::make_shared<Sender>();
  std::vector<std::string> heard;
  auto anySender = center.addObserverForName("Ping", [&](const NSNotification& n) {
    heard.push_back("any:" + std::string(n.object() == a ? "a" : n.object() == b ? "b" : "nil"));
  });
  // Filtered to sender a by its raw pointer: posts from b or with no sender skip this observer.
  auto onlyA = center.addObserverForName("Ping", a.get(), [&](const NSNotification& n) { heard.push_back("onlyA"); });
  auto everything = center.addObserverForName("", [&](const NSNotification& n) { heard.push_back("all:" + n.name()); });

  center.postNotificationName("Ping", a);
  center.postNotificationName("Ping", b);
  center.postNotificationName("Ping");
  center.postNotificationName("Other");
  // For each post the observers run in registration order, so the catch-all, registered last,
  // closes each post's group.
  EXPECT_EQ(heard, (std::vector<std::string>{"any:a", "onlyA", "all:Ping", "any:b", "all:Ping", "any:nil", "all:Ping",
                                             "all:Other"}));
}

TEST(NSNotificationCenterTest, TokenEndsTheRegistration) {
  NSNotificationCenter center;
  int calls = 0;
  {
    // The token's destructor ends the registration when this scope closes, which brings
    // observerCount back to 0.
    auto token = center.addObserverForName("Ping", [&](const NSNotification&) { ++calls; });
    center.postNotificationName("Ping");
    EXPECT_EQ(center.observerCount(), 1u);
  }
  center.postNotificationName("Ping");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(center.observerCount(), 0u);

  auto token = center.addObserverForName("Ping", [&](const NSNotification&) { ++calls; });
  token.cancel();
  center.postNotificationName("Ping");
  EXPECT_EQ(calls, 1);
}

TEST(NSNotificationCenterTest, ObserversMayRemoveThemselvesAndOthersDuringDelivery) {
  NSNotificationCenter center;
  std::vector<std::string> heard;
  Subscription first, second, third, added;
  first = center.addObserverForName("Ping", [&](const NSNotification&) {
    heard.push_back("first");
    first.cancel();   // itself
    second.cancel();  // a later one: must not be called now
    // An observer added during delivery is not called for the post under way; it first hears the
    // next post, after third.
    added = center.addObserverForName("Ping", [&](const NSNotification&) { heard.push_back("added"); });
  });
  second = center.addObserverForName("Ping", [&](const NSNotification&) { heard.push_back("second"); });
  third = center.addObserverForName("Ping", [&](const NSNotification&) { heard.push_back("third"); });

  center.postNotificationName("Ping");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
  heard.clear();
  center.postNotificationName("Ping");
  // first cancelled itself, so the second post reaches only third and then added.
  EXPECT_EQ(heard, (std::vector<std::string>{"third", "added"}));
}

TEST(NSNotificationCenterTest, TokenMayOutliveTheCentre) {
  Subscription token;
  {
    NSNotificationCenter center;
    token = center.addObserverForName("Ping", [](const NSNotification&) {});
  }
  token.cancel();  // must not touch the destroyed centre
  SUCCEED();
}

TEST(NSNotificationCenterTest, UserInfoReadings) {
  auto object = std::make_shared<Sender>();
  NSNotification n("Radio", nullptr,
                   {{"keyStatus", std::string("UIEventSubtypeRemoteControlPlay")},
                    {"literal", "text"},
                    {"orientation", 3},
                    {"duration", 0.25},
                    {"flag", true},
                    {"record", std::static_pointer_cast<NSObject>(object)}});
  EXPECT_EQ(n.userInfoString("keyStatus"), "UIEventSubtypeRemoteControlPlay");
  EXPECT_EQ(n.userInfoString("literal"), "text");
  // userInfoString gives only string values, whether std::string or a literal, and nullopt for a
  // number. userInfoInteger takes ints and bools, truncates 0.25 to 0, and gives nullopt for text
  // or a missing key.
  EXPECT_EQ(n.userInfoString("orientation"), std::nullopt);
  EXPECT_EQ(n.userInfoInteger("orientation"), 3);
  EXPECT_EQ(n.userInfoInteger("duration"), 0);
  EXPECT_EQ(n.userInfoDouble("duration"), 0.25);
  EXPECT_EQ(n.userInfoInteger("flag"), 1);
  EXPECT_EQ(n.userInfoInteger("keyStatus"), std::nullopt);
  EXPECT_EQ(n.userInfoInteger("missing"), std::nullopt);
  // userInfoValue<T> returns a pointer to the stored value only when it holds exactly T, and
  // nullptr otherwise.
  ASSERT_NE(n.userInfoValue<std::shared_ptr<NSObject>>("record"), nullptr);
  EXPECT_EQ(*n.userInfoValue<std::shared_ptr<NSObject>>("record"), object);
  EXPECT_EQ(n.userInfoValue<int>("keyStatus"), nullptr);
}

TEST(NSNotificationCenterTest, DefaultCentreDeliversOnThePostingThread) {
  auto& center = NSNotificationCenter::defaultCenter();
  std::atomic<bool> onWorker{false};
  std::thread::id worker;
  auto token = center.addObserverForName(
      "FromThread", [&](const NSNotification&) { onWorker = std::this_thread::get_id() == worker; });
  // The post runs on another thread and the observer records whether it ran on that same thread,
  // so delivery happens in the poster's thread.
  std::thread t([&] {
    worker = std::this_thread::get_id();
    center.postNotificationName("FromThread");
  });
  t.join();
  EXPECT_TRUE(onWorker);
}

}  // namespace
