#include "DemoPortal.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "DemoPortalImpl.h"
#include "foundation/JSON.h"
#include "foundation/Sandbox.h"

using json = nlohmann::json;

void DemoPortal::Impl::routes() {
  for (auto area : {&Impl::newsEndpoints, &Impl::broadcastEndpoints, &Impl::communityEndpoints, &Impl::accountEndpoints,
                    &Impl::pageEndpoints}) {
    for (auto& endpoint : (this->*area)()) {
      if (endpoint.kind == Endpoint::Kind::Script) {
        server.Get("/do/myapi/" + endpoint.path, endpoint.answer);
        server.Post("/do/myapi/" + endpoint.path, endpoint.answer);
      } else {
        server.Get(endpoint.path, endpoint.answer);
      }
    }
  }
}

std::string DemoPortal::Impl::uploadFile(const std::string& name, const std::string& bytes) const {
  if (stateDir.empty()) return "";
  if (!FileUtil::writeFileAtomically(FileUtil::join(stateDir, name), bytes, 0600)) {
    std::fprintf(stderr, "orbenta-demo: could not keep the picture %s in %s\n", name.c_str(), stateDir.c_str());
  }
  return name;
}

void DemoPortal::Impl::saveState(const std::string&) const {
  if (stateDir.empty()) return;
  // Only a sample account still has its password as the bundled data gives
  // it: the data has it again on the next start, the state never.
  json users = data["users"];
  for (auto& u : users) {
    if (u.is_object()) u.erase("password");
  }
  json state = {{"users", users}, {"comments", comments}, {"tips", tips}};
  json avatarNames = json::array(), photoIds = json::array(), videoIds = json::array();
  for (const auto& [name, bytes] : avatars) avatarNames.push_back(name);
  for (const auto& [id, bytes] : tipPhotos) photoIds.push_back(id);
  for (const auto& [id, bytes] : tipVideos) videoIds.push_back(id);
  state["avatars"] = avatarNames;
  state["tipPhotos"] = photoIds;
  state["tipVideos"] = videoIds;
  if (!FileUtil::writeFileAtomically(FileUtil::join(stateDir, kStateFile), state.dump(1), 0600)) {
    std::fprintf(stderr, "orbenta-demo: could not keep its data in %s\n", stateDir.c_str());
  }
}

void DemoPortal::Impl::loadState() {
  if (stateDir.empty()) return;
  FileUtil::createDirectories(stateDir);
  FileUtil::removeLeftoverTemporaryFiles(stateDir);
  std::string text;
  if (!FileUtil::readFile(FileUtil::join(stateDir, kStateFile), text)) return;
  auto parsed = JSON::parse(text);
  if (!parsed || !parsed->is_object()) {
    std::fprintf(stderr, "orbenta-demo: %s in %s is not readable; starting afresh\n", kStateFile, stateDir.c_str());
    return;
  }
  const json& state = *parsed;
  // Users by id: what is kept of a user replaces the sample one's (a sample
  // user's password stays the data's until it is changed). An older run kept
  // passwords in the clear: they are hashed here and written again below.
  bool clearPasswordsKept = false;
  if (state.contains("users") && state["users"].is_array()) {
    for (json kept : state["users"]) {
      if (!kept.is_object() || !kept.contains("id") || !kept["id"].is_string()) continue;
      clearPasswordsKept = keepPasswordHashed(kept) || clearPasswordsKept;
      bool replaced = false;
      for (auto& u : data["users"]) {
        if (u["id"] == kept["id"]) {
          if (kept.contains("passwordHash")) u.erase("password");
          u.update(kept);
          replaced = true;
        }
      }
      if (!replaced) data["users"].push_back(kept);
    }
  }
  auto readLists = [&state](const char* key, std::map<std::string, std::vector<json>>& into) {
    if (!state.contains(key) || !state[key].is_object()) return;
    for (const auto& [id, list] : state[key].items()) {
      if (!list.is_array()) continue;
      for (const auto& item : list) {
        if (item.is_object()) into[id].push_back(item);
      }
    }
  };
  readLists("comments", comments);
  readLists("tips", tips);
  auto readPictures = [&](const char* key, const char* prefix, std::map<std::string, std::string>& into) {
    if (!state.contains(key) || !state[key].is_array()) return;
    for (const auto& name : state[key]) {
      if (!name.is_string()) continue;
      const std::string file = name.get<std::string>();
      // Names are the demo's own ("12_1", "9001"); nothing else is opened.
      if (file.empty() || file.find_first_not_of("0123456789_") != std::string::npos) continue;
      std::string bytes;
      if (FileUtil::readFile(FileUtil::join(stateDir, prefix + file), bytes)) into[file] = bytes;
    }
  };
  readPictures("avatars", "avatar_", avatars);
  readPictures("tipPhotos", "tip_", tipPhotos);
  readPictures("tipVideos", "tipvideo_", tipVideos);
  if (clearPasswordsKept) saveState();
}

std::vector<std::string> DemoPortal::pickableFolders() const { return {impl_->dataDir + "/photos", impl_->dataDir}; }

DemoPortal::DemoPortal(std::string dataDir, std::string stateDir) : impl_(std::make_unique<Impl>()) {
  impl_->dataDir = dataDir.empty() ? std::string(ORBENTA_DEMO_DIR) + "/data" : std::move(dataDir);
  std::string text;
  if (FileUtil::readFile(impl_->dataDir + "/portal.json", text)) {
    if (auto parsed = JSON::parse(text); parsed && parsed->is_object()) impl_->data = *parsed;
  }
  if (!impl_->data.is_object()) impl_->data = json::object();
  for (const char* key :
       {"homeBanners", "homeSections", "newsColumns", "serviceColumns", "pictureChannels", "headlines", "subColumns42",
        "tvChannels", "radioStations", "communityColumns", "posts", "votes", "launchImages", "users"}) {
    if (!impl_->data.contains(key) || !impl_->data[key].is_array()) impl_->data[key] = json::array();
  }
  if (!impl_->data.contains("latestVersion")) impl_->data["latestVersion"] = "1.0";
  impl_->stateDir = std::move(stateDir);
  impl_->loadState();
  impl_->routes();
}

DemoPortal::~DemoPortal() { stop(); }

bool DemoPortal::start(int port) {
  if (impl_->thread.joinable()) return true;
  // An idle connection closes after a second, so stopping never waits for one.
  impl_->server.set_keep_alive_timeout(1);
  // That second also bounds the wait for a new connection's first request:
  // a client slow to send it (a busy machine) lost the connection unanswered.
  // A new connection is handed over once its request has come.
  impl_->server.set_socket_options([](socket_t sock) {
    httplib::default_socket_options(sock);
    int seconds = 60;
    setsockopt(sock, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds);
  });
  if (port == 0) {
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  } else {
    impl_->port = impl_->server.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (impl_->port <= 0) return false;
  // The socket listens once bound: a client connecting before the thread
  // takes connections waits in the backlog, so the start need not wait.
  impl_->listenEnded = false;
  impl_->thread = std::thread([this] {
    impl_->server.listen_after_bind();
    impl_->listenEnded = true;
  });
  return true;
}

void DemoPortal::stop() {
  if (!impl_->thread.joinable()) return;
  impl_->stopping = true;  // endless radio streams end
  // A server stopped before its thread runs would then run unstopped.
  for (int i = 0; i < 5000 && !impl_->server.is_running() && !impl_->listenEnded; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->server.stop();
  impl_->thread.join();
}

int DemoPortal::port() const { return impl_->port; }

std::string DemoPortal::serverRoot() const { return impl_->root(); }

std::string DemoPortal::trafficSiteURL() const { return impl_->root() + "demo/traffic.html"; }

std::string DemoPortal::hospitalSiteURL() const { return impl_->root() + "demo/hospital.html"; }
