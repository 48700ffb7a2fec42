#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ChildProcess.h"

// This test program again, to run only the tests `filter` names (whole: not
// one shard of a sharded run, as this one may be), with `variables`
// ("NAME=value") added to its environment.
ChildProcess::Launch ThisTestProgram(const std::string& filter, const std::vector<std::string>& variables);

// How a RunningProgram starts: its arguments, environment variables it goes
// without, limits it runs under, and where its input and output go.
struct RunningProgramOptions {
  // Its arguments after "--sandbox DIR": by default it runs without a window.
  std::vector<std::string> arguments{"--headless"};
  std::vector<std::string> unsetEnvironment;
  // Limits (setrlimit) it runs under: RLIMIT_NOFILE, RLIMIT_AS or RLIMIT_DATA.
  std::vector<std::pair<int, rlim_t>> limits;
  // A process group of its own, as a terminal's job has (its Ctrl-C goes to the group).
  bool ownProcessGroup = false;
  // Its input read from this file, in place of what send() gives.
  std::string inputFile;
  // What it prints written to this file, in place of output().
  std::string outputFile;
};

// The program started (through the program's own launcher: nothing runs in
// the child before the program) with pipes for its input and output, read
// as it prints, so that a test can look at the running process; its errors
// go to the file `errors`. Ended (killed if need be) when the test ends.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::string& sandbox, const std::string& errors,
                 const RunningProgramOptions& options = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Its process number; -1 when it could not start (startError() says why).
  pid_t pid() const;
  const std::string& startError() const { return startError_; }

  // Writes commands to its input; false when not all of them went (it has
  // ended: that must not end the test).
  bool write(const std::string& commands);
  // As write(), a failure of the test when not all of them went.
  void send(const std::string& commands);
  // Its input ends (as a terminal's Ctrl-D).
  void closeInput();

  // Reads what the program prints until `done` holds for what it printed
  // (true), it ends its output, or `seconds` pass.
  bool waitUntil(const std::function<bool(const std::string&)>& done, double seconds);
  // Reads what the program prints until it has printed `text`.
  bool waitForOutput(const std::string& text, double seconds);
  const std::string& output() const { return out_; }
  // Forgets what was read so far (the next wait looks at what comes after).
  void clearOutput() { out_.clear(); }
  // Forgets the first `length` bytes read, and answers them.
  std::string takeOutput(std::size_t length) {
    std::string taken = out_.substr(0, length);
    out_.erase(0, length);
    return taken;
  }

  // Waits (at most `seconds`) for the program to end; its exit status, or
  // -1 (still running, or ended by a signal).
  int waitForExit(double seconds);

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string startError_;
  std::string out_;
};
