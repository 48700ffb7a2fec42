#pragma once

// Fixture and helpers for tests of the portal client and everything built on
// it. Header-only: include it only from test folders whose executable links
// the portal library (tests/portal, tests/framework, tests/shell, ...).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "foundation/RunLoop.h"
#include "net/HTTPOperationQueue.h"
#include "portal/FCHTTPClient.h"
#include "portal/Settings.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"

// A test with a loopback portal as the server root of the settings and a
// fresh FCHTTPClient::sharedClient() on its API base URL
// (portal.rootURL() + "do/myapi").
//
//   TEST_F(NewsRequestsTest, ...) {
//     portal.replyJSON(apiPath("xwimg.php"), R"({"status":1,"list":[]})");
//     ResultRecorder<std::vector<std::shared_ptr<VQImageObj>>> done;
//     FCHTTPClient::sharedClient()->newsBannderWithFid_completion("3", done.completion());
//     ASSERT_TRUE(waitFor([&] { return done.called(); }));
//     EXPECT_EQ(portal.lastRequest(apiPath("xwimg.php"))->query.at("id"), "3");
//   }
class PortalTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    Settings::resetForTesting();
    Settings::setServerRoot(portal.rootURL());
    FCHTTPClient::resetSharedClientForTesting();
  }
  void TearDown() override {
    FCHTTPClient::resetSharedClientForTesting();
    Settings::resetForTesting();
    OrbentaTest::TearDown();
  }

  // Turns the loop until every request of the portal client has had its
  // reply handed to the one that asked (none waits in its queue).
  bool waitForPortalReplies() {
    return waitFor([] { return FCHTTPClient::sharedClient()->operationQueue()->operationCount() == 0; });
  }

  // The portal path of an API endpoint: "/do/myapi/" + name.
  static std::string apiPath(const std::string& name) { return "/do/myapi/" + name; }

  TestPortal portal;
};

// Records the calls of a (result, error) completion: how many, whether any
// ran off the main thread, and the last result and error. Result is the
// completion's first parameter type; the recorder keeps a copy of it.
//
//   ResultRecorder<std::shared_ptr<FCUser>> done;          // (user, error)
//   client->loginWithUserName_pass_completion("a", "b", done.completion());
template <class Result>
struct ResultRecorder {
  int calls = 0;
  bool offMainThread = false;
  std::optional<std::decay_t<Result>> result;
  std::shared_ptr<NSError> error;

  std::function<void(Result, std::shared_ptr<NSError>)> completion() {
    return [this](Result value, std::shared_ptr<NSError> e) {
      ++calls;
      offMainThread |= !RunLoop::main().isMainThread();
      result = std::move(value);
      error = std::move(e);
    };
  }
  bool called() const { return calls > 0; }
};

// The same for the JSON completions of the portal client (XBWebRequestCompletion):
// the reply is copied (absent when the completion got none).
struct ReplyRecorder {
  int calls = 0;
  bool offMainThread = false;
  std::optional<nlohmann::json> reply;
  std::shared_ptr<NSError> error;

  XBWebRequestCompletion completion() {
    return [this](const nlohmann::json* value, std::shared_ptr<NSError> e) {
      ++calls;
      offMainThread |= !RunLoop::main().isMainThread();
      reply = value ? std::optional<nlohmann::json>(*value) : std::nullopt;
      error = std::move(e);
    };
  }
  bool called() const { return calls > 0; }
  // The error's domain and code as "domain code" ("" without an error), for
  // compact expectations.
  std::string errorKey() const { return error ? error->domain() + " " + std::to_string(error->code()) : ""; }
};
