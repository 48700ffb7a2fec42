// The demo portal's broadcasting: the TV channels and radio stations with
// their day's schedules, the live TV streams (HLS), the endless radio
// streams and the clips of the sample data.
#include <cstdio>
#include <ctime>
#include <memory>

#include "DemoPortalImpl.h"
#include "foundation/Sandbox.h"

using json = nlohmann::json;

DemoPortal::Impl::Endpoints DemoPortal::Impl::broadcastEndpoints() {
  using Kind = Endpoint::Kind;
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
  return {
      {Kind::Script, "livelist.php",
       [this](const httplib::Request&, httplib::Response& res) {
         reply(res, {{"status", 1}, {"list", channelList("tvChannels")}});
       }},
      {Kind::Script, "radiolist.php",
       [this](const httplib::Request&, httplib::Response& res) {
         reply(res, {{"status", 1}, {"list", channelList("radioStations")}});
       }},
      {Kind::Script, "playbill.php",
       [schedule](const httplib::Request& req, httplib::Response& res) { schedule(req, res, false); }},
      {Kind::Script, "playbillquistra.php",
       [schedule](const httplib::Request& req, httplib::Response& res) { schedule(req, res, true); }},
      // The clips of the sample data; only plain names, so a request cannot leave the folder.
      {Kind::Path, R"(/demo/video/([A-Za-z0-9_]+)\.mp4)",
       [this](const httplib::Request& req, httplib::Response& res) {
         std::string movie;
         if (!FileUtil::readFile(dataDir + "/" + std::string(req.matches[1]) + ".mp4", movie)) {
           res.status = 404;
           return;
         }
         res.set_content(movie, "video/mp4");
       }},
      // The TV channels: live HLS, a window of 2-second segments that moves
      // on every 2 seconds, cycling through the channel's segments
      // (demo/data/broadcast, made by resources/make_demo_media.cpp).
      {Kind::Path, R"(/demo/live/([A-Za-z0-9_]+)\.m3u8)",
       [this](const httplib::Request& req, httplib::Response& res) {
         const std::string name = req.matches[1];
         if (!FileUtil::exists(broadcastFile("tv_" + name + "_0.ts"))) {
           res.status = 404;
           return;
         }
         res.set_header("Cache-Control", "no-cache");
         res.set_content(livePlaylist(name), "application/vnd.apple.mpegurl");
       }},
      {Kind::Path, R"(/demo/live/([A-Za-z0-9_]+)/([0-9])\.ts)",
       [this](const httplib::Request& req, httplib::Response& res) {
         std::string segment;
         if (!FileUtil::readFile(
                 broadcastFile("tv_" + std::string(req.matches[1]) + "_" + std::string(req.matches[2]) + ".ts"),
                 segment)) {
           res.status = 404;
           return;
         }
         res.set_content(segment, "video/mp2t");
       }},
      // The radio stations: an endless MP3 stream, the station's tune again and
      // again, sent about as fast as it plays after a head start.
      {Kind::Path, R"(/demo/radio/([A-Za-z0-9_]+)\.mp3)",
       [this](const httplib::Request& req, httplib::Response& res) {
         auto tune = std::make_shared<std::string>();
         if (!FileUtil::readFile(broadcastFile("radio_" + std::string(req.matches[1]) + ".mp3"), *tune) ||
             tune->empty()) {
           res.status = 404;
           return;
         }
         const auto since = std::chrono::steady_clock::now();
         res.set_chunked_content_provider(
             "audio/mpeg", [this, tune, since](std::size_t offset, httplib::DataSink& sink) {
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
       }},
  };
}

std::string DemoPortal::Impl::livePlaylist(const std::string& name) const {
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

std::vector<json> DemoPortal::Impl::channelList(const char* key) const {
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
