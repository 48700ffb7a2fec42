#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ChildProcess.h"

// The bundled demo portal in a process of its own (orbenta-demo, beside the
// program), started when no portal is set: its server, threads and libraries
// stay out of the program's process. The start returns at once; the demo
// comes up while the program starts, and waitUntilServing() takes its
// addresses. It ends with the program (its standard input, a pipe from the
// program, closes then).
class DemoPortalProcess {
 public:
  // Starts the helper; nothing, with *error set, when it cannot be run. With a
  // stateFolder the demo keeps what it accepts there between runs.
  static std::unique_ptr<DemoPortalProcess> start(std::string* error, const std::string& stateFolder = "");
  ~DemoPortalProcess();
  DemoPortalProcess(const DemoPortalProcess&) = delete;
  DemoPortalProcess& operator=(const DemoPortalProcess&) = delete;

  // Waits, at most `seconds`, until the demo serves; false, with *error set,
  // when it ended, failed or did not answer in time. Once true, the
  // addresses below are known.
  bool waitUntilServing(double seconds, std::string* error);

  // The server root, ending in "/": "http://127.0.0.1:PORT/".
  const std::string& serverRoot() const { return serverRoot_; }
  // The demo's stand-ins for the two outside sites of the home page's grid.
  const std::string& trafficSiteURL() const { return trafficSiteURL_; }
  const std::string& hospitalSiteURL() const { return hospitalSiteURL_; }
  // The folders of sample photos and clips a person can pick from.
  const std::vector<std::string>& pickableFolders() const { return pickableFolders_; }

  // Where the helper program is looked for: $ORBENTA_DEMO_HELPER, beside the
  // program, then where the build put it.
  static std::vector<std::string> helperPaths();

 private:
  DemoPortalProcess() = default;

  // Its standard input: closed, the helper ends; its standard output, read until it serves.
  std::unique_ptr<ChildProcess> process_;
  std::string read_;
  bool serving_ = false;
  std::string serverRoot_;
  std::string trafficSiteURL_;
  std::string hospitalSiteURL_;
  std::vector<std::string> pickableFolders_;
};
