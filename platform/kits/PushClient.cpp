/*
 * Keeps a process-wide push client's registration settings and device token in memory and queues
 * the completions of bind requests. Each call appends a name to record_, so tests can check which
 * calls happened and in what order. bindChannelWithCompleteHandler queues its completion;
 * completeBind answers the oldest one, first in first out, by posting it to the main run loop.
 * resetForTesting returns every field to its starting value.
 */
#include "kits/PushClient.h"

#include <nlohmann/json.hpp>

#include "foundation/HexText.h"
#include "foundation/NSError.h"
#include "foundation/RunLoop.h"

PushClient::PushClient() : launchOptions_(std::make_unique<nlohmann::json>()) {}
PushClient::~PushClient() = default;

std::shared_ptr<PushClient> PushClient::shared() {
  // Created on the first call; every later call answers the same instance.
  static const std::shared_ptr<PushClient> client = std::make_shared<PushClient>();
  return client;
}

void PushClient::registerChannel(const nlohmann::json& launchOptions, std::string apiKey, PushMode pushMode,
                                 std::optional<std::string> firstAction, std::optional<std::string> secondAction,
                                 std::optional<std::string> category, bool isDebug) {
  // The mode is recorded by name, so two registrations in different modes can be told apart in the
  // record.
  record_.add(std::string("registerChannel:") + (pushMode == PushModeProduction ? "production" : "development"));
  registered_ = true;
  *launchOptions_ = launchOptions;
  apiKey_ = std::move(apiKey);
  pushMode_ = pushMode;
  firstAction_ = std::move(firstAction);
  secondAction_ = std::move(secondAction);
  category_ = std::move(category);
  debug_ = isDebug;
}

void PushClient::registerDeviceToken(std::string deviceToken) {
  record_.add("registerDeviceToken");
  deviceToken_ = std::move(deviceToken);
}

void PushClient::bindChannelWithCompleteHandler(BindCompletion completion) {
  record_.add("bindChannel");
  pending_.push_back(std::move(completion));
}

const nlohmann::json& PushClient::launchOptions() const { return *launchOptions_; }

std::string PushClient::deviceTokenHex() const {
  if (!deviceToken_) return "";
  // Empty without a token; otherwise HexText of the stored token.
  return HexText(*deviceToken_);
}

bool PushClient::completeBind(const nlohmann::json& result, std::shared_ptr<NSError> error) {
  // Recorded even when nothing is pending, in which case it answers false.
  record_.add(std::string("completeBind:") + (error ? "error" : "ok"));
  if (pending_.empty()) return false;
  BindCompletion completion = std::move(pending_.front());
  pending_.pop_front();
  // A null completion is still dequeued and counts as answered, but nothing is posted.
  if (completion) {
    // Result and error are captured by value, so the completion runs on a later run-loop pass,
    // after completeBind has returned.
    RunLoop::main().post(
        [completion = std::move(completion), result, error = std::move(error)] { completion(result, error); });
  }
  return true;
}

void PushClient::resetForTesting() {
  registered_ = false;
  apiKey_.clear();
  pushMode_ = PushModeDevelopment;
  *launchOptions_ = nullptr;
  firstAction_.reset();
  secondAction_.reset();
  category_.reset();
  debug_ = false;
  deviceToken_.reset();
  pending_.clear();
  record_.clear();
}

std::string PushClient::description() const {
  return std::string("<PushClient") + (registered_ ? " registered" : "") + (deviceToken_ ? " token" : "") +
         " pending=" + std::to_string(pending_.size()) + ">";
}
