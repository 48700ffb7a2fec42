/*
 * Keeps a process-wide connected flag and a map of observers, and tells the observers of each
 * change on the main run loop. setConnected posts one call for each observer id present at the
 * change; each call looks its id up under the mutex when it runs, so a subscription cancelled in
 * between is skipped. The remaining functions build NSURLErrorDomain errors and tell http and
 * https URLs from others.
 */
#include "foundation/DeviceNetwork.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include <glib.h>

#include "foundation/NSError.h"
#include "foundation/RunLoop.h"

namespace {

struct DeviceNetworkState {
  std::atomic<bool> connected{true};
  std::mutex mutex;
  // Ids start at 1 and are not reused while the process runs.
  std::uint64_t nextObserver = 1;
  // Shared with the posted calls, which look an observer up when they run:
  // one cancelled in between is not called.
  std::shared_ptr<std::map<std::uint64_t, std::function<void(bool)>>> observers =
      std::make_shared<std::map<std::uint64_t, std::function<void(bool)>>>();
};

DeviceNetworkState& deviceNetworkState() {
  // Never deleted, so it outlives static destruction at exit.
  static auto* state = new DeviceNetworkState();  // other threads may ask until the process ends
  return *state;
}

std::shared_ptr<NSError> deviceNetworkError(long code, const char* description, const std::string& url) {
  NSError::UserInfo info{{NSLocalizedDescriptionKey, description}};
  // The failing URL is added only when given.
  if (!url.empty()) info.emplace_back("NSErrorFailingURLStringKey", url);
  return NSError::errorWithDomain(NSURLErrorDomain, code, std::move(info));
}

}  // namespace

bool DeviceNetwork::isConnected() { return deviceNetworkState().connected.load(); }

void DeviceNetwork::setConnected(bool connected) {
  auto& state = deviceNetworkState();
  // exchange makes a repeated value do nothing, and two callers setting opposite values each see
  // one change.
  if (state.connected.exchange(connected) == connected) return;
  std::vector<std::uint64_t> ids;
  std::shared_ptr<std::map<std::uint64_t, std::function<void(bool)>>> observers;
  {
    std::lock_guard lock(state.mutex);
    observers = state.observers;
    // Ids are gathered under the lock; the posting happens outside it.
    for (const auto& entry : *observers) ids.push_back(entry.first);
  }
  for (auto id : ids) {
    RunLoop::main().post([id, observers, connected] {
      std::function<void(bool)> observer;
      {
        // The function is copied under the lock and called without it, so an observer can
        // subscribe or cancel without locking the non-recursive mutex twice.
        std::lock_guard lock(deviceNetworkState().mutex);
        auto found = observers->find(id);
        if (found == observers->end()) return;
        observer = found->second;
      }
      observer(connected);
    });
  }
}

Subscription DeviceNetwork::observe(std::function<void(bool connected)> observer) {
  // An empty function is never stored and gets an empty subscription.
  if (!observer) return {};
  auto& state = deviceNetworkState();
  std::lock_guard lock(state.mutex);
  const std::uint64_t id = state.nextObserver++;
  state.observers->emplace(id, std::move(observer));
  return Subscription([id] {
    auto& state = deviceNetworkState();
    std::lock_guard lock(state.mutex);
    state.observers->erase(id);
  });
}

std::shared_ptr<NSError> DeviceNetwork::notConnectedError(const std::string& url) {
  return deviceNetworkError(NSURLErrorNotConnectedToInternet, "The Internet connection appears to be offline.", url);
}

std::shared_ptr<NSError> DeviceNetwork::connectionLostError(const std::string& url) {
  return deviceNetworkError(NSURLErrorNetworkConnectionLost, "The network connection was lost.", url);
}

bool DeviceNetwork::needsNetwork(const std::string& url) {
  char* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  const bool web = g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0;
  g_free(scheme);
  return web;
}
