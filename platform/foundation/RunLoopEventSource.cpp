// The event source's default wait with descriptors. Kept apart from the run
// loop: the web engine's module, which implements an event source without
// linking the foundation library, builds this file in too (it holds the
// class's virtual table).
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "foundation/RunLoop.h"

void RunLoopEventSource::waitWithDescriptors(std::chrono::steady_clock::time_point deadline, pollfd* fds,
                                             std::size_t count) {
  if (count == 0) {
    waitUntil(deadline);
    return;
  }
  waitUntil(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
  if (::poll(fds, count, 0) < 0) {
    for (std::size_t i = 0; i < count; ++i) fds[i].revents = 0;
  }
}
