#pragma once

#include <chrono>

// The limits that end a test's wait for what must come (a reply, a screen,
// a program's start or end). Each only ends a hang: it lies far beyond the
// slowest run the suite meets (two cores with busy loops on both and eight
// test programs at once, where a program's start alone may take a minute)
// and never measures speed; a wait that holds ends as soon as what it waits
// for comes. The ctest entry's own limit (ORBENTA_TEST_TIMEOUT) lies beyond
// a whole test's waits.

// One wait for one thing to come.
inline constexpr std::chrono::seconds kWatchdog{180};
inline constexpr double kWatchdogSeconds = static_cast<double>(kWatchdog.count());
// A whole run of the program fed commands, each of whose waits has its own
// limit in the program.
inline constexpr double kProgramRunWatchdogSeconds = 900;
