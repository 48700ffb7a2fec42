/*
 * Runs GLib's default context as the main run loop's event source, so the run loop's waits become
 * iterations of that context. dispatchReady runs what is ready without blocking, while waitUntil
 * and waitWithDescriptors block in iterate. A blocked wait polls three things together: the
 * context's descriptors, an eventfd that wake() writes to, and the run loop's own descriptors.
 * fds_ is reused from one iteration to the next.
 */
#include "webkit/GLibEventSource.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <thread>

using SteadyClock = std::chrono::steady_clock;

GLibEventSource::GLibEventSource() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

GLibEventSource::~GLibEventSource() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

void GLibEventSource::dispatchReady() {
  GMainContext* context = g_main_context_default();
  // At most 64 non-blocking iterations, so a context that always has work ready cannot hold the
  // run loop.
  for (int i = 0; i < 64 && g_main_context_iteration(context, FALSE); ++i) {
  }
}

void GLibEventSource::waitUntil(SteadyClock::time_point deadline) { iterate(deadline, true); }

void GLibEventSource::waitWithDescriptors(SteadyClock::time_point deadline, pollfd* fds, std::size_t count) {
  iterate(deadline, true, fds, count);
}

void GLibEventSource::wake() {
  const std::uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof one) < 0) {
    // Already signalled (the counter is full): the wait returns anyway.
  }
}

void GLibEventSource::iterate(SteadyClock::time_point deadline, bool withWake, pollfd* extra, std::size_t extraCount) {
  GMainContext* context = g_main_context_default();
  // Another thread owns the context: this sleeps at most 5 ms, then reports the extra descriptors'
  // readiness with a poll that does not wait.
  if (!g_main_context_acquire(context)) {
    std::this_thread::sleep_until(std::min(deadline, SteadyClock::now() + std::chrono::milliseconds(5)));
    if (extraCount > 0 && poll(extra, extraCount, 0) < 0) {
      for (std::size_t i = 0; i < extraCount; ++i) extra[i].revents = 0;
    }
    return;
  }
  gint priority = 0;
  g_main_context_prepare(context, &priority);
  gint timeout = -1;
  if (fds_.size() < 16) fds_.resize(16);
  gint count = 0;
  // query answers how many slots it needs; the buffer grows until they fit with one slot to spare
  // for the wake descriptor.
  while ((count = g_main_context_query(context, priority, &timeout, fds_.data(), static_cast<gint>(fds_.size()) - 1)) >
         static_cast<gint>(fds_.size()) - 1) {
    fds_.resize(static_cast<std::size_t>(count) + 1);
  }
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  const gint leftMs = static_cast<gint>(std::clamp<long long>(left, 0, INT_MAX));
  // E.g. a deadline 2.3 ms away gives 3 ms, which replaces GLib's -1 (no limit) or any longer
  // timeout.
  if (timeout < 0 || timeout > leftMs) timeout = leftMs;
  gint total = count;
  if (withWake) {
    fds_[static_cast<std::size_t>(count)] = GPollFD{wakeFd_, G_IO_IN, 0};
    total = count + 1;
  }
  fds_.resize(static_cast<std::size_t>(total));
  for (std::size_t i = 0; i < extraCount; ++i) {
    fds_.push_back(GPollFD{extra[i].fd, static_cast<gushort>(extra[i].events), 0});
  }
  if (g_poll(fds_.data(), static_cast<guint>(fds_.size()), timeout) < 0) {
    for (GPollFD& fd : fds_) fd.revents = 0;
  }
  for (std::size_t i = 0; i < extraCount; ++i) {
    extra[i].revents = static_cast<short>(fds_[static_cast<std::size_t>(total) + i].revents);
  }
  // Reading empties the eventfd counter, so the next wait blocks again.
  if (withWake && fds_[static_cast<std::size_t>(count)].revents) {
    std::uint64_t value = 0;
    if (read(wakeFd_, &value, sizeof value) < 0) {
      // Nothing to clear.
    }
  }
  // check sees only the first count entries, the context's own descriptors.
  if (g_main_context_check(context, priority, fds_.data(), count)) g_main_context_dispatch(context);
  g_main_context_release(context);
}
