#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Subscription.h"
#include "media/MediaBackend.h"

// What the GStreamer engine needs of the process it plays in: the media
// helper (orbenta-media) gives it its own main loop and the clock the program
// sends. The helper links GStreamer only, never the platform's libraries.
struct GStreamerHost {
  // Runs the task on the main thread on a later turn (safe from any thread).
  std::function<void(std::function<void()>)> post;
  // Whether the main run loop runs on its virtual clock (checked when a stream opens).
  std::function<bool()> isVirtualClock;
  // Seconds on the main run loop's clock.
  std::function<double()> now;
  // Calls the observer with the new time each time the virtual clock moves.
  std::function<Subscription(std::function<void(double)>)> observeVirtualClock;
  // Audio goes to a null sink, never to the sound device.
  bool mute = false;
};
