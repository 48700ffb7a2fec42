#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Subscription.h"
#include "media/MediaBackend.h"

// What the GStreamer engine module (liborbenta_gstreamer.so, loaded with
// dlopen on first use) needs of the program that loads it. The module links
// GStreamer only, never the platform's libraries: everything it uses of the
// run loop comes through these functions.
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

// The module's entry point: makes the engine, or answers false with *error.
// Called on the main thread.
using GStreamerBackendFactory = bool (*)(const GStreamerHost& host, std::shared_ptr<MediaBackend>* backend,
                                         std::string* error);
inline constexpr const char* kGStreamerBackendFactorySymbol = "orbenta_gstreamer_backend";
