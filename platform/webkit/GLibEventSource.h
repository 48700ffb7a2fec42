#pragma once

// GLib's default context as an event source of the main run loop: the run
// loop's waits become iterations of the context, so the web engine's events
// are handled on the main thread as they come.

#include <glib.h>
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "foundation/RunLoop.h"

class GLibEventSource : public RunLoopEventSource {
 public:
  GLibEventSource();
  ~GLibEventSource() override;
  GLibEventSource(const GLibEventSource&) = delete;
  GLibEventSource& operator=(const GLibEventSource&) = delete;

  // RunLoopEventSource:
  void dispatchReady() override;
  void waitUntil(std::chrono::steady_clock::time_point deadline) override;
  void waitWithDescriptors(std::chrono::steady_clock::time_point deadline, pollfd* fds, std::size_t count) override;
  void wake() override;

  // One iteration of the context that blocks until one of its sources is
  // ready, the deadline passes or (withWake) wake() is called.
  // The extra descriptors (the main run loop's own) end the wait too; their
  // revents are set.
  void iterate(std::chrono::steady_clock::time_point deadline, bool withWake, pollfd* extra = nullptr,
               std::size_t extraCount = 0);

 private:
  int wakeFd_;
  std::vector<GPollFD> fds_;
};
