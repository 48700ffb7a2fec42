#include "foundation/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/ChildProcesses.h"
#include "support/RunningProgram.h"
#include "support/Watchdog.h"

namespace {

using Clock = std::chrono::steady_clock;

// Everything the helper writes on its output until it ends.
std::string readAll(ChildProcess& process) {
  std::string text;
  char buffer[256];
  for (;;) {
    const long n = process.read(buffer, sizeof buffer, Clock::now() + kWatchdog);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::unique_ptr<ChildProcess> shell(const std::string& script, ChildProcess::Launch launch = {}) {
  launch.arguments = {"/bin/sh", "-c", script};
  std::string error;
  auto process = ChildProcess::start(launch, &error);
  EXPECT_TRUE(process) << error;
  return process;
}

}  // namespace

TEST(ChildProcessTest, PipesBothWaysAndGivesTheExitStatus) {
  ChildProcess::Launch launch;
  launch.input = ChildProcess::Stream::Pipe;
  launch.output = ChildProcess::Stream::Pipe;
  auto process = shell("tr a-z A-Z; exit 3", launch);
  ASSERT_TRUE(process);
  ASSERT_EQ(write(process->input(), "hello\n", 6), 6);
  // Its input's end is what ends the helper's reading.
  process->closeInput();
  EXPECT_EQ(readAll(*process), "HELLO\n");
  const int status = process->wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_FALSE(process->running());
}

TEST(ChildProcessTest, EnvironmentAndHandedDescriptorsReachTheHelper) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // A descriptor the program left open on exec stays out of a helper that closes the others.
  const int opened = open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  const int stray = fcntl(opened, F_DUPFD, 20);  // apart from the numbers the helper takes
  ::close(opened);
  ASSERT_GE(stray, 20);
  ChildProcess::Launch launch;
  launch.environment = std::vector<std::string>{"GREETING=hi there"};
  launch.descriptors = {{ends[1], 5}};
  launch.closeOthers = true;
  launch.output = ChildProcess::Stream::Pipe;
  launch.errors = ChildProcess::Stream::Null;
  auto process = shell("echo \"$GREETING\" >&5; echo \"${HOME:-no home}\"; test -e /proc/self/fd/" +
                           std::to_string(stray) + " && echo stray || :",
                       launch);
  ::close(ends[1]);
  ::close(stray);
  ASSERT_TRUE(process);
  EXPECT_EQ(readAll(*process), "no home\n");
  char buffer[64] = {};
  EXPECT_EQ(read(ends[0], buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "hi there\n");
  ::close(ends[0]);
  EXPECT_EQ(process->wait(), 0);
}

TEST(ChildProcessTest, KilledHelperReportsItsSignal) {
  ChildProcess::Launch launch;
  launch.output = ChildProcess::Stream::Pipe;
  launch.ownGroup = true;
  auto process = shell("exec sleep 600", launch);
  ASSERT_TRUE(process);
  EXPECT_TRUE(process->running());
  EXPECT_EQ(getpgid(process->pid()), process->pid());
  // Nothing comes while it sleeps: the read gives up at its deadline.
  char buffer[16];
  EXPECT_EQ(process->read(buffer, sizeof buffer, Clock::now() + std::chrono::milliseconds(20)), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  EXPECT_FALSE(process->waitFor(0));
  process->kill();
  const int status = process->wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // Once reaped it is left alone: its number may be another process's by now.
  process->kill();
  EXPECT_FALSE(process->running());
}

TEST(ChildProcessTest, AHelperStuckPastItsTimeIsStopped) {
  auto process = shell("exec sleep 600");
  ASSERT_TRUE(process);
  const pid_t pid = process->pid();
  process->endWithin(0.01);
  EXPECT_FALSE(process->running());
  EXPECT_EQ(::kill(pid, 0), -1);  // reaped: no such process any more
}

TEST(ChildProcessTest, AMissingProgramGivesAClearError) {
  ChildProcess::Launch launch;
  launch.arguments = {"/nonexistent/orbenta-helper", "--flag"};
  launch.output = ChildProcess::Stream::Pipe;
  std::string error;
  EXPECT_FALSE(ChildProcess::start(launch, &error));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(error, "/nonexistent/orbenta-helper could not start: No such file or directory");

  launch.arguments.clear();
  EXPECT_FALSE(ChildProcess::start(launch, &error));
  EXPECT_EQ(error, "a helper could not start: no program named");
}

constexpr const char* kStarterVariable = "ORBENTA_TEST_CHILD_PROCESS_STARTER";

// Whether the process runs the program `name` (not once it has ended, a zombie included).
bool runsProgram(pid_t pid, const std::string& name) {
  const std::string stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
  return stat.find("(" + name + ") ") != std::string::npos && stat.find(") Z ") == std::string::npos;
}

// A helper started to end with its program ends when the program is killed
// outright (it has no chance to end it itself). The program is this test
// program again, running only ChildProcessStarter below.
TEST(ChildProcessTest, AHelperThatEndsWithItsProgramEndsWhenTheProgramIsKilled) {
  ChildProcess::Launch launch = ThisTestProgram("ChildProcessStarter.*", {std::string(kStarterVariable) + "=1"});
  launch.input = ChildProcess::Stream::Pipe;
  launch.output = ChildProcess::Stream::Pipe;
  std::string error;
  auto starter = ChildProcess::start(launch, &error);
  ASSERT_TRUE(starter) << error;
  std::string said;
  const auto deadline = Clock::now() + kWatchdog;
  while (said.find("helper ") == std::string::npos || said.back() != '\n') {
    char buffer[256];
    const long n = starter->read(buffer, sizeof buffer, deadline);
    ASSERT_GT(n, 0) << said;
    said.append(buffer, static_cast<std::size_t>(n));
  }
  const pid_t helper = static_cast<pid_t>(std::atol(said.c_str() + said.find("helper ") + 7));
  ASSERT_GT(helper, 0) << said;
  // The helper runs once the checks before it have passed.
  while (!runsProgram(helper, "sleep") && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(runsProgram(helper, "sleep")) << said;

  starter->kill(SIGKILL);
  starter->wait();
  while (runsProgram(helper, "sleep") && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(runsProgram(helper, "sleep")) << "the helper outlived its program";
  if (runsProgram(helper, "sleep")) ::kill(helper, SIGKILL);
}

// The program of the test above (skipped when run on its own): starts a
// helper that ends with it, says its number, and waits to be killed.
TEST(ChildProcessStarter, StartsAHelperAndWaits) {
  if (!std::getenv(kStarterVariable)) GTEST_SKIP() << "the program of ChildProcessTest's helper that ends with it";
  ChildProcess::Launch launch;
  launch.arguments = {"/bin/sleep", "600"};
  launch.endsWithProgram = true;
  std::string error;
  auto helper = ChildProcess::start(launch, &error);
  ASSERT_TRUE(helper) << error;
  std::printf("helper %d\n", static_cast<int>(helper->pid()));
  std::fflush(stdout);
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
}
