#pragma once

#include <memory>
#include <string>
#include <vector>

// The bundled demo portal: the portal's JSON interface and its pages served on
// 127.0.0.1 from the sample data in demo/data, with drawn pictures.
class DemoPortal {
 public:
  // Loads the sample data from dataDir (the bundled folder when empty). With a
  // stateDir, what the demo accepts (users, their changes and avatars,
  // comments, news tips and their photos) is kept there and read again on the
  // next start, as a real portal keeps it; without one nothing is kept.
  explicit DemoPortal(std::string dataDir = "", std::string stateDir = "");
  ~DemoPortal();
  DemoPortal(const DemoPortal&) = delete;
  DemoPortal& operator=(const DemoPortal&) = delete;

  // Starts serving on 127.0.0.1 (port 0 picks a free one); answers success.
  bool start(int port = 0);
  void stop();
  int port() const;
  // The server root, ending in "/": "http://127.0.0.1:PORT/".
  std::string serverRoot() const;
  // The demo's stand-ins for the two outside sites of the home page's grid.
  std::string trafficSiteURL() const;
  std::string hospitalSiteURL() const;
  // The sample photos and clips a person can pick from on the phone: the
  // demo photos folder and the folder of the demo's video clip.
  std::vector<std::string> pickableFolders() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
