/*
 * Tracks one process-wide network status that every Reachability monitor reads, guarded by a mutex
 * in a function-local static. Starting a monitor registers a weak reference to it.
 * setNetworkStatus changes the status and updates DeviceNetwork. For each registered monitor it
 * then posts a change notification on the main run loop, which fires only if the monitor is still
 * alive and notifying when the post runs.
 */
#include "net/Reachability.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "foundation/DeviceNetwork.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/RunLoop.h"

namespace {

struct ReachabilityNetworkState {
  std::mutex mutex;
  NetworkStatus status = ReachableViaWiFi;
  // Weak references, so a registration never keeps a monitor alive; expired ones are pruned in
  // setNetworkStatus and stopNotifier.
  std::vector<std::weak_ptr<Reachability>> started;
};

ReachabilityNetworkState& reachabilityNetworkState() {
  static ReachabilityNetworkState state;
  return state;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
  return std::make_shared<Reachability>(Kind::Internet);
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
  return std::make_shared<Reachability>(Kind::LocalWiFi);
}

NetworkStatus Reachability::currentReachabilityStatus() const {
  const NetworkStatus status = networkStatus();
  // A Wi-Fi-only monitor reports any status other than ReachableViaWiFi as NotReachable.
  if (kind_ == Kind::LocalWiFi) return status == ReachableViaWiFi ? ReachableViaWiFi : NotReachable;
  return status;
}

bool Reachability::startNotifier() {
  // notifying_ keeps one monitor from being registered twice.
  if (notifying_) return true;
  notifying_ = true;
  auto& state = reachabilityNetworkState();
  std::lock_guard lock(state.mutex);
  state.started.push_back(weakSelf<Reachability>());
  return true;
}

void Reachability::stopNotifier() {
  if (!notifying_) return;
  notifying_ = false;
  auto& state = reachabilityNetworkState();
  std::lock_guard lock(state.mutex);
  std::erase_if(state.started, [this](const std::weak_ptr<Reachability>& weak) {
    auto monitor = weak.lock();
    return !monitor || monitor.get() == this;
  });
}

NetworkStatus Reachability::networkStatus() {
  auto& state = reachabilityNetworkState();
  std::lock_guard lock(state.mutex);
  return state.status;
}

void Reachability::setNetworkStatus(NetworkStatus status) {
  std::vector<std::weak_ptr<Reachability>> started;
  {
    auto& state = reachabilityNetworkState();
    std::lock_guard lock(state.mutex);
    // Setting the same status again posts nothing and leaves DeviceNetwork alone.
    if (state.status == status) return;
    state.status = status;
    DeviceNetwork::setConnected(status != NotReachable);
    std::erase_if(state.started, [](const std::weak_ptr<Reachability>& weak) { return weak.expired(); });
    // Copied so that the posts below run without holding the mutex.
    started = state.started;
  }
  for (auto& weak : started) {
    RunLoop::main().post([weak] {
      auto monitor = weak.lock();
      // Checked when the post runs, so a monitor stopped or destroyed before the main run loop
      // gets there posts nothing.
      if (!monitor || !monitor->isNotifying()) return;
      NSNotificationCenter::defaultCenter().postNotificationName(kReachabilityChangedNotification, monitor);
    });
  }
}

void Reachability::resetForTesting() {
  auto& state = reachabilityNetworkState();
  std::lock_guard lock(state.mutex);
  state.status = ReachableViaWiFi;
  state.started.clear();
  DeviceNetwork::setConnected(true);
}
