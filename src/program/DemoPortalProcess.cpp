/*
 * Runs the demo portal as a child process and learns its addresses from the lines it prints.
 * start() finds the helper, launches it with piped input and output, and wraps the process.
 * waitUntilServing() reads "key value" lines into the address fields until "ready" or "failed", so
 * the getters hold values only after it succeeds. The destructor closes both pipes and gives the
 * helper a bounded time to end.
 */
#include "program/DemoPortalProcess.h"

#include <cerrno>
#include <chrono>

#include "foundation/HelperLocator.h"

#ifndef ORBENTA_DEMO_HELPER
#define ORBENTA_DEMO_HELPER ""
#endif

namespace {

constexpr const char* kDemoHelperName = "orbenta-demo";

}  // namespace

std::vector<std::string> DemoPortalProcess::helperPaths() {
  return HelperCandidates("ORBENTA_DEMO_HELPER", kDemoHelperName, ORBENTA_DEMO_HELPER);
}

std::unique_ptr<DemoPortalProcess> DemoPortalProcess::start(std::string* error, const std::string& stateFolder) {
  // An empty path ends the start with nullptr, *error left as FindHelperProgram set it.
  const std::string helper = FindHelperProgram(helperPaths(), "the demo portal's program", kDemoHelperName, error);
  if (helper.empty()) return nullptr;
  // The program holds the ends of both pipes, closed on exec in every other
  // process it starts, so that the helper sees its input end only when the
  // program ends.
  ChildProcess::Launch launch;
  launch.arguments = {helper};
  // "--state FOLDER" is passed only when a folder is given.
  if (!stateFolder.empty()) launch.arguments.insert(launch.arguments.end(), {"--state", stateFolder});
  launch.input = ChildProcess::Stream::Pipe;
  launch.output = ChildProcess::Stream::Pipe;
  std::string why;
  auto process = ChildProcess::start(launch, &why);
  if (!process) {
    *error = "the demo portal's program " + why;
    return nullptr;
  }
  std::unique_ptr<DemoPortalProcess> demo(new DemoPortalProcess());
  demo->process_ = std::move(process);
  return demo;
}

DemoPortalProcess::~DemoPortalProcess() {
  // The output may already be closed by waitUntilServing() after "ready".
  process_->closeOutput();
  process_->closeInput();  // the helper ends
  // Gone within moments of its input's end; a helper stuck for longer is stopped.
  process_->endWithin(2);
}

bool DemoPortalProcess::waitUntilServing(double seconds, std::string* error) {
  // A later call after success returns at once, reading nothing.
  if (serving_) return true;
  // One absolute deadline covers every read below, so several short reads together still wait at
  // most `seconds`.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  while (process_->output() >= 0) {
    // Each whole line the helper wrote.
    for (std::size_t end = read_.find('\n'); end != std::string::npos; end = read_.find('\n')) {
      const std::string line = read_.substr(0, end);
      read_.erase(0, end + 1);
      const auto space = line.find(' ');
      const std::string key = line.substr(0, space);
      // A line without a space is all key with an empty value, as "ready".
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
        process_->closeOutput();
        serving_ = true;
        return true;
      } else if (key == "failed") {
        *error = "the demo portal could not serve";
        return false;
      }
    }
    char buffer[1024];
    const long n = process_->read(buffer, sizeof buffer, deadline);
    // errno tells a timeout from other read errors.
    if (n < 0 && errno == ETIMEDOUT) {
      *error = "the demo portal did not start in time";
      return false;
    }
    // End of output (0) or any other error is treated as the helper having ended.
    if (n <= 0) break;
    read_.append(buffer, static_cast<std::size_t>(n));
  }
  *error = "the demo portal ended before it served";
  return false;
}
