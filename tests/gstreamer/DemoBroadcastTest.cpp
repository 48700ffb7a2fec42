// The demo portal's TV channels and radio stations play on the GStreamer
// engine: its own media (demo/data/broadcast) through its live playlist and
// its endless radio stream.
#include <httplib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemoPortal.h"
#include "media/GStreamerMediaBackend.h"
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
    ASSERT_TRUE(waitFor([&] { return has(MediaEventKind::Playthrough) || has(MediaEventKind::Failed); }, 20));
    for (int i = 0; i < 6; ++i) loop().advance(0.5);
    settle(0.1);
    EXPECT_FALSE(has(MediaEventKind::Failed));
    EXPECT_FALSE(has(MediaEventKind::Ended));
    EXPECT_NEAR(stream->position(), 3.0, 0.5);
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
  auto segment = client.Get("/demo/live/city/2.ts");
  ASSERT_TRUE(segment);
  EXPECT_EQ(segment->status, 200);
  EXPECT_EQ(static_cast<unsigned char>(segment->body[0]), 0x47) << "a transport stream";
  for (const char* path : {"/demo/live/sports.m3u8", "/demo/live/city/7.ts", "/demo/radio/jazz.mp3",
                           "/demo/live/../portal.json"}) {
    auto missing = client.Get(path);
    ASSERT_TRUE(missing) << path;
    EXPECT_EQ(missing->status, 404) << path;
  }
}

}  // namespace
