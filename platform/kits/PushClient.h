#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/NSObject.h"
#include "media/CallRecord.h"

class NSError;

// Which push servers the channel uses.
enum PushMode {
  PushModeDevelopment = 0,
  PushModeProduction = 1,
};

// Stand-in for the push-notification client: it keeps what the application
// registers (channel, API key, mode, launch options, device token) and holds
// every channel binding until a test or a person answers it; the answer
// reaches the binding's completion on the main queue. The API key is kept in
// memory only: never logged, never in calls() or description(). Main thread
// only.
class PushClient : public NSObject {
 public:
  using BindCompletion = std::function<void(const nlohmann::json& result, const std::shared_ptr<NSError>& error)>;

  static std::shared_ptr<PushClient> shared();
  PushClient();
  ~PushClient() override;

  // Registers the application's push channel. The actions and the category
  // are the identifiers of the notification actions offered (absent: none).
  void registerChannel(const nlohmann::json& launchOptions, std::string apiKey, PushMode pushMode,
                       std::optional<std::string> firstAction, std::optional<std::string> secondAction,
                       std::optional<std::string> category, bool isDebug);
  // Hands over the device token the platform issued (its bytes).
  void registerDeviceToken(std::string deviceToken);
  // Binds the channel to this device; the completion waits for the answer
  // (completeBind). An empty completion is allowed.
  void bindChannelWithCompleteHandler(BindCompletion completion);

  bool isChannelRegistered() const { return registered_; }
  const std::string& apiKey() const { return apiKey_; }
  PushMode pushMode() const { return pushMode_; }
  // The launch options given at registration (null before).
  const nlohmann::json& launchOptions() const;
  const std::optional<std::string>& firstAction() const { return firstAction_; }
  const std::optional<std::string>& secondAction() const { return secondAction_; }
  const std::optional<std::string>& category() const { return category_; }
  bool isDebug() const { return debug_; }
  // The token as lower-case hexadecimal ("" before registerDeviceToken).
  std::string deviceTokenHex() const;

  // --- The outside ---
  // Bindings waiting for their answer.
  std::size_t pendingBindCount() const { return pending_.size(); }
  // Answers the oldest waiting binding: its completion receives the result
  // and the error on the main queue. Answers false when none waits.
  bool completeBind(const nlohmann::json& result, std::shared_ptr<NSError> error);

  // --- Record ---
  // "registerChannel:<mode>", "registerDeviceToken", "bindChannel",
  // "completeBind:<ok|error>" in order (no key, no token).
  const std::vector<std::string>& calls() const { return record_.calls(); }
  void setCallObserver(CallRecord::Observer observer) { record_.setObserver(std::move(observer)); }
  // Forgets the registration, the token, the waiting bindings and the record.
  void resetForTesting();

  std::string description() const override;

 private:
  bool registered_ = false;
  std::string apiKey_;
  PushMode pushMode_ = PushModeDevelopment;
  std::unique_ptr<nlohmann::json> launchOptions_;
  std::optional<std::string> firstAction_, secondAction_, category_;
  bool debug_ = false;
  std::optional<std::string> deviceToken_;
  std::deque<BindCompletion> pending_;
  CallRecord record_;
};
