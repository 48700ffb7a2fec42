#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/ChildProcess.h"
#include "support/Watchdog.h"

// The leak checker as every test entry runs it: the entry's LSAN_OPTIONS (its
// suppressions file), which the programs it starts inherit, here the planted
// leaks' program (tests/leakcheck/plant).

namespace {

struct Outcome {
  int status = -1;
  std::string errors;
};

Outcome RunPlanted(const char* which) {
  ChildProcess::Launch launch;
  launch.arguments = {ORBENTA_LEAK_PLANT, which};
  launch.input = ChildProcess::Stream::Null;
  launch.output = ChildProcess::Stream::Null;
  launch.errors = ChildProcess::Stream::Pipe;
  std::string error;
  auto process = ChildProcess::start(launch, &error);
  Outcome run;
  if (!process) {
    ADD_FAILURE() << error;
    return run;
  }
  char buffer[4096];
  for (;;) {
    const long n = process->read(buffer, sizeof buffer, std::chrono::steady_clock::now() + kWatchdog);
    if (n <= 0) break;
    run.errors.append(buffer, static_cast<std::size_t>(n));
  }
  run.status = process->wait();
  return run;
}

class LeakCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* options = std::getenv("LSAN_OPTIONS");
    ASSERT_TRUE(options != nullptr && std::string(options).find("suppressions=") != std::string::npos)
        << "no leak checker settings: run through ctest, whose entries set LSAN_OPTIONS";
  }
};

}  // namespace

// A leak of ours in a function that GLib or GStreamer calls back is reported on its
// own: the libraries' frames below it, and what they keep for the process, are not.
TEST_F(LeakCheckTest, OurLeakInALibraryCallbackIsReportedAlone) {
  struct Case {
    const char* name;
    const char* callback;
    const char* leaked;
  };
  const Case cases[] = {
      {"idle", "LeakInIdleCallback", "256 byte(s) leaked in 1 allocation(s)"},
      {"signal", "LeakInSignalHandler", "333 byte(s) leaked in 1 allocation(s)"},
      {"bus", "LeakInBusWatch", "444 byte(s) leaked in 1 allocation(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunPlanted(c.name);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0) << run.errors;
    EXPECT_NE(run.errors.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.callback), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(std::string("SUMMARY: AddressSanitizer: ") + c.leaked), std::string::npos)
        << run.errors;
  }
}

// A GObject type registered, GStreamer started, a player made and dropped: what the
// libraries keep for the life of the process is not reported.
TEST_F(LeakCheckTest, WhatTheLibrariesKeepIsNotReported) {
  const Outcome run = RunPlanted("kept");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.errors;
  EXPECT_EQ(run.errors.find("LeakSanitizer"), std::string::npos) << run.errors;
}
