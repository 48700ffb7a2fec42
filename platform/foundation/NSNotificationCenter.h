#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"
#include "foundation/Subscription.h"

// User info of a notification: keys in sorted order, each value any copyable
// C++ value (std::string, a number, a bool, a geometry value, a
// std::shared_ptr to an object...). Read values back with the typed helpers
// of NSNotification.
using NSNotificationUserInfo = std::map<std::string, std::any>;

// A posted notification: its name, the sending object (may be null) and its
// user info.
class NSNotification : public NSObject {
 public:
  NSNotification(std::string name, std::shared_ptr<NSObject> object = nullptr, NSNotificationUserInfo userInfo = {});

  const std::string& name() const { return name_; }
  const std::shared_ptr<NSObject>& object() const { return object_; }
  // The sender cast to a concrete type; null when absent or of another type.
  template <class T>
  std::shared_ptr<T> objectAs() const {
    return std::dynamic_pointer_cast<T>(object_);
  }

  // The user-info value under key when it holds exactly a T; null otherwise.
  template <class T>
  const T* userInfoValue(const std::string& key) const {
    auto it = userInfo_.find(key);
    return it == userInfo_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  // A text value (std::string or const char*); absent for anything else.
  std::optional<std::string> userInfoString(const std::string& key) const;
  // A numeric value (any integer or floating type, or bool) as an integer
  // (floating values truncated); absent when missing or not a number.
  std::optional<long long> userInfoInteger(const std::string& key) const;
  // A numeric value as a double; absent when missing or not a number.
  std::optional<double> userInfoDouble(const std::string& key) const;

  std::string description() const override;

 private:
  std::string name_;
  std::shared_ptr<NSObject> object_;
  NSNotificationUserInfo userInfo_;
};

// Delivers notifications to the observers registered for their name.
//
// - addObserver answers a token; the registration lasts until the token is
//   destroyed or cancelled (it may outlive the centre safely).
// - An empty name observes every notification. A sender filter observes only
//   notifications whose object is that very object (compared by identity; the
//   filter does not keep the sender alive); a null filter accepts any sender.
// - Delivery is synchronous, on the posting thread, in registration order.
//   Observers may add or remove registrations (their own or others') while a
//   notification is delivered: a removed observer is not called afterwards,
//   an observer added during delivery first hears the next notification.
// - Registration and posting are safe from any thread.
class NSNotificationCenter : public NSObject {
 public:
  using Block = std::function<void(const NSNotification&)>;

  NSNotificationCenter();
  ~NSNotificationCenter() override;

  // The process's default centre; lives for the whole process.
  static NSNotificationCenter& defaultCenter();

  [[nodiscard]] Subscription addObserverForName(const std::string& name, const NSObject* sender, Block block);
  [[nodiscard]] Subscription addObserverForName(const std::string& name, Block block) {
    return addObserverForName(name, nullptr, std::move(block));
  }

  void postNotification(const NSNotification& notification);
  void postNotificationName(const std::string& name, std::shared_ptr<NSObject> object = nullptr,
                            NSNotificationUserInfo userInfo = {});

  // Registrations currently active (tests and diagnostics).
  std::size_t observerCount() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};
