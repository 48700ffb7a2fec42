#include "program/DemoPortalProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "foundation/NSPathUtilities.h"

extern char** environ;

#ifndef ORBENTA_DEMO_HELPER
#define ORBENTA_DEMO_HELPER ""
#endif

namespace {

constexpr const char* kDemoHelperName = "orbenta-demo";

}  // namespace

std::vector<std::string> DemoPortalProcess::helperPaths() {
  std::vector<std::string> paths;
  if (const char* env = std::getenv("ORBENTA_DEMO_HELPER"); env && *env) paths.emplace_back(env);
  if (auto folder = NSExecutableFolder(); !folder.empty()) paths.push_back(folder + "/" + kDemoHelperName);
  const std::string built = ORBENTA_DEMO_HELPER;
  if (!built.empty() && std::find(paths.begin(), paths.end(), built) == paths.end()) paths.push_back(built);
  return paths;
}

std::unique_ptr<DemoPortalProcess> DemoPortalProcess::start(std::string* error, const std::string& stateFolder) {
  std::string helper;
  std::string tried;
  for (const auto& path : helperPaths()) {
    if (access(path.c_str(), X_OK) == 0) {
      helper = path;
      break;
    }
    tried += (tried.empty() ? "" : ", ") + path;
  }
  if (helper.empty()) {
    *error = std::string("the demo portal's program ") + kDemoHelperName + " was not found (looked at " + tried + ")";
    return nullptr;
  }
  // Both pipes close on exec in every other process the program starts, so
  // that the helper sees its input end only when the program ends.
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) {
    *error = std::string("no pipe for the demo portal: ") + std::strerror(errno);
    return nullptr;
  }
  if (pipe2(output, O_CLOEXEC) != 0) {
    *error = std::string("no pipe for the demo portal: ") + std::strerror(errno);
    ::close(input[0]);
    ::close(input[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  std::string stateOption = "--state", state = stateFolder;
  char* argv[] = {helper.data(), state.empty() ? nullptr : stateOption.data(), state.data(), nullptr};
  pid_t process = -1;
  const int spawned = posix_spawn(&process, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  if (spawned != 0) {
    *error = "the demo portal's program " + helper + " could not start: " + std::strerror(spawned);
    ::close(input[1]);
    ::close(output[0]);
    return nullptr;
  }
  std::unique_ptr<DemoPortalProcess> demo(new DemoPortalProcess());
  demo->process_ = process;
  demo->input_ = input[1];
  demo->output_ = output[0];
  return demo;
}

DemoPortalProcess::~DemoPortalProcess() {
  if (output_ >= 0) ::close(output_);
  if (input_ >= 0) ::close(input_);  // the helper ends
  if (process_ > 0) {
    // Gone within moments of its input's end; a helper stuck for longer is stopped.
    for (int i = 0; i < 2000; ++i) {
      if (waitpid(process_, nullptr, WNOHANG) != 0) return;
      usleep(1000);
    }
    kill(process_, SIGKILL);
    waitpid(process_, nullptr, 0);
  }
}

bool DemoPortalProcess::waitUntilServing(double seconds, std::string* error) {
  if (serving_) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (output_ >= 0) {
    // Each whole line the helper wrote.
    for (std::size_t end = read_.find('\n'); end != std::string::npos; end = read_.find('\n')) {
      const std::string line = read_.substr(0, end);
      read_.erase(0, end + 1);
      const auto space = line.find(' ');
      const std::string key = line.substr(0, space);
      const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
      if (key == "root") {
        serverRoot_ = value;
      } else if (key == "traffic") {
        trafficSiteURL_ = value;
      } else if (key == "hospital") {
        hospitalSiteURL_ = value;
      } else if (key == "folder") {
        pickableFolders_.push_back(value);
      } else if (key == "ready" && !serverRoot_.empty()) {
        ::close(output_);
        output_ = -1;
        serving_ = true;
        return true;
      } else if (key == "failed") {
        *error = "the demo portal could not serve";
        return false;
      }
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      *error = "the demo portal did not start in time";
      return false;
    }
    pollfd readable{output_, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[1024];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    read_.append(buffer, static_cast<std::size_t>(n));
  }
  *error = "the demo portal ended before it served";
  return false;
}
