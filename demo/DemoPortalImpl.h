#pragma once

// The inside of the demo portal, shared by its files: the sample data and
// what it accepted, the helpers its answers are made with, and its
// endpoints as tables, one an area, each in a file of its own:
//   DemoPortal+News.cpp       the home page, the columns and their news, the photo sets
//   DemoPortal+Broadcast.cpp  the TV channels and radio stations, their schedules and streams
//   DemoPortal+Community.cpp  the votes, the news tips and the comments
//   DemoPortal+Account.cpp    log-in, registration, the profile and its avatar
//   DemoPortal+Pages.cpp      the portal's web pages, its pictures, launch images and version
// DemoPortal.cpp joins the tables, starts and stops the server and keeps
// what the demo accepted between runs.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "DemoPortal.h"

struct DemoPortal::Impl {
  using json = nlohmann::json;

  // An endpoint: a script of the portal's JSON interface (its name, answered
  // under /do/myapi/ to GET and POST) or a path (a pattern, answered to GET),
  // and what answers it.
  struct Endpoint {
    enum class Kind { Script, Path };
    Kind kind;
    std::string path;
    httplib::Server::Handler answer;
  };
  using Endpoints = std::vector<Endpoint>;

  std::string dataDir;
  // Where the demo keeps what it accepts between runs; empty: nothing is kept.
  std::string stateDir;
  json data;
  httplib::Server server;
  std::thread thread;
  std::atomic<bool> listenEnded{false};  // the server's thread no longer takes connections
  int port = 0;
  std::atomic<bool> stopping{false};
  // The live channels' playlists move on from this moment.
  std::chrono::steady_clock::time_point liveSince = std::chrono::steady_clock::now();
  std::mutex mutex;  // guards the users and comments the demo accepts
  std::map<std::string, std::vector<json>> comments;
  std::map<std::string, std::vector<json>> tips;  // sent news tips per category, oldest first
  std::map<std::string, std::string> tipPhotos;   // the photos sent with them, by tip id
  std::map<std::string, std::string> tipVideos;   // the videos sent with them, by tip id
  std::map<std::string, std::string> avatars;     // uploaded avatars, by "UID_N"
  std::map<std::string, std::string> pictures;

  // Every endpoint, in the areas' order (DemoPortal.cpp).
  void routes();
  // The areas' tables (each in its DemoPortal+Area.cpp).
  Endpoints newsEndpoints();
  Endpoints broadcastEndpoints();
  Endpoints communityEndpoints();
  Endpoints accountEndpoints();
  Endpoints pageEndpoints();

  // --- Shared by the areas ---
  static constexpr std::size_t kPageSize = 10;

  static std::string paramOr(const httplib::Request& req, const char* key, const std::string& fallback = "") {
    return req.has_param(key) ? req.get_param_value(key) : fallback;
  }
  // Keeps the digits of an id, so nothing from the query reaches the page as markup.
  static std::string digitsOnly(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c >= '0' && c <= '9') out += c;
    }
    return out;
  }
  static void reply(httplib::Response& res, const json& body) {
    res.set_content(body.dump(), "text/html; charset=utf-8");
  }
  // One page after the cursor id ("0" or none: the first page); "status" says whether more follow.
  static json page(const std::vector<json>& all, const std::string& cursor) {
    std::size_t start = 0;
    if (!cursor.empty() && cursor != "0") {
      for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]["id"] == cursor) start = i + 1;
      }
    }
    json list = json::array();
    for (std::size_t i = start; i < all.size() && list.size() < kPageSize; ++i) list.push_back(all[i]);
    const bool more = start + list.size() < all.size();
    return {{"status", more ? 1 : 0}, {"list", list}};
  }

  std::string root() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  // An address of this demo kept as a path ("demo/..."), so it still serves
  // after a restart on another port; full URLs stay as they are.
  std::string absolute(const std::string& address) const {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0 ? address : root() + address;
  }
  std::string pic(const std::string& name) const { return root() + "demo/img/" + name + ".png"; }
  // A video clip of the sample data (demo/data/NAME.mp4).
  std::string clip(const std::string& name) const { return root() + "demo/video/" + name + ".mp4"; }
  // A stream path of the sample data lives under the demo root; full URLs stay.
  std::string stream(const std::string& url) const {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 ? url : root() + "demo/" + url;
  }

  // The news of a column: generated from the headline list, newest first (DemoPortal+News.cpp).
  std::vector<json> columnNews(const std::string& lmid) const;
  // The name a user's comments show (DemoPortal+Account.cpp).
  std::string userName(const std::string& uid) const;

  // --- What the demo accepted, kept between runs in stateDir (DemoPortal.cpp) ---
  // The state file holds the users (the sample ones as changed, and those
  // registered), the comments and the news tips; each uploaded picture or video is a
  // file of its own beside it. Every file is written atomically, a picture
  // before the state that names it. No password is kept in it, only its
  // salted hash. Called with the mutex held.
  static constexpr const char* kStateFile = "portal-state.json";
  // Writes an uploaded picture; answers its file name ("" when nothing is kept).
  std::string uploadFile(const std::string& name, const std::string& bytes) const;
  void saveState(const std::string& = "") const;
  // Reads what an earlier run kept; a missing or unreadable file keeps
  // nothing. One of an older run, with passwords in the clear, is written
  // again with them hashed.
  void loadState();

  // --- The areas' own helpers ---
  // News.
  json banner(const json& b) const;
  // The first picture of a news item, or one drawn for its id when it has none.
  json firstPicture(const json& item) const;
  // A column's banners: its first news items, as banners (the second one a video).
  static constexpr std::size_t kColumnBanners = 3;
  json columnBanner(const std::vector<json>& news, std::size_t index) const;
  // Community.
  // The sample posts of a community category (its id's digits), each category beginning at another one.
  std::vector<json> samplePosts(const std::string& lmid) const;
  // Broadcast.
  std::string broadcastFile(const std::string& name) const { return dataDir + "/broadcast/" + name; }
  std::string livePlaylist(const std::string& name) const;
  std::vector<json> channelList(const char* key) const;
  // Account: a user as the portal's "user" objects carry it: the log-in
  // name under "name", the nickname under "truename".
  json publicUser(const json& u) const;
  // Whether the password is the user's: against its hash ("passwordHash"),
  // or a sample account's password as the bundled data gives it.
  static bool passwordMatches(const json& user, const std::string& password);
  // Keeps a user's password in the clear as its hash; answers whether it
  // changed the user (a password stays as it is when no hash can be made).
  static bool keepPasswordHashed(json& user);
  // Pages.
  // A page of the portal: its head with the shared style, then the body.
  static std::string demoPage(const std::string& title, const std::string& body);
  std::string headline(long long number) const;
  // The title an article has in the lists that show it: a banner or home
  // section item by its id, else the column news item the id was made for.
  std::string articleTitle(const std::string& id) const;
  // The item of the lists an article's id was made for, as they give it
  // ("title", "vodid", "picurl"): a home banner or section item, or a
  // column's news item (as its banner where the column's banners show it);
  // null for an id of none of them.
  json listedArticle(const std::string& id) const;
  // The picture of the article's item when the item is a video (has a video
  // id: a listed item or a community post), else "".
  std::string articleVideoPoster(const std::string& id) const;
  // An article: headline, source and time, text with three pictures of the
  // article; an article of a video item begins with the sample clip, the
  // item's picture on it until it plays.
  std::string articlePage(const std::string& aid) const;
  // A vote topic: its options and a button that counts the choice in the page.
  std::string votePage(const std::string& voteId) const;
  // The forum's front page: a few threads.
  std::string forumPage() const;
  std::string threadPage(const std::string& tid) const;
};
