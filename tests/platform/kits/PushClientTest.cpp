/*
 * Exercises the shared PushClient object: registering a channel and a device token, and binding,
 * where each handler waits in a queue until completeBind answers it. PushClient::shared() returns
 * the same object to every fixture, so each test is wrapped in resetForTesting; otherwise
 * registrations and waiting handlers would carry over into the next test. Answers are checked only
 * after loop().runUntilIdle(), because completeBind posts each handler to the main loop instead of
 * calling it inline.
 */
#include "kits/PushClient.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "support/OrbentaTest.h"

namespace {

class PushClientTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    client->resetForTesting();
  }
  void TearDown() override {
    client->resetForTesting();
    OrbentaTest::TearDown();
  }
  std::shared_ptr<PushClient> client = PushClient::shared();
};

TEST_F(PushClientTest, RecordsTheRegistration) {
  EXPECT_FALSE(client->isChannelRegistered());
  EXPECT_TRUE(client->launchOptions().is_null());
  EXPECT_EQ(client->deviceTokenHex(), "");

  const nlohmann::json options = {
      {"UIApplicationLaunchOptionsRemoteNotificationKey", {{"id", "42"}, {"aps", {{"alert", "标题"}}}}}};
  client->registerChannel(options, "AbCdEfGhIjKlMnOpQrStUvWx", PushModeProduction, std::nullopt, std::nullopt,
                          std::nullopt, false);
  // The token is four raw bytes, one of them NUL, so the length-taking std::string constructor is
  // required. It must read back as lowercase hex, two digits per byte.
  client->registerDeviceToken(std::string("\x00\x1f\xa0\xff", 4));

  EXPECT_TRUE(client->isChannelRegistered());
  EXPECT_EQ(client->launchOptions(), options);
  EXPECT_EQ(client->apiKey(), "AbCdEfGhIjKlMnOpQrStUvWx");
  EXPECT_EQ(client->pushMode(), PushModeProduction);
  EXPECT_EQ(client->firstAction(), std::nullopt);
  EXPECT_EQ(client->secondAction(), std::nullopt);
  EXPECT_EQ(client->category(), std::nullopt);
  EXPECT_FALSE(client->isDebug());
  EXPECT_EQ(client->deviceTokenHex(), "001fa0ff");
  // The journal records the push mode as text but never the API key.
  EXPECT_EQ(client->calls(), (std::vector<std::string>{"registerChannel:production", "registerDeviceToken"}));

  // The description and every journal entry are joined so that one search proves the API key is in
  // none of them.
  std::string everything = client->description();
  for (const auto& call : client->calls()) everything += call;
  EXPECT_EQ(everything.find("AbCdEfGhIjKlMnOpQrStUvWx"), std::string::npos);
}

TEST_F(PushClientTest, BindingWaitsForItsAnswerAndGetsItOnTheMainQueue) {
  struct Answer {
    nlohmann::json result;
    std::shared_ptr<NSError> error;
  };
  std::vector<std::pair<int, Answer>> answers;
  // Handlers queue in the order given. The int tag lets the checks below confirm that answers
  // reach them first in, first out.
  client->bindChannelWithCompleteHandler([&](const nlohmann::json& result, const std::shared_ptr<NSError>& error) {
    answers.push_back({1, {result, error}});
  });
  client->bindChannelWithCompleteHandler([&](const nlohmann::json& result, const std::shared_ptr<NSError>& error) {
    answers.push_back({2, {result, error}});
  });
  EXPECT_EQ(client->pendingBindCount(), 2u);
  loop().runUntilIdle();
  EXPECT_TRUE(answers.empty()) << "nothing answers by itself";

  const auto failure = NSError::withDescription("PushErrorDomain", 30607, "bind failed");
  // Each completeBind answers the oldest waiting handler and returns true. With nothing waiting,
  // it returns false.
  ASSERT_TRUE(client->completeBind({{"channel_id", "12345"}}, nullptr));
  ASSERT_TRUE(client->completeBind(nullptr, failure));
  EXPECT_FALSE(client->completeBind(nullptr, nullptr)) << "nothing left to answer";
  EXPECT_TRUE(answers.empty()) << "answers are not delivered inline";

  loop().runUntilIdle();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].first, 1);
  EXPECT_EQ(answers[0].second.result["channel_id"], "12345");
  EXPECT_EQ(answers[0].second.error, nullptr);
  EXPECT_EQ(answers[1].first, 2);
  EXPECT_EQ(answers[1].second.error, failure);
  EXPECT_EQ(client->pendingBindCount(), 0u);
}

TEST_F(PushClientTest, EmptyCompletionAndResetAreSafe) {
  // A null handler still takes a place in the queue, so completeBind returns true, and running the
  // loop must not try to call it.
  client->bindChannelWithCompleteHandler(nullptr);
  EXPECT_TRUE(client->completeBind(nullptr, nullptr));
  loop().runUntilIdle();

  bool called = false;
  client->bindChannelWithCompleteHandler(
      [&](const nlohmann::json&, const std::shared_ptr<NSError>&) { called = true; });
  // Reset drops the waiting handler without answering it, so it is never called.
  client->resetForTesting();
  EXPECT_EQ(client->pendingBindCount(), 0u);
  EXPECT_FALSE(client->completeBind(nullptr, nullptr));
  loop().runUntilIdle();
  EXPECT_FALSE(called);
}

}  // namespace
