#include "uikit/PrivateDisplay.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ChildProcess.h"

namespace {

ChildProcess* privateDisplayServer = nullptr;  // while it runs
std::string privateDisplayCookieFile;
int privateDisplayReadyPipe = -1;  // while the server begun has not said its number

void endPrivateDisplay() {
  if (privateDisplayServer) {
    privateDisplayServer->kill(SIGTERM);
    privateDisplayServer->wait();
    delete privateDisplayServer;
    privateDisplayServer = nullptr;
  }
  if (!privateDisplayCookieFile.empty()) {
    unlink(privateDisplayCookieFile.c_str());
    privateDisplayCookieFile.clear();
  }
}

std::string privateDisplayFindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

void privateDisplayAppendCounted(std::string& out, const std::string& bytes) {
  out += static_cast<char>((bytes.size() >> 8) & 0xff);
  out += static_cast<char>(bytes.size() & 0xff);
  out += bytes;
}

// An authority file with one MIT-MAGIC-COOKIE-1 entry for every address and
// display number (the server's number is only known once it runs).
bool privateDisplayWriteCookieFile(const std::string& path, std::string* error) {
  std::string cookie(16, '\0');
  if (getrandom(cookie.data(), cookie.size(), 0) != static_cast<ssize_t>(cookie.size())) {
    *error = "no random bytes for the display's cookie";
    return false;
  }
  std::string entry;
  entry += '\xff';
  entry += '\xff';  // any address family
  privateDisplayAppendCounted(entry, "");
  privateDisplayAppendCounted(entry, "");
  privateDisplayAppendCounted(entry, "MIT-MAGIC-COOKIE-1");
  privateDisplayAppendCounted(entry, cookie);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "the display's cookie file could not be made: " + std::string(std::strerror(errno));
    return false;
  }
  const bool written = write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  close(fd);
  if (!written) {
    unlink(path.c_str());
    *error = "the display's cookie file could not be written";
  }
  return written;
}

// Reads the display number the server writes once it listens.
bool privateDisplayReadNumber(int fd, std::string& number) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the server ended before it listened
    text.append(buffer, static_cast<std::size_t>(n));
  }
  number = text.substr(0, text.find('\n'));
  if (number.empty()) return false;
  for (char c : number) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Cookie files of earlier processes that ended without their exit handlers.
void privateDisplayRemoveStaleCookies(const std::string& folder) {
  static const std::string kPrefix = "display-cookie-";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(kPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) unlink((folder + "/" + name).c_str());
  }
  closedir(dir);
}

}  // namespace

bool PrivateDisplay::begin(const std::string& scratchFolder, std::string* error, const std::string& screen) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  if (privateDisplayServer) return true;
  const std::string server = privateDisplayFindProgram("Xvfb");
  if (server.empty()) {
    *error = "there is no DISPLAY and no Xvfb to make one (Debian package xvfb)";
    return false;
  }
  privateDisplayRemoveStaleCookies(scratchFolder);
  const std::string cookieFile = scratchFolder + "/display-cookie-" + std::to_string(getpid());
  unlink(cookieFile.c_str());  // left by an earlier process of the same number
  if (!privateDisplayWriteCookieFile(cookieFile, error)) return false;

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    unlink(cookieFile.c_str());
    *error = "no pipe for the display server";
    return false;
  }
  // The server writes its number on the descriptor it finds at 3.
  constexpr int kNumberDescriptor = 3;
  ChildProcess::Launch launch;
  // Nothing draws on this display with GLX (the web engine's process uses
  // EGL, the toolkit's GL is off): without the extension the server does not
  // load the software GL driver, some 60 MB of its memory and about half of its
  // start-up.
  launch.arguments = {server, "-displayfd", std::to_string(kNumberDescriptor), "-screen", "0", screen, "-nolisten",
                      "tcp",  "-extension", "GLX", "-auth", cookieFile, "-noreset"};
  launch.input = launch.output = launch.errors = ChildProcess::Stream::Null;
  launch.descriptors = {{pipeFds[1], kNumberDescriptor}};
  launch.closeOthers = true;
  // A group of its own: the terminal's Ctrl-C or hang-up goes to the
  // program, which ends it once it has ended cleanly itself.
  launch.ownGroup = true;
  launch.endsWithProgram = true;
  std::string why;
  auto child = ChildProcess::start(launch, &why);
  close(pipeFds[1]);
  if (!child) {
    close(pipeFds[0]);
    unlink(cookieFile.c_str());
    *error = "the display server could not be started: " + why;
    return false;
  }
  privateDisplayServer = child.release();
  privateDisplayCookieFile = cookieFile;
  privateDisplayReadyPipe = pipeFds[0];
  return true;
}

void PrivateDisplay::removeStaleCookies(const std::string& scratchFolder) {
  privateDisplayRemoveStaleCookies(scratchFolder);
}

void PrivateDisplay::end() {
  if (privateDisplayReadyPipe >= 0) {
    close(privateDisplayReadyPipe);
    privateDisplayReadyPipe = -1;
  }
  endPrivateDisplay();
}

bool PrivateDisplay::finish(std::string* error) {
  if (privateDisplayReadyPipe < 0) return true;
  std::string number;
  const bool listening = privateDisplayReadNumber(privateDisplayReadyPipe, number);
  close(privateDisplayReadyPipe);
  privateDisplayReadyPipe = -1;
  if (!listening) {
    endPrivateDisplay();
    *error = "Xvfb did not start";
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("XAUTHORITY", privateDisplayCookieFile.c_str(), 1);
  // Registered before the toolkit starts, so it runs after the toolkit's own exit handlers.
  std::atexit(endPrivateDisplay);
  return true;
}
