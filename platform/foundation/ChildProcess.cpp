/*
 * Starts a helper program with posix_spawn, joining each of its standard streams to the program's
 * own, to /dev/null or to a pipe, and handing it chosen descriptors at fixed numbers. start builds
 * the spawn's file actions and attributes while a Descriptors guard holds every descriptor it
 * makes, so any failure closes them all. On success the guard lets go of only the ends kept in
 * input_ and output_. reaped_ stays true until the spawn succeeds, and wait, waitFor and endWithin
 * set it once waitpid has returned the helper, so the destructor kills and reaps only a helper
 * that started and was not reaped.
 */
#include "foundation/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

// Passed as the helper's environment when Launch.environment is unset.
extern char** environ;

namespace {

// Descriptors made for one start, closed whatever happens.
struct Descriptors {
  std::vector<int> held;
  // Closes each kept descriptor that is not negative, on every return from start.
  ~Descriptors() {
    for (int descriptor : held) {
      if (descriptor >= 0) ::close(descriptor);
    }
  }
  int keep(int descriptor) {
    held.push_back(descriptor);
    return descriptor;
  }
  // Removes every entry equal to the number; -1, for a stream that is not piped, matches nothing,
  // since keep only ever receives valid descriptors.
  void release(int descriptor) { std::erase(held, descriptor); }
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const Launch& launch, std::string* error) {
  // Empty arguments give an empty program, which fails with EINVAL before anything is made.
  const std::string program = launch.arguments.empty() ? std::string() : launch.arguments.front();
  std::unique_ptr<ChildProcess> process(new ChildProcess());
  // errno is set last, after the message is built, so the caller sees the cause passed as number.
  auto failed = [&](int number, const std::string& what) -> std::unique_ptr<ChildProcess> {
    // The guard, destroyed before process, closes these ends; without the reset the discarded
    // object's destructor would close the same numbers again.
    process->input_ = process->output_ = -1;  // closed with the descriptors made
    if (error) *error = (program.empty() ? std::string("a helper") : program) + " could not start: " + what;
    errno = number;
    return nullptr;
  };
  if (program.empty()) return failed(EINVAL, "no program named");

  Descriptors made;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Destroys the file actions on every return path.
  struct ActionsEnd {
    posix_spawn_file_actions_t* actions;
    ~ActionsEnd() { posix_spawn_file_actions_destroy(actions); }
  } actionsEnd{&actions};

  // The descriptors handed over are first copied above every number the
  // helper takes, so no copy lands on a descriptor another one still needs
  // (and a copy to its own number, which would keep close-on-exec, never happens).
  int highest = STDERR_FILENO;
  // highest is at least 2; with targets 3 and 5 every copy lands at 6 or above.
  for (const auto& [from, to] : launch.descriptors) highest = std::max(highest, to);
  for (const auto& [from, to] : launch.descriptors) {
    // The copy is held in the guard, so the program's copy closes once start returns; the caller's
    // own descriptor stays open.
    const int moved = fcntl(from, F_DUPFD_CLOEXEC, highest + 1);
    if (moved < 0) return failed(errno, std::strerror(errno));
    posix_spawn_file_actions_adddup2(&actions, made.keep(moved), to);
  }
  // Indexed by descriptor number: 0 input, 1 output, 2 errors.
  const Stream streams[] = {launch.input, launch.output, launch.errors};
  for (int number = STDIN_FILENO; number <= STDERR_FILENO; ++number) {
    if (streams[number] == Stream::Null) {
      posix_spawn_file_actions_addopen(&actions, number, "/dev/null", number == STDIN_FILENO ? O_RDONLY : O_WRONLY,
                                       0);
    } else if (streams[number] == Stream::Pipe) {
      int ends[2];
      // Both ends close on exec, so the helper keeps only the end copied onto its stream number.
      if (pipe2(ends, O_CLOEXEC) != 0) return failed(errno, std::string("no pipe: ") + std::strerror(errno));
      const bool reads = number == STDIN_FILENO;
      // Input gives the helper the read end; output and errors give it the write end.
      posix_spawn_file_actions_adddup2(&actions, made.keep(reads ? ends[0] : ends[1]), number);
      const int kept = reads ? ends[1] : ends[0];
      (reads ? process->input_ : process->output_) = made.keep(kept);
    }
  }
  // The file actions run in the order added, so this closes the copies above highest after the
  // dup2s have placed them, leaving the standard streams and every target.
  if (launch.closeOthers) posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (launch.ownGroup) {
    // Group 0 makes the helper's own pid its group id.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  }

  std::vector<std::string> arguments = launch.arguments;
  // With arguments {"/bin/h", "-x"} this runs setpriv, then sh with $0 set to this pid and "$@"
  // set to /bin/h -x; $PPID matches only while this program is setpriv's parent.
  if (launch.endsWithProgram) {
    // A program that ends before setpriv has set the signal would leave the
    // helper running: the shell checks its parent is still this program.
    std::vector<std::string> through = {
        "/usr/bin/setpriv", "--pdeathsig", "TERM", "--", "/bin/sh", "-c", "[ \"$PPID\" = \"$0\" ] && exec \"$@\"",
        std::to_string(getpid())};
    arguments.insert(arguments.begin(), through.begin(), through.end());
  }
  std::vector<char*> argv;
  // argv points into arguments, which must outlive the spawn.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = launch.environment.value_or(std::vector<std::string>());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // posix_spawn, not posix_spawnp: the first argument is used as a path, with no PATH search.
  const int spawned = posix_spawn(&process->pid_, arguments.front().c_str(), &actions, &attributes, argv.data(),
                                  launch.environment ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number instead of setting errno.
  if (spawned != 0) {
    return failed(spawned, std::strerror(spawned));
  }
  process->reaped_ = false;
  // The helper's pipe ends are closed here by the guard, so the program's read end sees end of
  // file once the helper exits.
  made.release(process->input_);
  made.release(process->output_);
  return process;
}

// The ends close first, so a helper reading its input sees end of file before it is killed.
ChildProcess::~ChildProcess() {
  closeInput();
  closeOutput();
  if (!reaped_) {
    kill();
    wait();
  }
}

void ChildProcess::closeInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void ChildProcess::closeOutput() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

long ChildProcess::read(void* buffer, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Rounded up to whole milliseconds, so 0.4 ms left still polls once instead of timing out
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    pollfd readable{output_, POLLIN, 0};
    // Each poll lasts at most a second; the deadline check at the top decides when to stop.
    const int ready = poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) return -1;
    if (ready <= 0) continue;
    // Readiness also covers a closed write end, where read gives 0.
    const ssize_t n = ::read(output_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

bool ChildProcess::running() const {
  if (reaped_) return false;
  // An error means another thread reaped it just now.
  siginfo_t info{};
  // WNOWAIT leaves the helper waitable, so a later wait still gets its status; with WNOHANG,
  // si_pid stays 0 while it runs.
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

int ChildProcess::wait() {
  int status = 0;
  if (reaped_) return status;
  // Retries only on EINTR; on any other error reaped_ is still set and status stays 0.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return status;
}

std::optional<int> ChildProcess::waitFor(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    // Checked about once a millisecond; seconds of 0 or less check once.
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      reaped_ = true;
      return status;
    }
    if (ended < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    usleep(1000);
  }
}

void ChildProcess::endWithin(double seconds) {
  if (reaped_ || waitFor(seconds)) return;
  kill();
  wait();
}

void ChildProcess::kill(int signal) {
  // After reaping, the pid may belong to another process, so no signal is sent.
  if (!reaped_) ::kill(pid_, signal);
}

void ChildProcess::reapInBackground(std::unique_ptr<ChildProcess> process) {
  // The thread owns the process; once wait returns, the destructor closes its ends and, with
  // reaped_ set, kills nothing.
  std::thread([process = std::move(process)] { process->wait(); }).detach();
}
