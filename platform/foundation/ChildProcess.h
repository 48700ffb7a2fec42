#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A helper program started with posix_spawn: nothing runs in the child
// between its start and the helper's own code, so a process with threads
// starts one safely. Every descriptor the program makes closes on exec; the
// helper gets only its standard streams (and what `descriptors` hands it).
class ChildProcess {
 public:
  // What a standard stream of the helper is joined to.
  enum class Stream {
    Inherit,  // the program's own
    Null,     // /dev/null
    Pipe,     // a pipe whose other end the program holds (input(), output())
  };

  struct Launch {
    // The program (a path) and its arguments: each one argument of its own,
    // nothing goes through a shell.
    std::vector<std::string> arguments;
    // The whole environment, as "NAME=value"; the program's own when unset.
    std::optional<std::vector<std::string>> environment;
    Stream input = Stream::Inherit;
    Stream output = Stream::Inherit;
    Stream errors = Stream::Inherit;
    // Descriptors of the program handed to the helper: {the program's, the
    // number the helper finds it at}.
    std::vector<std::pair<int, int>> descriptors;
    // Whether every descriptor above the standard streams and `descriptors`
    // is closed in the helper, even those some library left open on exec.
    bool closeOthers = false;
    // Whether the helper leads a process group of its own (a terminal's
    // Ctrl-C then reaches the program alone).
    bool ownGroup = false;
    // Whether the helper is sent SIGTERM when the program ends, however it
    // ends (killed too; when the thread that started it ends as well). It
    // starts through util-linux's setpriv, which sets the parent-death
    // signal, and a shell that runs the helper only while the program that
    // started it still runs.
    bool endsWithProgram = false;
  };

  // Starts the helper; nothing, with *error set ("PROGRAM could not start:
  // REASON") and errno kept, when it cannot run.
  static std::unique_ptr<ChildProcess> start(const Launch& launch, std::string* error);

  // A helper not yet reaped is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The program's ends of the helper's piped streams (-1 when not piped).
  // Closing input() gives the helper its input's end.
  int input() const { return input_; }
  int output() const { return output_; }
  void closeInput();
  void closeOutput();

  // Reads what the helper wrote on its output, waiting at most until
  // `deadline`: the bytes read, 0 at the output's end, -1 on an error
  // (errno ETIMEDOUT when the deadline passed).
  long read(void* buffer, std::size_t size, std::chrono::steady_clock::time_point deadline);

  // Whether it has not ended yet; looked at without reaping it.
  bool running() const;
  // Waits for its end and reaps it: its wait status (as waitpid gives).
  int wait();
  // Waits at most `seconds` for its end; the status once it has ended.
  std::optional<int> waitFor(double seconds);
  // Waits at most `seconds` for its end, then kills it; reaped either way.
  void endWithin(double seconds);
  // Sends it a signal (SIGKILL by default) unless it has been reaped.
  void kill(int signal = 9);
  // Reaps it on a thread of its own once it ends (a helper left to finish).
  static void reapInBackground(std::unique_ptr<ChildProcess> process);

 private:
  ChildProcess() = default;

  pid_t pid_ = -1;
  std::atomic<bool> reaped_{true};  // until it has started
  int input_ = -1;
  int output_ = -1;
};
