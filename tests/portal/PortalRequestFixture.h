#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "portal/FCHTTPClient.h"
#include "portal/Settings.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"

// A test with a loopback portal behind the shared portal client.
class PortalRequestFixture : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    Settings::resetForTesting();
    Settings::setServerRoot(portal.rootURL());
    FCHTTPClient::resetSharedClientForTesting();
    client = FCHTTPClient::sharedClient();
  }
  void TearDown() override {
    // A late second call of any completion would show now.
    EXPECT_TRUE(waitUntilIdle());
    for (const auto& outcome : tracked_) EXPECT_LE(outcome->calls, 1) << "the completion runs exactly once";
    tracked_.clear();
    client.reset();
    FCHTTPClient::resetSharedClientForTesting();
    Settings::resetForTesting();
    OrbentaTest::TearDown();
  }

  // What a request delivered to its completion.
  struct Outcome {
    virtual ~Outcome() = default;
    int calls = 0;
    bool onMainThread = true;
    std::shared_ptr<NSError> error;

    bool done() const { return calls > 0; }
    // The localized description of the error, or "" without one.
    std::string description() const { return error ? error->localizedDescription() : ""; }
  };

  // Counts a completion call (and where it ran).
  void record(Outcome& outcome, std::shared_ptr<NSError> error) {
    ++outcome.calls;
    outcome.onMainThread = outcome.onMainThread && std::this_thread::get_id() == testThread_;
    outcome.error = std::move(error);
  }

  // A new outcome that lives until the end of the test, when a second call
  // of its completion would still be caught.
  template <class T>
  T& track() {
    tracked_.push_back(std::make_unique<T>());
    return static_cast<T&>(*tracked_.back());
  }

  // Waits for the completion.
  void finish(const Outcome& outcome) {
    ASSERT_TRUE(waitFor([&] { return outcome.done(); })) << "no completion";
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
  }

  // The code-5 description of a whole reply given as JSON text.
  static std::string wholeReply(const std::string& body) {
    const auto parsed = nlohmann::json::parse(body);
    return "Response Param Error[" + JSON::description(&parsed) + "]";
  }

  static void expectCode5(const Outcome& outcome, const std::string& description) {
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->domain(), XBWebRequestErrorDomain);
    EXPECT_EQ(outcome.error->code(), 5);
    EXPECT_EQ(outcome.error->localizedDescription(), description);
    EXPECT_EQ(outcome.error->userInfo().size(), 1u);
  }

  TestPortal portal;
  std::shared_ptr<FCHTTPClient> client;

 private:
  std::thread::id testThread_ = std::this_thread::get_id();
  std::vector<std::unique_ptr<Outcome>> tracked_;
};
