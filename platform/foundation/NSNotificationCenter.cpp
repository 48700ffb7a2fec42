#include "foundation/NSNotificationCenter.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <typeinfo>
#include <vector>

// ---------------------------------------------------------------- NSNotification

NSNotification::NSNotification(std::string name, std::shared_ptr<NSObject> object, NSNotificationUserInfo userInfo)
    : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}

std::optional<std::string> NSNotification::userInfoString(const std::string& key) const {
  if (const auto* text = userInfoValue<std::string>(key)) return *text;
  if (const auto* text = userInfoValue<const char*>(key)) {
    if (*text) return std::string(*text);
  }
  return std::nullopt;
}

namespace {
template <class T, class Out>
bool readNumber(const std::any& value, Out& out) {
  if (const T* v = std::any_cast<T>(&value)) {
    out = static_cast<Out>(*v);
    return true;
  }
  return false;
}

template <class Out>
std::optional<Out> numberOf(const std::any& value) {
  Out out{};
  if (readNumber<int>(value, out) || readNumber<long>(value, out) || readNumber<long long>(value, out) ||
      readNumber<unsigned>(value, out) || readNumber<unsigned long>(value, out) ||
      readNumber<unsigned long long>(value, out) || readNumber<short>(value, out) || readNumber<bool>(value, out) ||
      readNumber<float>(value, out) || readNumber<double>(value, out)) {
    return out;
  }
  return std::nullopt;
}
}  // namespace

std::optional<long long> NSNotification::userInfoInteger(const std::string& key) const {
  auto it = userInfo_.find(key);
  if (it == userInfo_.end()) return std::nullopt;
  const std::any& value = it->second;
  if (value.type() == typeid(float) || value.type() == typeid(double)) {
    const double v = *numberOf<double>(value);
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<long long>(v);  // truncated toward zero
  }
  return numberOf<long long>(value);
}

std::optional<double> NSNotification::userInfoDouble(const std::string& key) const {
  auto it = userInfo_.find(key);
  if (it == userInfo_.end()) return std::nullopt;
  return numberOf<double>(it->second);
}

std::string NSNotification::description() const {
  std::string text = "NSConcreteNotification {name = " + name_;
  if (object_) text += "; object = " + object_->description();
  if (!userInfo_.empty()) {
    text += "; userInfo = {";
    bool first = true;
    for (const auto& [key, value] : userInfo_) {
      if (!first) text += ", ";
      first = false;
      text += key;
      if (auto s = userInfoString(key)) {
        text += " = " + *s;
      }
    }
    text += "}";
  }
  return text + "}";
}

// ---------------------------------------------------------------- NSNotificationCenter

namespace {
struct Registration {
  std::uint64_t id;
  std::string name;
  const NSObject* sender;
  NSNotificationCenter::Block block;
  std::atomic<bool> active{true};
};
}  // namespace

struct NSNotificationCenter::State {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Registration>> registrations;
  std::uint64_t nextId = 1;

  void remove(std::uint64_t id) {
    std::shared_ptr<Registration> removed;  // destroyed outside the lock
    {
      std::lock_guard lock(mutex);
      for (auto it = registrations.begin(); it != registrations.end(); ++it) {
        if ((*it)->id == id) {
          (*it)->active = false;
          removed = std::move(*it);
          registrations.erase(it);
          break;
        }
      }
    }
  }
};

NSNotificationCenter::NSNotificationCenter() : state_(std::make_shared<State>()) {}

NSNotificationCenter::~NSNotificationCenter() {
  std::vector<std::shared_ptr<Registration>> all;
  {
    std::lock_guard lock(state_->mutex);
    all.swap(state_->registrations);
  }
  for (auto& r : all) r->active = false;
}

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  // Never destroyed: tokens held by long-lived objects may end after exit begins.
  static auto* center = new NSNotificationCenter();
  return *center;
}

Subscription NSNotificationCenter::addObserverForName(const std::string& name, const NSObject* sender, Block block) {
  if (!block) return {};
  auto registration = std::make_shared<Registration>();
  registration->name = name;
  registration->sender = sender;
  registration->block = std::move(block);
  {
    std::lock_guard lock(state_->mutex);
    registration->id = state_->nextId++;
    state_->registrations.push_back(registration);
  }
  std::weak_ptr<State> weakState = state_;
  const std::uint64_t id = registration->id;
  return Subscription([weakState, id] {
    if (auto state = weakState.lock()) state->remove(id);
  });
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
  std::vector<std::shared_ptr<Registration>> targets;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& r : state_->registrations) {
      if (!r->name.empty() && r->name != notification.name()) continue;
      if (r->sender && r->sender != notification.object().get()) continue;
      targets.push_back(r);
    }
  }
  for (const auto& r : targets) {
    // Skips observers removed by an earlier observer of this same notification.
    if (r->active) r->block(notification);
  }
}

void NSNotificationCenter::postNotificationName(const std::string& name, std::shared_ptr<NSObject> object,
                                                NSNotificationUserInfo userInfo) {
  postNotification(NSNotification(name, std::move(object), std::move(userInfo)));
}

std::size_t NSNotificationCenter::observerCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->registrations.size();
}
