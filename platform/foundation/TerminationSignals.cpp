#include "foundation/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "foundation/RunLoop.h"

namespace {

int terminationSignalPipe = -1;  // the write end, for the handler

// Only what is safe in a signal handler: one write.
void onTerminationSignal(int signal) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  if (terminationSignalPipe >= 0) (void)!::write(terminationSignalPipe, &byte, 1);
  errno = savedErrno;
}

}  // namespace

bool TerminationSignals::install(std::function<void(int signal)> onSignal) {
  if (terminationSignalPipe >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  terminationSignalPipe = fds[1];
  std::thread([readEnd = fds[0], onSignal = std::move(onSignal)] {
    while (true) {
      unsigned char byte = 0;
      const ssize_t n = ::read(readEnd, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      RunLoop::main().post([onSignal, signal = static_cast<int>(byte)] {
        if (onSignal) onSignal(signal);
      });
    }
  }).detach();
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  // A second signal of the same kind finds the default action again.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  bool installed = true;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) installed = sigaction(signal, &action, nullptr) == 0 && installed;
  return installed;
}
