#pragma once

#include <cstdint>

// How many posted tasks and timers the main run loop has run so far (main
// thread only): an end-of-turn observer tells by it whether its turn ran any.
namespace RunLoopWork {
std::uint64_t completedCount();
}  // namespace RunLoopWork
