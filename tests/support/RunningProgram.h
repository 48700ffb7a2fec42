#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// How a RunningProgram starts: environment variables it goes without, and
// limits (setrlimit) it runs under.
struct RunningProgramOptions {
  std::vector<std::string> unsetEnvironment;
  std::vector<std::pair<int, rlim_t>> limits;
  // A process group of its own, as a terminal's job has (its Ctrl-C goes to the group).
  bool ownProcessGroup = false;
};

// The program started with pipes for its input and output, read as it
// prints, so that a test can look at the running process; ended (killed if
// need be) when the test ends.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::string& sandbox, const std::string& errors,
                 const RunningProgramOptions& options = {}) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return;
    std::vector<std::string> unset = options.unsetEnvironment;
    unset.insert(unset.end(), {"ORBENTA_SERVER_ROOT", "ORBENTA_SETTINGS_FILE", "ASAN_OPTIONS"});
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool kept = true;
      for (const auto& name : unset) kept = kept && entry.rfind(name + "=", 0) != 0;
      if (kept) environment.push_back(entry);
    }
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments{program, "--headless", "--sandbox", sandbox};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int errorsFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Between fork and exec the child calls only what is safe there.
    pid_ = fork();
    if (pid_ == 0) {
      if (options.ownProcessGroup) setpgid(0, 0);
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      if (errorsFd >= 0) dup2(errorsFd, STDERR_FILENO);
      // Nothing else of the test's: the program starts as from a shell.
      close_range(3, ~0U, 0);
      for (const auto& [resource, value] : options.limits) {
        const rlimit limit{value, value};
        if (setrlimit(resource, &limit) != 0) _exit(126);
      }
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    // Set on both sides, so that the group exists whichever runs first.
    if (pid_ > 0 && options.ownProcessGroup) setpgid(pid_, 0);
    if (errorsFd >= 0) close(errorsFd);
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }
  ~RunningProgram() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  void send(const std::string& commands) {
    // A program that has ended takes nothing more (and must not end the test).
    const sighandler_t before = signal(SIGPIPE, SIG_IGN);
    const ssize_t written = write(input_, commands.data(), commands.size());
    signal(SIGPIPE, before);
    ASSERT_EQ(written, ssize_t(commands.size()));
  }
  // Reads what the program prints until it has printed `text` (true), it
  // ends its output, or `seconds` pass.
  bool waitForOutput(const std::string& text, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (out_.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd readable{output_, POLLIN, 0};
      if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      out_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  const std::string& output() const { return out_; }
  // Forgets what was read so far (the next wait looks at what comes after).
  void clearOutput() { out_.clear(); }
  // Waits (at most `seconds`) for the program to end; its exit status, or -1.
  int waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string out_;
};
