// orbenta-demo: the bundled demo portal as a program of its own, which the
// orbenta program starts when no portal is set. It serves on 127.0.0.1 (a
// free port), tells where on its standard output, and serves until its
// standard input ends (the program that started it closes it, or ends).
// With --state FOLDER it keeps what it accepts (accounts, comments, tips) in
// that folder between runs.
//
// Standard output, once serving, one line each:
//   root URL        the server root ("http://127.0.0.1:PORT/")
//   traffic URL     the demo's stand-ins for the two outside sites
//   hospital URL
//   folder PATH     a folder of sample photos and clips to pick from (repeated)
//   ready
// or, when it cannot serve, "failed" (the reason on standard error).

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoPortal.h"

int main(int argc, char* argv[]) {
  // Ends with the program that started it, also when that one is killed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const pid_t starter = getppid();
  std::string dataDir, stateDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
      stateDir = argv[++i];
    } else {
      std::fprintf(stderr, "orbenta-demo: unknown argument %s\nUsage: orbenta-demo [--data FOLDER] [--state FOLDER]\n",
                   argv[i]);
      return 2;
    }
  }
  // The starter may have ended before the death signal was asked for.
  if (starter == 1) return 1;
  // A client that leaves mid-reply must not end the server.
  signal(SIGPIPE, SIG_IGN);

  auto* demo = new DemoPortal(dataDir, stateDir);  // lives as long as the process
  if (!demo->start(0)) {
    std::fprintf(stderr, "orbenta-demo: no port on 127.0.0.1 to serve on\n");
    std::fputs("failed\n", stdout);
    return 1;
  }
  std::string lines = "root " + demo->serverRoot() + "\ntraffic " + demo->trafficSiteURL() + "\nhospital " +
                      demo->hospitalSiteURL() + "\n";
  for (const auto& folder : demo->pickableFolders()) lines += "folder " + folder + "\n";
  lines += "ready\n";
  std::fputs(lines.c_str(), stdout);
  std::fflush(stdout);
  // Nothing more is written there: the reader may have gone.
  std::freopen("/dev/null", "w", stdout);

  char buffer[256];
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  // What it accepted is already on disk (written as it came): its threads end with the process.
  std::_Exit(0);
}
