#include "DemoPortal.h"

#include <cairo.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/JSON.h"
#include "foundation/Sandbox.h"

using nlohmann::json;

namespace {

constexpr int kPageSize = 10;

std::string paramOr(const httplib::Request& req, const char* key, const std::string& fallback = "") {
  return req.has_param(key) ? req.get_param_value(key) : fallback;
}

// A picture for a name: a two-colour gradient with a few soft circles, stable per name.
std::string drawPicture(const std::string& name, int width, int height) {
  unsigned hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  auto channel = [&](int shift) { return ((hash >> shift) & 0xff) / 255.0; };
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.25 + 0.6 * channel(0), 0.25 + 0.5 * channel(8),
                                   0.35 + 0.6 * channel(16));
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1 + 0.4 * channel(24), 0.2 + 0.4 * channel(4),
                                   0.3 + 0.5 * channel(12));
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  for (int i = 0; i < 5; ++i) {
    const double x = ((hash >> (i * 3)) % 100) / 100.0 * width;
    const double y = ((hash >> (i * 5 + 1)) % 100) / 100.0 * height;
    const double r = (0.08 + 0.05 * i) * std::min(width, height);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10 + 0.04 * i);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // A skyline along the bottom, so every picture reads as the city.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  double x = 0;
  unsigned seed = hash;
  while (x < width) {
    seed = seed * 1103515245u + 12345u;
    const double w = width * (0.05 + (seed % 7) / 100.0);
    const double h = height * (0.15 + ((seed >> 8) % 30) / 100.0);
    cairo_rectangle(cr, x, height - h, w - 2, h);
    x += w;
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

// Keeps the digits of an id, so nothing from the query reaches the page as markup.
std::string digitsOnly(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

}  // namespace

struct DemoPortal::Impl {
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

  std::string broadcastFile(const std::string& name) const { return dataDir + "/broadcast/" + name; }

  std::string livePlaylist(const std::string& name) const {
    // The window keeps the last 30 seconds: a player starts three segments
    // from its end, and one whose next reading of the playlist comes late (a
    // busy machine) still finds the segments it stood at. (With the last
    // three only, such a player jumped to the new end while it was still
    // getting ready, and GStreamer's live player never started from there.)
    constexpr int kSegments = 3, kWindow = 15;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - liveSince).count();
    const long sequence = static_cast<long>(elapsed / 2.0);
    std::string text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(sequence) +
        "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + std::to_string(sequence / kSegments) + "\n";
    for (long i = sequence; i < sequence + kWindow; ++i) {
      // The segments' timestamps start over with each cycle.
      if (i % kSegments == 0 && i > 0) text += "#EXT-X-DISCONTINUITY\n";
      text += "#EXTINF:2.000,\n" + name + "/" + std::to_string(i % kSegments) + ".ts\n";
    }
    return text;
  }

  static void reply(httplib::Response& res, const json& body) {
    res.set_content(body.dump(), "text/html; charset=utf-8");
  }

  json banner(const json& b) const {
    return {{"id", b["id"]}, {"title", b["title"]}, {"picurl", pic(b["pic"])}, {"vodid", b.value("vodid", "")}};
  }

  // The news of a column: generated from the headline list, newest first.
  std::vector<json> columnNews(const std::string& lmid) const {
    std::vector<json> items;
    const auto& headlines = data["headlines"];
    const long long column = JSON::integerValueOfText(lmid);
    const std::time_t now = std::time(nullptr);
    for (std::size_t i = 0; i < headlines.size(); ++i) {
      const long long id = column * 1000 + static_cast<long long>(headlines.size() - i);
      const bool video = (column == 70 || column == 71) || i % 5 == 3;
      json item = {{"id", std::to_string(id)},
                   {"title", headlines[(i + static_cast<std::size_t>(column)) % headlines.size()]},
                   {"description", "兰维融媒讯"},
                   {"hits", std::to_string(120 + (id * 37) % 5000)},
                   {"posttime", std::to_string(now - static_cast<long long>(i) * 5400)},
                   {"vodid", video ? "v" + std::to_string(id) : ""},
                   {"picurl", json::array({pic("news_" + std::to_string(id))})}};
      // Some items come without a picture.
      if (i % 7 == 5) item["picurl"] = json::array();
      if (i % 6 == 2) {
        item["picurl"] = json::array({pic("news_" + std::to_string(id)), pic("news_" + std::to_string(id) + "b"),
                                      pic("news_" + std::to_string(id) + "c")});
      }
      items.push_back(item);
    }
    return items;
  }

  // The first picture of a news item, or one drawn for its id when it has none.
  json firstPicture(const json& item) const {
    if (!item["picurl"].empty()) return item["picurl"][0];
    return pic("news_" + item["id"].get<std::string>());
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

  std::vector<json> channelList(const char* key) const {
    std::vector<json> out;
    for (const auto& c : data[key]) {
      out.push_back({{"id", c["id"]},
                     {"title", c["title"]},
                     {"description", c["description"]},
                     {"picurl", pic(c["pic"])},
                     {"liveurl", stream(c["liveurl"])}});
    }
    return out;
  }

  void routes() {
    auto api = [this](const std::string& name, httplib::Server::Handler handler) {
      server.Get("/do/myapi/" + name, handler);
      server.Post("/do/myapi/" + name, handler);
    };
    api("index_top.php", [this](const httplib::Request&, httplib::Response& res) {
      json list = json::array();
      for (const auto& b : data["homeBanners"]) list.push_back(banner(b));
      reply(res, {{"status", 1}, {"list", list}});
    });
    api("index.php", [this](const httplib::Request&, httplib::Response& res) {
      json list = json::array();
      for (const auto& s : data["homeSections"]) {
        json items = json::array();
        for (const auto& it : s["items"]) items.push_back(banner(it));
        list.push_back({{"id", s["id"]}, {"name", s["name"]}, {"logo", ""}, {"listdata", items}});
      }
      reply(res, {{"status", 0}, {"list", list}});
    });
    api("index_contingency.php", [](const httplib::Request&, httplib::Response& res) {
      reply(res, {{"status", 1}, {"list", {{"id", "1"}, {"title", "兰维市今日天气晴好"}}}});
    });
    api("getsublmbyid.php", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string lmid = paramOr(req, "lmid", "1");
      json list = json::array();
      if (lmid == "42") {
        for (const auto& c : data["subColumns42"]) {
          list.push_back({{"id", c["id"]}, {"name", c["name"]}, {"descrip", c["descrip"]}, {"logo", pic(c["pic"])}});
        }
      } else {
        for (const auto& c : data["newsColumns"]) list.push_back({{"id", c["id"]}, {"name", c["name"]}});
      }
      reply(res, {{"status", 1}, {"list", list}});
    });
    auto newsPage = [this](const httplib::Request& req, httplib::Response& res) {
      reply(res, page(columnNews(paramOr(req, "lmid", "2")), paramOr(req, "id")));
    };
    api("xwlist.php", newsPage);
    api("vodlist.php", newsPage);
    api("recommend.php",
        [this](const httplib::Request&, httplib::Response& res) { reply(res, page(columnNews("9"), "")); });
    auto columnBanners = [this](const httplib::Request& req, httplib::Response& res) {
      json list = json::array();
      const auto news = columnNews(paramOr(req, "id", "2"));
      for (std::size_t i = 0; i < 3 && i < news.size(); ++i) {
        // The second banner is always a video, the others as their item.
        const json vodid = i == 1 ? json("v" + news[i]["id"].get<std::string>()) : news[i]["vodid"];
        list.push_back(
            {{"id", news[i]["id"]}, {"title", news[i]["title"]}, {"picurl", firstPicture(news[i])}, {"vodid", vodid}});
      }
      reply(res, {{"status", 1}, {"list", list}});
    };
    api("xwimg.php", columnBanners);
    api("vodimg.php", columnBanners);
    api("livelist.php", [this](const httplib::Request&, httplib::Response& res) {
      reply(res, {{"status", 1}, {"list", channelList("tvChannels")}});
    });
    api("radiolist.php", [this](const httplib::Request&, httplib::Response& res) {
      reply(res, {{"status", 1}, {"list", channelList("radioStations")}});
    });
    auto columns = [this](const httplib::Request&, httplib::Response& res) {
      json list = json::array();
      for (const auto& c : data["newsColumns"]) list.push_back({{"id", c["id"]}, {"name", c["name"]}});
      reply(res, {{"status", 1}, {"list", list}});
    };
    api("vodlm.php", columns);
    // The service columns: four under column "46", all six under any other.
    api("xwlm.php", [this](const httplib::Request& req, httplib::Response& res) {
      const std::size_t count = paramOr(req, "lmid") == "46" ? 4 : 6;
      json list = json::array();
      for (const auto& c : data["serviceColumns"]) {
        if (list.size() == count) break;
        list.push_back({{"id", c["id"]}, {"name", c["name"]}});
      }
      reply(res, {{"status", 1}, {"list", list}});
    });
    api("imglm.php", [this](const httplib::Request&, httplib::Response& res) {
      json list = json::array();
      for (const auto& c : data["pictureChannels"]) list.push_back({{"id", c["id"]}, {"name", c["name"]}});
      reply(res, {{"status", 1}, {"list", list}});
    });
    api("vodlms.php", [this](const httplib::Request&, httplib::Response& res) {
      json list = json::array();
      for (const auto& c : data["subColumns42"]) {
        list.push_back({{"id", c["id"]}, {"name", c["name"]}, {"descrip", c["descrip"]}, {"logo", pic(c["pic"])}});
      }
      reply(res, {{"status", 1}, {"list", list}});
    });
    api("imglist.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::vector<json> sets;
      for (const auto& n : columnNews(paramOr(req, "lmid", "5"))) {
        sets.push_back({{"id", n["id"]},
                        {"description", n["title"]},
                        {"hits", n["hits"]},
                        {"comments", "12"},
                        {"digg_num", "30"},
                        {"picurl", firstPicture(n)}});
      }
      reply(res, page(sets, paramOr(req, "id")));
    });
    api("imgcent.php", [this](const httplib::Request& req, httplib::Response& res) {
      // A set of three to five photos, captioned with the set's description.
      const std::string id = digitsOnly(paramOr(req, "id", "1"));
      std::string description = "兰维影像集";
      for (const auto& n : columnNews(std::to_string(JSON::integerValueOfText(id) / 1000))) {
        if (n["id"] == id) description = n["title"];
      }
      json photos = json::array();
      const long long count = 3 + JSON::integerValueOfText(id) % 3;
      // The cover of the set's row comes first.
      photos.push_back(pic("news_" + id));
      for (long long i = 2; i <= count; ++i) photos.push_back(pic("set_" + id + "_" + std::to_string(i)));
      reply(res, {{"status", 1},
                  {"list",
                   {{"id", id},
                    {"title", "兰维影像"},
                    {"description", description},
                    {"hits", "88"},
                    {"comments", "3"},
                    {"digg_num", "9"},
                    {"photourl", photos}}}});
    });
    // A channel's day: a programme every 2 hours from 06:00:00, started ones
    // enabled (every one of a past day, none of a future day), each with its
    // replay clip. The per-programme schedule gives the programme on air the
    // channel's live stream.
    auto schedule = [this](const httplib::Request& req, httplib::Response& res, bool perProgramme) {
      const std::string channel = paramOr(req, "id", "1");
      const std::string day = paramOr(req, "data");
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      char today[16];
      std::strftime(today, sizeof today, "%Y-%m-%d", &local);
      const int minutesNow = local.tm_hour * 60 + local.tm_min;
      const char* shows[] = {"兰维早新闻", "早间剧场", "健康课堂", "午间新闻", "兰维生活",
                             "纪录片",     "兰维新闻", "黄金剧场", "晚间新闻"};
      json list = json::array();
      int onAir = -1;
      for (int i = 0; i < 9; ++i) {
        const int hour = 6 + i * 2;
        const bool started = day < today || (day == today && hour * 60 <= minutesNow);
        if (started && day == today) onAir = i;
        char time[16];
        std::snprintf(time, sizeof time, "%02d:00:00", hour);
        list.push_back({{"id", channel + "_" + std::to_string(i + 1)},
                        {"name", shows[i]},
                        {"time", time},
                        {"enabled", started ? "true" : "false"},
                        {"ios", clip("riverside")}});
      }
      if (perProgramme && onAir >= 0) {
        for (const auto& c : data["tvChannels"]) {
          if (c.value("id", "") == channel) list[onAir]["ios"] = stream(c["liveurl"]);
        }
      }
      reply(res, {{"status", 1}, {"list", list}});
    };
    api("playbill.php", [schedule](const httplib::Request& req, httplib::Response& res) { schedule(req, res, false); });
    api("playbillquistra.php",
        [schedule](const httplib::Request& req, httplib::Response& res) { schedule(req, res, true); });
    api("waptpimg.php", [this](const httplib::Request&, httplib::Response& res) {
      json list = json::array();
      for (const auto& v : data["votes"]) {
        list.push_back({{"id", v["id"]}, {"title", v["title"]}, {"picurl", pic(v["pic"])}, {"ifvote", v["ifvote"]}});
      }
      reply(res, {{"status", 1}, {"list", list}});
    });
    api("waptplist.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::vector<json> all;
      for (const auto& v : data["votes"]) {
        all.push_back({{"id", v["id"]},
                       {"title", v["title"]},
                       {"description", "参与投票"},
                       {"hits", "560"},
                       {"posttime", std::to_string(std::time(nullptr) - 86400)},
                       {"ifvote", v["ifvote"]},
                       {"vodid", v.value("vodid", "")},
                       {"picurl", json::array({pic(v["pic"])})}});
      }
      reply(res, page(all, paramOr(req, "id")));
    });
    api("baoliaolm.php", [this](const httplib::Request&, httplib::Response& res) {
      reply(res, {{"status", 1}, {"list", data["communityColumns"]}});
    });
    api("baoliao.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::vector<json> all;
      {
        // Tips sent to this category come first, newest first.
        std::lock_guard lock(mutex);
        auto it = tips.find(paramOr(req, "lmid"));
        if (it != tips.end()) all.assign(it->second.rbegin(), it->second.rend());
      }
      for (auto& tip : all) {
        tip["icon"] = absolute(tip.value("icon", ""));
        for (auto& picture : tip["picurl"]) picture = absolute(picture.get<std::string>());
      }
      // Every category shows the sample posts, each beginning at another one.
      const auto& posts = data["posts"];
      const std::string lmid = digitsOnly(paramOr(req, "lmid", "71"));
      const std::size_t count = posts.size();
      const std::size_t start = count ? static_cast<std::size_t>(JSON::integerValueOfText(lmid)) % count : 0;
      const std::time_t now = std::time(nullptr);
      for (std::size_t i = 0; i < count; ++i) {
        const json& post = posts[(start + i) % count];
        const std::string id = (lmid.empty() ? "0" : lmid) + std::to_string(100 + count - i);
        const std::string kind = post.value("kind", "text");
        const std::string name = post.value("name", "");
        json item = {{"id", id},
                     {"title", name},
                     {"description", post.value("text", "")},
                     {"hits", std::to_string(20 + (i * 17) % 300)},
                     {"posttime", std::to_string(now - 90 - static_cast<long long>(i * i) * 2700)},
                     {"type", kind == "clip" ? "vod" : "img"},
                     {"vodid", kind == "article" ? "v" + id : ""},
                     {"icon", name.empty() ? "" : pic("avatar_" + id)},
                     {"picurl", json::array()}};
        // A video post carries the sample clip; picture posts and the video article a picture.
        if (kind == "clip") item["picurl"] = json::array({clip("riverside")});
        if (kind == "img" || kind == "article") item["picurl"] = json::array({pic("post_" + id)});
        all.push_back(item);
      }
      reply(res, page(all, paramOr(req, "id")));
    });
    api("jubao.php", [](const httplib::Request&, httplib::Response& res) {
      reply(res, {{"status", 1}, {"jubao", "1"}});
    });
    api("conmmentlist.php", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string aid = paramOr(req, "aid");
      std::vector<json> all;
      {
        std::lock_guard lock(mutex);
        auto it = comments.find(aid);
        if (it != comments.end()) all.assign(it->second.rbegin(), it->second.rend());
      }
      // Every article has the same few readers' comments under its own.
      const long now = static_cast<long>(std::time(nullptr));
      all.push_back({{"id", "4"},
                     {"content", "周末带孩子去看了，很热闹。"},
                     {"username", "lanvey"},
                     {"posttime", std::to_string(now - 1800)}});
      all.push_back({{"id", "3"},
                     {"content", "建议：\n1. 增加夜间公交班次；\n2. 路口多设几处指示牌；\n3. 停车场早点开放。"},
                     {"username", "城东老李"},
                     {"posttime", std::to_string(now - 3600)}});
      all.push_back({{"id", "2"},
                     {"content", "报道很及时，希望后续继续跟进这件事的进展，让大家都能了解最新情况。"},
                     {"username", "15987654321"},
                     {"posttime", std::to_string(now - 5400)}});
      all.push_back({{"id", "1"},
                     {"content", "支持兰维发展！"},
                     {"username", "13812345678"},
                     {"posttime", std::to_string(now - 7200)}});
      reply(res, page(all, paramOr(req, "id")));
    });
    api("conmment.php", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string content = paramOr(req, "content");
      if (content.empty()) {
        reply(res, {{"isOK", false}, {"errMessage", "评论内容不能为空"}});
        return;
      }
      std::lock_guard lock(mutex);
      auto& list = comments[paramOr(req, "id", paramOr(req, "aid"))];
      list.push_back({{"id", std::to_string(100 + list.size())},
                      {"content", content},
                      {"username", userName(paramOr(req, "uid"))},
                      {"posttime", std::to_string(std::time(nullptr))}});
      saveState();
      reply(res, {{"isOK", true}});
    });
    api("login.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      for (const auto& u : data["users"]) {
        if (u["username"] == paramOr(req, "username") && u["password"] == paramOr(req, "password")) {
          reply(res, {{"status", 1}, {"user", publicUser(u)}});
          return;
        }
      }
      reply(res, {{"status", 0}, {"msg", "用户名或密码错误"}});
    });
    api("reg.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      const std::string name = paramOr(req, "username");
      for (const auto& u : data["users"]) {
        if (u["username"] == name) {
          reply(res, {{"status", 0}, {"msg", "用户名已存在"}});
          return;
        }
      }
      if (name.empty() || paramOr(req, "password").empty()) {
        reply(res, {{"status", 0}, {"msg", "请填写用户名和密码"}});
        return;
      }
      json user = {{"id", std::to_string(100 + data["users"].size())},
                   {"username", name},
                   {"password", paramOr(req, "password")},
                   {"nickname", paramOr(req, "truename")},
                   {"email", paramOr(req, "email")},
                   {"sex", paramOr(req, "sex")}};
      data["users"].push_back(user);
      saveState();
      reply(res, {{"status", 1}, {"user", publicUser(user)}});
    });
    api("member.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      for (const auto& u : data["users"]) {
        if (u["id"] == paramOr(req, "uid")) {
          json profile = publicUser(u);
          profile["email"] = u.value("email", "");
          profile["sex"] = u.value("sex", "1");
          profile["question"] = u.value("question", "");
          reply(res, {{"status", 1}, {"user", profile}});
          return;
        }
      }
      reply(res, {{"status", 0}, {"msg", "用户不存在"}});
    });
    api("memberinfo.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      for (auto& u : data["users"]) {
        if (u["id"] == paramOr(req, "uid")) {
          for (const char* key : {"truename", "email", "question", "sex", "password"}) {
            if (req.has_param(key)) u[std::string(key) == "truename" ? "nickname" : key] = req.get_param_value(key);
          }
          saveState();
          reply(res, {{"status", 1}, {"msg", "修改成功"}});
          return;
        }
      }
      reply(res, {{"status", 0}, {"msg", "用户不存在"}});
    });
    // The new avatar is kept and served under a new address, which the user's
    // profile carries from now on.
    api("icon.php", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string uid = req.has_file("uid") ? req.get_file_value("uid").content : paramOr(req, "uid");
      const std::string picture = req.has_file("onefile") ? req.get_file_value("onefile").content : "";
      if (picture.empty()) {
        reply(res, {{"isOK", false}, {"msg", "请选择头像图片"}});
        return;
      }
      std::lock_guard lock(mutex);
      json* user = nullptr;
      for (auto& u : data["users"]) {
        if (u["id"] == uid) user = &u;
      }
      if (!user) {
        reply(res, {{"isOK", false}, {"msg", "用户不存在"}});
        return;
      }
      const std::string name = digitsOnly(uid) + "_" + std::to_string(avatars.size() + 1);
      avatars[name] = picture;
      (*user)["icon"] = "demo/avatar/" + name + ".jpg";
      saveState(uploadFile("avatar_" + name, picture));
      reply(res, {{"isOK", true}, {"icon", absolute((*user)["icon"])}, {"msg", "上传成功"}});
    });
    server.Get(R"(/demo/avatar/([0-9]+_[0-9]+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      auto it = avatars.find(req.matches[1]);
      if (it == avatars.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, it->second.rfind("\x89PNG", 0) == 0 ? "image/png" : "image/jpeg");
    });
    api("upload.php", [this](const httplib::Request& req, httplib::Response& res) {
      auto field = [&req](const char* key) {
        return req.has_file(key) ? req.get_file_value(key).content : paramOr(req, key);
      };
      const std::string uid = field("uid"), message = field("message"), lmid = field("lmid");
      const bool video = field("type") == "vod";
      std::lock_guard lock(mutex);
      std::string poster = "兰维网友";
      for (const auto& u : data["users"]) {
        if (u["id"] == uid) poster = u.value("nickname", poster);
      }
      std::size_t count = 0;
      for (const auto& [category, list] : tips) count += list.size();
      const std::string id = std::to_string(9001 + count);
      std::string picture = "demo/img/post_" + id + ".png";
      std::string photoFile;
      if (!video && req.has_file("onefile") && !req.get_file_value("onefile").content.empty()) {
        tipPhotos[id] = req.get_file_value("onefile").content;
        picture = "demo/tip/" + id + ".jpg";
        photoFile = uploadFile("tip_" + id, tipPhotos[id]);
      }
      // A video tip's clip is the video sent, which its post plays.
      if (video && req.has_file("onefile") && !req.get_file_value("onefile").content.empty()) {
        tipVideos[id] = req.get_file_value("onefile").content;
        picture = "demo/tipvideo/" + id + ".mp4";
        photoFile = uploadFile("tipvideo_" + id, tipVideos[id]);
      }
      tips[lmid].push_back({{"id", id},
                            {"title", poster},
                            {"description", message},
                            {"hits", "0"},
                            {"posttime", std::to_string(std::time(nullptr))},
                            {"type", video ? "vod" : "img"},
                            {"vodid", ""},
                            {"icon", "demo/img/avatar_" + digitsOnly(uid) + ".png"},
                            {"picurl", json::array({picture})}});
      saveState(photoFile);
      reply(res, {{"isOK", true}, {"msg", "爆料成功，感谢您的参与"}});
    });
    server.Get(R"(/demo/tip/([0-9]+)\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      auto it = tipPhotos.find(req.matches[1]);
      if (it == tipPhotos.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "image/jpeg");
    });
    server.Get(R"(/demo/tipvideo/([0-9]+)\.mp4)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      auto it = tipVideos.find(req.matches[1]);
      if (it == tipVideos.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "video/mp4");
    });
    api("startimg.php", [this](const httplib::Request&, httplib::Response& res) {
      json list = json::array();
      for (const auto& l : data["launchImages"]) list.push_back({{"id", l["id"]}, {"picurl", pic(l["pic"])}});
      reply(res, {{"status", 1}, {"list", list}});
    });
    api("updateios.php", [this](const httplib::Request&, httplib::Response& res) {
      reply(res, {{"status", 1}, {"version", data["latestVersion"]}, {"apkurl", root() + "apk_url.htm"}});
    });
    server.Get(R"(/demo/img/([A-Za-z0-9_]+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      std::string png;
      {
        std::lock_guard lock(mutex);
        auto it = pictures.find(name);
        // An avatar is a square picture, as a person's photo cut for one is; the others are wide.
        const bool avatar = name.rfind("avatar_", 0) == 0;
        if (it == pictures.end()) {
          it = pictures.emplace(name, avatar ? drawPicture(name, 240, 240) : drawPicture(name, 640, 360)).first;
        }
        png = it->second;
      }
      res.set_content(png, "image/png");
    });
    // The clips of the sample data; only plain names, so a request cannot leave the folder.
    server.Get(R"(/demo/video/([A-Za-z0-9_]+)\.mp4)", [this](const httplib::Request& req, httplib::Response& res) {
      std::string movie;
      if (!FileUtil::readFile(dataDir + "/" + std::string(req.matches[1]) + ".mp4", movie)) {
        res.status = 404;
        return;
      }
      res.set_content(movie, "video/mp4");
    });
    // The TV channels: live HLS, a window of 2-second segments that moves
    // on every 2 seconds, cycling through the channel's segments
    // (demo/data/broadcast, made by resources/make_demo_media.cpp).
    server.Get(R"(/demo/live/([A-Za-z0-9_]+)\.m3u8)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      if (!FileUtil::exists(broadcastFile("tv_" + name + "_0.ts"))) {
        res.status = 404;
        return;
      }
      res.set_header("Cache-Control", "no-cache");
      res.set_content(livePlaylist(name), "application/vnd.apple.mpegurl");
    });
    server.Get(R"(/demo/live/([A-Za-z0-9_]+)/([0-9])\.ts)",
               [this](const httplib::Request& req, httplib::Response& res) {
                 std::string segment;
                 if (!FileUtil::readFile(
                         broadcastFile("tv_" + std::string(req.matches[1]) + "_" + std::string(req.matches[2]) + ".ts"),
                         segment)) {
                   res.status = 404;
                   return;
                 }
                 res.set_content(segment, "video/mp2t");
               });
    // The radio stations: an endless MP3 stream, the station's tune again and
    // again, sent about as fast as it plays after a head start.
    server.Get(R"(/demo/radio/([A-Za-z0-9_]+)\.mp3)", [this](const httplib::Request& req, httplib::Response& res) {
      auto tune = std::make_shared<std::string>();
      if (!FileUtil::readFile(broadcastFile("radio_" + std::string(req.matches[1]) + ".mp3"), *tune) || tune->empty()) {
        res.status = 404;
        return;
      }
      const auto since = std::chrono::steady_clock::now();
      res.set_chunked_content_provider("audio/mpeg", [this, tune, since](std::size_t offset, httplib::DataSink& sink) {
        constexpr std::size_t kHeadStart = 64 * 1024, kPiece = 4096;
        constexpr double kBytesPerSecond = 6000;  // a little above the tune's 32 kbit/s
        for (int waited = 0; !stopping; ++waited) {
          const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
          if (offset < kHeadStart + elapsed * kBytesPerSecond) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (stopping || !sink.is_writable()) return false;
        const std::size_t at = offset % tune->size();
        return sink.write(tune->data() + at, std::min(kPiece, tune->size() - at));
      });
    });
    // The portal's pages: small real pages with the portal's look.
    server.Get("/wap/showplay.php", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(articlePage(digitsOnly(paramOr(req, "aid"))), "text/html; charset=utf-8");
    });
    server.Get("/wap/showplayatc.php", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(votePage(digitsOnly(paramOr(req, "id"))), "text/html; charset=utf-8");
    });
    server.Get("/bbs/discuz_login_api.php", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(forumPage(), "text/html; charset=utf-8");
    });
    server.Get("/bbs/thread.php", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(threadPage(digitsOnly(paramOr(req, "tid"))), "text/html; charset=utf-8");
    });
    // The two outside sites of the home page's grid, as small pages of their own.
    server.Get("/demo/traffic.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(demoPage("违章查询",
                               "<header><h1>违章查询</h1><div class=\"meta\"><b>兰维交警</b></div></header>"
                               "<div id=\"contentShow\"><p>请输入车牌号码和车架号后六位，查询本市交通违法记录。</p>"
                               "<p>本页为演示页面，不连接交警系统。</p></div>"),
                      "text/html; charset=utf-8");
    });
    server.Get("/demo/hospital.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(demoPage("预约挂号",
                               "<header><h1>预约挂号</h1><div class=\"meta\"><b>兰维市卫生健康委</b></div></header>"
                               "<div id=\"contentShow\"><p>选择医院、科室和就诊日期，即可预约本市公立医院门诊号。</p>"
                               "<p>本页为演示页面，不连接医院系统。</p></div>"),
                      "text/html; charset=utf-8");
    });
    server.Get("/apk_url.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(demoPage("下载 Orbenta",
                               "<header><h1>下载 Orbenta</h1></header><div id=\"contentShow\">"
                               "<p>兰维第一新闻门户，新闻、直播、点播与互动社区尽在掌中。</p></div>"),
                      "text/html; charset=utf-8");
    });
  }

  // A page of the portal: its head with the shared style, then the body.
  static std::string demoPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           title +
           "</title><style>"
           "body{margin:0;font-family:'WenQuanYi Micro Hei',sans-serif;color:#222;background:#fff}"
           "header{padding:14px 16px 10px;border-bottom:1px solid #eee}"
           "h1{font-size:21px;line-height:1.4;margin:0 0 8px;font-weight:bold}"
           ".meta{font-size:12px;color:#999}.meta b{color:#fc861a;font-weight:normal}"
           "#contentShow{padding:4px 16px 20px;font-size:16px;line-height:1.75}"
           "#contentShow p{margin:10px 0;text-indent:2em}"
           "#contentShow p.pic{text-indent:0;margin:14px 0 4px}"
           "#contentShow img{display:block;width:100%;height:auto;border-radius:4px}"
           ".caption{font-size:12px;color:#888;text-align:center;margin:0 0 12px}"
           "footer{font-size:12px;color:#aaa;padding:0 16px 24px}"
           "ul.list{list-style:none;margin:0;padding:0}"
           "ul.list li{border-bottom:1px solid #eee;padding:12px 16px}"
           "ul.list a{color:#222;text-decoration:none;font-size:16px}"
           "ul.list .meta{margin-top:4px}"
           "label.option{display:block;padding:10px 16px;border-bottom:1px solid #f2f2f2;font-size:16px}"
           "button{margin:16px;width:calc(100% - 32px);padding:12px;border:0;border-radius:6px;"
           "background:#fc861a;color:#fff;font-size:17px}"
           "#result{margin:0 16px;color:#fc861a;font-size:15px}"
           "</style></head><body>" +
           body + "</body></html>";
  }

  std::string headline(long long number) const {
    const auto& headlines = data["headlines"];
    if (headlines.empty()) return "兰维新闻";
    return headlines[static_cast<std::size_t>(number % static_cast<long long>(headlines.size()))];
  }

  // The title an article has in the lists that show it: a banner or home
  // section item by its id, else the column news item the id was made for.
  std::string articleTitle(const std::string& id) const {
    for (const auto& b : data["homeBanners"]) {
      if (b.value("id", "") == id) return b.value("title", "");
    }
    for (const auto& section : data["homeSections"]) {
      for (const auto& item : section["items"]) {
        if (item.value("id", "") == id) return item.value("title", "");
      }
    }
    const long long number = JSON::integerValueOfText(id);
    const auto size = static_cast<long long>(data["headlines"].size());
    const long long column = number / 1000, fromEnd = number % 1000;
    if (column > 0 && fromEnd >= 1 && fromEnd <= size) {
      for (const auto& item : columnNews(std::to_string(column))) {
        if (item["id"] == id) return item["title"];
      }
    }
    return headline(number);
  }

  // An article: headline, source and time, text with three pictures of the article.
  std::string articlePage(const std::string& aid) const {
    const std::string id = aid.empty() ? std::string("0") : aid;
    const std::string title = articleTitle(id);
    static const char* const kParagraphs[] = {
        "记者从市有关部门获悉，这项工作自今年春季启动以来，各项进展顺利，市民反响良好。",
        "据介绍，相关部门将继续听取市民意见，分步推进，确保工程质量与安全，并及时向社会公布进展。",
        "不少市民表示，家门口的变化看得见、摸得着，生活越来越方便，对城市的未来充满期待。",
        "下一步，兰维市还将在更多街区推广这一做法，让更多群众共享城市发展成果。"};
    std::string body = "<header><h1>" + title + "</h1><div class=\"meta\"><b>兰维融媒</b> · 文章 " + id +
                       "</div></header><div id=\"contentShow\">";
    for (int i = 1; i <= 3; ++i) {
      body += "<p>" + std::string(kParagraphs[i - 1]) + "</p>";
      body += "<p class=\"pic\"><img src=\"" + pic("article_" + id + "_" + std::to_string(i)) +
              "\" alt=\"\"></p><div class=\"caption\">图" + std::to_string(i) + "　" + title + "</div>";
    }
    body += "<p>" + std::string(kParagraphs[3]) + "</p></div><footer>来源：兰维新闻网　责任编辑：融媒中心</footer>";
    return demoPage(title, body);
  }

  // A vote topic: its options and a button that counts the choice in the page.
  std::string votePage(const std::string& voteId) const {
    std::string title = "投票";
    for (const auto& vote : data["votes"]) {
      if (vote.value("id", "") == voteId) title = vote.value("title", title);
    }
    // Its text sits in the portal pages' "contentShow" block, as the article's
    // does: the app's text-size control scales it.
    std::string body = "<header><h1>" + title +
                       "</h1><div class=\"meta\"><b>兰维互动</b> · 每人每天可投一票</div></header>"
                       "<div id=\"contentShow\">";
    static const char* const kOptions[] = {"兰维大桥夜景", "老城历史街巷", "滨江湿地公园", "西山观景台"};
    int index = 0;
    for (const char* option : kOptions) {
      body += "<label class=\"option\"><input type=\"radio\" name=\"choice\" value=\"" + std::to_string(index++) +
              "\"> " + option + "</label>";
    }
    body +=
        "<button id=\"vote\" onclick=\"var c=document.querySelector('input[name=choice]:checked');"
        "document.getElementById('result').textContent=c?'感谢参与投票':'请先选择一项';\">投票</button>"
        "<p id=\"result\"></p></div>";
    return demoPage(title, body);
  }

  // The forum's front page: a few threads.
  std::string forumPage() const {
    std::string body =
        "<header><h1>兰维论坛</h1><div class=\"meta\"><b>欢迎来到兰维论坛</b> · 今日新帖 12</div></header>"
        "<ul class=\"list\">";
    for (int i = 1; i <= 5; ++i) {
      body += "<li><a href=\"thread.php?tid=" + std::to_string(i) + "\">" + headline(i * 7) +
              "</a><div class=\"meta\">回复 " + std::to_string(3 * i + 2) + "</div></li>";
    }
    return demoPage("兰维论坛", body + "</ul>");
  }

  std::string threadPage(const std::string& tid) const {
    const std::string title = headline(JSON::integerValueOfText(tid.empty() ? "0" : tid) * 7);
    return demoPage(title, "<header><h1>" + title +
                               "</h1><div class=\"meta\"><b>兰维论坛</b></div></header>"
                               "<div id=\"contentShow\"><p>欢迎大家讨论，文明发言。</p>"
                               "<p><a href=\"discuz_login_api.php\">返回论坛</a></p></div>");
  }

  std::string userName(const std::string& uid) const {
    for (const auto& u : data["users"]) {
      if (u["id"] == uid) return u["username"];
    }
    return "网友";
  }

  // --- What the demo accepted, kept between runs in stateDir ---
  // The state file holds the users (the sample ones as changed, and those
  // registered), the comments and the news tips; each uploaded picture or video is a
  // file of its own beside it. Every file is written atomically, a picture
  // before the state that names it. Called with the mutex held.

  static constexpr const char* kStateFile = "portal-state.json";

  // Writes an uploaded picture; answers its file name ("" when nothing is kept).
  std::string uploadFile(const std::string& name, const std::string& bytes) const {
    if (stateDir.empty()) return "";
    if (!FileUtil::writeFileAtomically(FileUtil::join(stateDir, name), bytes, 0600)) {
      std::fprintf(stderr, "orbenta-demo: could not keep the picture %s in %s\n", name.c_str(), stateDir.c_str());
    }
    return name;
  }

  void saveState(const std::string& = "") const {
    if (stateDir.empty()) return;
    json state = {{"users", data["users"]}, {"comments", comments}, {"tips", tips}};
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

  // Reads what an earlier run kept; a missing or unreadable file keeps nothing.
  void loadState() {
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
    // Users by id: a kept user replaces the sample one of its id.
    if (state.contains("users") && state["users"].is_array()) {
      for (const auto& kept : state["users"]) {
        if (!kept.is_object() || !kept.contains("id") || !kept["id"].is_string()) continue;
        bool replaced = false;
        for (auto& u : data["users"]) {
          if (u["id"] == kept["id"]) {
            u = kept;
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
  }

  // A user as the portal's "user" objects carry it: the log-in name under
  // "name", the nickname under "truename".
  json publicUser(const json& u) const {
    return {{"id", u["id"]},
            {"name", u["username"]},
            {"truename", u.value("nickname", "")},
            {"icon", absolute(u.value("icon", "demo/img/avatar_" + u["id"].get<std::string>() + ".png"))}};
  }
};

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
