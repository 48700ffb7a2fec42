#pragma once

#include <memory>

#include "foundation/NSObject.h"

// What a monitor reaches.
enum NetworkStatus {
  NotReachable = 0,
  ReachableViaWiFi = 1,
  ReachableViaWWAN = 2,
};

// Posted on the main loop to every started monitor when the network changes
// (object: the monitor).
inline constexpr const char* kReachabilityChangedNotification = "kReachabilityChangedNotification";

// A network reachability monitor. The device's network is one process-wide
// state (Wi-Fi until told otherwise) that a test or the terminal sets with
// setNetworkStatus; monitors read it and, once started, are told of every
// change. No network at all takes the device offline (DeviceNetwork).
class Reachability : public NSObject {
 public:
  // Kinds of monitors: the internet (through Wi-Fi or the cellular network),
  // or only the local Wi-Fi link.
  enum class Kind { Internet, LocalWiFi };

  explicit Reachability(Kind kind) : kind_(kind) {}
  ~Reachability() override = default;

  static std::shared_ptr<Reachability> reachabilityForInternetConnection();
  static std::shared_ptr<Reachability> reachabilityForLocalWiFi();

  // The internet monitor answers the network as it is; the Wi-Fi monitor
  // answers Wi-Fi or not reachable.
  NetworkStatus currentReachabilityStatus() const;
  // Starts or stops the change notifications of this monitor.
  bool startNotifier();
  void stopNotifier();
  bool isNotifying() const { return notifying_; }

  // --- The device's network (tests and the terminal) ---
  static NetworkStatus networkStatus();
  // Changes the network; a real change queues the notification of every
  // started monitor on the main loop.
  static void setNetworkStatus(NetworkStatus status);
  // Back to Wi-Fi, no monitor started.
  static void resetForTesting();

 private:
  Kind kind_;
  bool notifying_ = false;
};
