// The demo portal's TV channels and radio stations play on the GStreamer
// engine: its own media (demo/data/broadcast) through its live playlist and
// its endless radio stream.
#include <httplib.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DemoPortal.h"
#include "media/GStreamerMediaBackend.h"
#include "gstreamer/GStreamerTestMedia.h"
#include "support/OrbentaTest.h"

namespace {

class DemoBroadcastTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    ASSERT_TRUE(demo.start(0));
    std::string error;
    ASSERT_TRUE(backend->load(&error)) << error;
  }
  void TearDown() override {
    demo.stop();
    OrbentaTest::TearDown();
  }

  DemoPortal demo;
  std::shared_ptr<GStreamerMediaBackend> backend =
      std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true});
};

TEST_F(DemoBroadcastTest, ChannelsAndStationsPlay) {
  struct Case {
    const char* path;
    bool pictures;
  };
  for (const Case& c : {Case{"demo/live/news.m3u8", true}, Case{"demo/radio/traffic.mp3", false}}) {
    SCOPED_TRACE(c.path);
    std::vector<MediaEvent> events;
    int frames = 0;
    auto stream = backend->open(demo.serverRoot() + c.path, [&](const MediaEvent& e) { events.push_back(e); });
    stream->setFrameSink([&](const MediaFrame& frame) { frames += frame.width == 192 && frame.height == 108; });
    stream->playAtRate(1);
    auto has = [&](MediaEventKind kind) {
      for (const auto& e : events)
        if (e.kind == kind) return true;
      return false;
    };
    ASSERT_TRUE(
        waitFor([&] { return has(MediaEventKind::Playthrough) || has(MediaEventKind::Failed); }, kGstTestLimit));
    // A live channel starts near the end of its playlist's window: where it
    // stands is the channel's own time; it plays on with the clock from there.
    const double ready = stream->position();
    for (int i = 0; i < 6; ++i) loop().advance(0.5);
    gstTestRoundTrip(*stream);
    EXPECT_FALSE(has(MediaEventKind::Failed));
    EXPECT_FALSE(has(MediaEventKind::Ended));
    EXPECT_NEAR(stream->position() - ready, 3.0, 0.5);
    EXPECT_EQ(frames > 0, c.pictures);
    EXPECT_FALSE(stream->isSeekable());
    stream->close();
  }
}

TEST_F(DemoBroadcastTest, ThePlaylistSlidesOverTheChannelsSegmentsAndUnknownNamesAreMissing) {
  httplib::Client client("127.0.0.1", demo.port());
  auto playlist = client.Get("/demo/live/city.m3u8");
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->status, 200);
  EXPECT_EQ(playlist->get_header_value("Content-Type"), "application/vnd.apple.mpegurl");
  EXPECT_NE(playlist->body.find("#EXT-X-MEDIA-SEQUENCE:"), std::string::npos);
  EXPECT_EQ(playlist->body.find("#EXT-X-ENDLIST"), std::string::npos) << "live: no end";
  EXPECT_NE(playlist->body.find("city/0.ts"), std::string::npos) << playlist->body;
  // A player that reads the playlist again late (a busy machine) still finds
  // the segment it stood at: the playlist reaches back half a minute.
  std::size_t listed = 0;
  for (std::size_t at = 0; (at = playlist->body.find("#EXTINF:2.000,", at)) != std::string::npos; ++at) ++listed;
  EXPECT_GE(listed * 2, 30u) << playlist->body;
  auto segment = client.Get("/demo/live/city/2.ts");
  ASSERT_TRUE(segment);
  EXPECT_EQ(segment->status, 200);
  EXPECT_EQ(static_cast<unsigned char>(segment->body[0]), 0x47) << "a transport stream";
  for (const char* path :
       {"/demo/live/sports.m3u8", "/demo/live/city/7.ts", "/demo/radio/jazz.mp3", "/demo/live/../portal.json"}) {
    auto missing = client.Get(path);
    ASSERT_TRUE(missing) << path;
    EXPECT_EQ(missing->status, 404) << path;
  }
}

// Every stream the channels' schedules name is one the demo portal serves:
// the replays, and in the per-programme schedule the programme on air too.
TEST_F(DemoBroadcastTest, EveryScheduledStreamIsServed) {
  httplib::Client client("127.0.0.1", demo.port());
  auto day = [](long daysAgo) {
    const std::time_t when = std::time(nullptr) - daysAgo * 86400;
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text);
  };
  struct Case {
    const char* api;
    long daysAgo;
  };
  for (const Case& c : {Case{"playbill.php", 0}, Case{"playbill.php", 1}, Case{"playbillquistra.php", 0},
                        Case{"playbillquistra.php", 1}}) {
    SCOPED_TRACE(std::string(c.api) + " " + std::to_string(c.daysAgo));
    auto reply = client.Get(("/do/myapi/" + std::string(c.api) + "?id=1&data=" + day(c.daysAgo)).c_str());
    ASSERT_TRUE(reply);
    auto list = nlohmann::json::parse(reply->body)["list"];
    ASSERT_EQ(list.size(), 9u);
    std::string onAir;
    for (const auto& programme : list) {
      if (programme["enabled"] == "true") onAir = programme["ios"].get<std::string>();
      const std::string url = programme["ios"].get<std::string>();
      ASSERT_EQ(url.rfind(demo.serverRoot(), 0), 0u) << url;
      auto served = client.Get(("/" + url.substr(demo.serverRoot().size())).c_str());
      ASSERT_TRUE(served) << url;
      EXPECT_EQ(served->status, 200) << url;
    }
    if (std::string(c.api) == "playbillquistra.php" && c.daysAgo == 0 && !onAir.empty()) {
      EXPECT_EQ(onAir, demo.serverRoot() + "demo/live/news.m3u8") << "the channel's own live stream";
    }
  }
}

}  // namespace
