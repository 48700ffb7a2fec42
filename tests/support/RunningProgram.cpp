/*
 * Starts a program for a test through ChildProcess, optionally behind prlimit, with a filtered
 * environment. Its input and output go either to pipes or to files, and its errors always go to a
 * file. A test then writes commands, collects the printed text in out_ until a condition holds,
 * and waits for the exit status. ThisTestProgram builds a launch that reruns this test executable.
 */
#include "support/RunningProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

#include "foundation/ChildProcess.h"

namespace {

// util-linux's prlimit option for a limit.
std::string limitOption(int resource, rlim_t value) {
  // The limit is written in decimal: RLIMIT_NOFILE with 64 gives "--nofile=64".
  const std::string amount = std::to_string(value);
  switch (resource) {
    case RLIMIT_NOFILE:
      return "--nofile=" + amount;
    case RLIMIT_AS:
      return "--as=" + amount;
    case RLIMIT_DATA:
      return "--data=" + amount;
    default:
      ADD_FAILURE() << "no limit " << resource << " for a running program";
      return "";
  }
}

// A file opened for the program; closed once it has its copy.
struct OpenedFile {
  int descriptor = -1;
  OpenedFile(const std::string& path, int flags) {
    // An empty path leaves descriptor -1, meaning "no file". O_CLOEXEC keeps the descriptor from
    // reaching the child except through launch.descriptors. A file that gets created has mode
    // 0600.
    if (!path.empty()) descriptor = open(path.c_str(), flags | O_CLOEXEC, 0600);
  }
  ~OpenedFile() {
    if (descriptor >= 0) close(descriptor);
  }
};

}  // namespace

ChildProcess::Launch ThisTestProgram(const std::string& filter, const std::vector<std::string>& variables) {
  ChildProcess::Launch launch;
  char self[PATH_MAX] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) ADD_FAILURE() << "this program's path is not known";
  launch.arguments = {self, "--gtest_filter=" + filter};
  std::vector<std::string> environment;
  // Every GTEST_ variable is dropped, the shard variables among them, so the rerun runs its filter
  // whole.
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("GTEST_", 0) != 0) environment.emplace_back(*e);
  }
  environment.insert(environment.end(), variables.begin(), variables.end());
  launch.environment = std::move(environment);
  return launch;
}

RunningProgram::RunningProgram(const std::string& program, const std::string& sandbox, const std::string& errors,
                               const RunningProgramOptions& options) {
  ChildProcess::Launch launch;
  // The limits hold from its start: prlimit sets them on itself and becomes the program.
  if (!options.limits.empty()) {
    // prlimit applies the limits in the order given. Everything after "--" is the program and its
    // arguments.
    launch.arguments = {"/usr/bin/prlimit"};
    for (const auto& [resource, value] : options.limits) launch.arguments.push_back(limitOption(resource, value));
    launch.arguments.emplace_back("--");
  }
  launch.arguments.insert(launch.arguments.end(), {program, "--sandbox", sandbox});
  launch.arguments.insert(launch.arguments.end(), options.arguments.begin(), options.arguments.end());

  std::vector<std::string> unset = options.unsetEnvironment;
  // The sanitizers' options (the leak checker's suppressions) reach the program as they are.
  unset.insert(unset.end(), {"ORBENTA_SERVER_ROOT", "ORBENTA_SETTINGS_FILE"});
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool kept = true;
    // The match is on the prefix name + "=", so unsetting "ORBENTA_X" keeps "ORBENTA_XY=1".
    for (const auto& name : unset) kept = kept && entry.rfind(name + "=", 0) != 0;
    if (kept) environment.push_back(entry);
  }
  launch.environment = std::move(environment);

  const OpenedFile input(options.inputFile, O_RDONLY);
  const OpenedFile output(options.outputFile, O_WRONLY | O_CREAT | O_TRUNC);
  const OpenedFile errorsFile(errors, O_WRONLY | O_CREAT | O_TRUNC);
  // A missing input or output file only counts as a failure when a path was given. The errors file
  // is always required.
  if ((!options.inputFile.empty() && input.descriptor < 0) || (!options.outputFile.empty() && output.descriptor < 0) ||
      errorsFile.descriptor < 0) {
    startError_ = std::string("a file of the program could not be opened: ") + std::strerror(errno);
    ADD_FAILURE() << startError_;
    return;
  }
  launch.input = ChildProcess::Stream::Pipe;
  launch.output = ChildProcess::Stream::Pipe;
  // A given file takes the pipe's place: the stream is inherited and the file is mapped onto
  // standard input or output.
  if (input.descriptor >= 0) {
    launch.input = ChildProcess::Stream::Inherit;
    launch.descriptors.emplace_back(input.descriptor, STDIN_FILENO);
  }
  if (output.descriptor >= 0) {
    launch.output = ChildProcess::Stream::Inherit;
    launch.descriptors.emplace_back(output.descriptor, STDOUT_FILENO);
  }
  launch.descriptors.emplace_back(errorsFile.descriptor, STDERR_FILENO);
  // Nothing else of the test's: the program starts as from a shell.
  launch.closeOthers = true;
  launch.ownGroup = options.ownProcessGroup;
  // On failure process_ stays empty. pid() then answers -1, write() answers false and
  // waitForExit() answers -1.
  process_ = ChildProcess::start(launch, &startError_);
  if (!process_) ADD_FAILURE() << startError_;
}

RunningProgram::~RunningProgram() = default;  // its process is killed and reaped if need be

pid_t RunningProgram::pid() const { return process_ ? process_->pid() : -1; }

bool RunningProgram::write(const std::string& commands) {
  if (!process_ || process_->input() < 0) return false;
  // A program that has ended takes nothing more (and must not end the test).
  const sighandler_t before = signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  while (written < commands.size()) {
    // The previous SIGPIPE handler is restored once the loop ends.
    const ssize_t n = ::write(process_->input(), commands.data() + written, commands.size() - written);
    // An interrupted write is retried. A zero or failed write stops the loop, so the result
    // becomes false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  signal(SIGPIPE, before);
  return written == commands.size();
}

void RunningProgram::send(const std::string& commands) {
  EXPECT_TRUE(write(commands)) << "the program took not all of: " << commands;
}

void RunningProgram::closeInput() {
  if (process_) process_->closeInput();
}

bool RunningProgram::waitUntil(const std::function<bool(const std::string&)>& done, double seconds) {
  // The deadline is fixed once, so `seconds` bounds the whole wait and not each read. With 2 s and
  // three slow reads, all three share those 2 s.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
  // The condition is tested before any read, so text already in out_ satisfies it without waiting.
  while (!done(out_)) {
    if (!process_ || process_->output() < 0) return false;
    char buffer[65536];
    const long n = process_->read(buffer, sizeof buffer, deadline);
    // End of output, timeout or a read error all end the wait with false. Whatever was read before
    // stays in out_.
    if (n <= 0) return false;
    out_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool RunningProgram::waitForOutput(const std::string& text, double seconds) {
  return waitUntil([&text](const std::string& out) { return out.find(text) != std::string::npos; }, seconds);
}

int RunningProgram::waitForExit(double seconds) {
  if (!process_) return -1;
  const auto status = process_->waitFor(seconds);
  // Only a normal exit gives its code: exit(3) answers 3. A signal or a process still running
  // answers -1.
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}
