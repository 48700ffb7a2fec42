#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Subscription.h"

class NSError;

// Whether the device has a network at all, as the platform's parts that go
// out to it see it: without one, the URL loading system, the web view and
// the media players fail at once with the not-connected error, as a phone's
// do. The network monitor (Reachability) keeps which network it is and sets
// this; it starts connected.
class DeviceNetwork {
 public:
  // Any thread.
  static bool isConnected();
  // Tells the observers of a change on the main run loop. Any thread.
  static void setConnected(bool connected);
  // Calls the observer on the main run loop after each change, with whether
  // the device is connected then, for as long as the subscription lasts.
  [[nodiscard]] static Subscription observe(std::function<void(bool connected)> observer);

  // The URL loading system's error for a URL asked for without a network
  // ("The Internet connection appears to be offline.", code -1009), and for
  // one whose network went while it was being fetched (code -1005).
  static std::shared_ptr<NSError> notConnectedError(const std::string& url);
  static std::shared_ptr<NSError> connectionLostError(const std::string& url);
  // Whether a URL goes out to the network (http or https), so that it fails
  // without one; a file or a page made in place does not.
  static bool needsNetwork(const std::string& url);
};
