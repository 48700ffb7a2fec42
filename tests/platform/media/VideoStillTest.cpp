#include "media/VideoStill.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/Sandbox.h"
#include "support/TestPortal.h"

namespace {

// A small MPEG-4 clip made here: 64 × 32 pixels, 10 frames a second, one
// second long. Each frame is red on its left half and blue on its right
// half; the top 8 rows are a grey whose level is 20 times the frame index,
// so a still shows which frame it came from. `rotation` is stored as the
// track's display matrix (clockwise degrees a player turns the picture).
bool writeClip(const std::string& path, int rotation, bool fastStart = false) {
  constexpr int kWidth = 64, kHeight = 32, kFrames = 10;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0) return false;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(out, [](AVFormatContext* c) {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  });
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return false;
  AVStream* stream = avformat_new_stream(out, nullptr);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codec(avcodec_alloc_context3(encoder),
                                                                    [](AVCodecContext* c) { avcodec_free_context(&c); });
  codec->width = kWidth;
  codec->height = kHeight;
  codec->time_base = {1, 10};
  codec->framerate = {10, 1};
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->gop_size = 3;
  codec->qmin = codec->qmax = 2;
  if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return false;
  avcodec_parameters_from_context(stream->codecpar, codec.get());
  stream->time_base = codec->time_base;
  if (rotation != 0) {
    auto* matrix = reinterpret_cast<int32_t*>(
        av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    // A phone's portrait recording (rotation 90) carries the matrix (0 1 / -1 0).
    av_display_rotation_set(matrix, rotation);
  }
  if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  AVDictionary* options = nullptr;
  if (fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
  const int header = avformat_write_header(out, &options);
  av_dict_free(&options);
  if (header < 0) return false;

  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = kWidth;
  frame->height = kHeight;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  auto drain = [&]() {
    while (avcodec_receive_packet(codec.get(), packet.get()) == 0) {
      packet->duration = 1;  // one frame period, so the last frame counts too
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(out, packet.get());
    }
  };
  for (int i = 0; i < kFrames; ++i) {
    av_frame_make_writable(frame.get());
    const int grey = 20 * i;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        int Y, U, V;
        if (y < 8) {
          Y = 16 + grey * 219 / 255, U = 128, V = 128;  // grey band
        } else if (x < kWidth / 2) {
          Y = 81, U = 90, V = 240;  // red
        } else {
          Y = 41, U = 240, V = 110;  // blue
        }
        frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(Y);
        if (y % 2 == 0 && x % 2 == 0) {
          frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = static_cast<uint8_t>(U);
          frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = static_cast<uint8_t>(V);
        }
      }
    }
    frame->pts = i;
    if (avcodec_send_frame(codec.get(), frame.get()) < 0) return false;
    drain();
  }
  avcodec_send_frame(codec.get(), nullptr);
  drain();
  return av_write_trailer(out) == 0;
}

struct Pixel {
  int r, g, b;
};
Pixel pixelAt(const VideoFrame& f, int x, int y) {
  const std::uint8_t* p = &f.rgba[(static_cast<std::size_t>(y) * f.width + x) * 4];
  return {p[0], p[1], p[2]};
}
bool isRed(Pixel p) { return p.r > 180 && p.g < 70 && p.b < 70; }
bool isBlue(Pixel p) { return p.b > 180 && p.r < 70 && p.g < 70; }

class VideoStillTest : public ::testing::Test {
 protected:
  void SetUp() override { root = Sandbox::makeTemporaryRoot(); }
  void TearDown() override { FileUtil::removeItem(root); }
  std::string clip(int rotation, bool fastStart = false) {
    const std::string path =
        FileUtil::join(Sandbox::temporaryDirectory(), "clip" + std::to_string(rotation) + (fastStart ? "f" : "") + ".mp4");
    EXPECT_TRUE(writeClip(path, rotation, fastStart));
    return path;
  }
  std::string root;
};

TEST_F(VideoStillTest, StillsStandUprightForEveryRotation) {
  // Where the red half and the grey band end up once the picture is turned.
  struct Case {
    int rotation;
    int width, height;
    int redX, redY, blueX, blueY;  // a point inside each half
    int bandX, bandY;              // a point inside the grey band
  };
  const Case cases[] = {
      {0, 64, 32, 10, 20, 50, 20, 32, 2},
      {90, 32, 64, 10, 10, 10, 50, 29, 32},
      {180, 64, 32, 50, 10, 10, 10, 32, 29},
      {270, 32, 64, 20, 50, 20, 10, 2, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rotation " + std::to_string(c.rotation));
    const std::string path = clip(c.rotation);
    EXPECT_EQ(VideoStill::rotationOfVideo(path), c.rotation);
    auto still = VideoStill::frameAtTime(path, 0);
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->width, c.width);
    EXPECT_EQ(still->height, c.height);
    ASSERT_EQ(still->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
    EXPECT_TRUE(isRed(pixelAt(*still, c.redX, c.redY)));
    EXPECT_TRUE(isBlue(pixelAt(*still, c.blueX, c.blueY)));
    const Pixel band = pixelAt(*still, c.bandX, c.bandY);
    EXPECT_LT(band.r, 30);  // frame 0: a black band
  }
}

TEST_F(VideoStillTest, PicksTheFrameAtTheRequestedTime) {
  const std::string path = clip(0);
  struct Case {
    double seconds;
    int expectedGrey;  // 20 × frame index
  };
  // The frame on screen at that time: frame k shows from k/10 s to (k+1)/10 s.
  for (auto c : {Case{0, 0}, Case{1.0 / 60, 0}, Case{0.3, 60}, Case{0.55, 100}, Case{0.9, 180}, Case{0.95, 180},
                 Case{1.0, 180}}) {
    SCOPED_TRACE(c.seconds);
    auto still = VideoStill::frameAtTime(path, c.seconds);
    ASSERT_TRUE(still.has_value());
    EXPECT_NEAR(pixelAt(*still, 32, 3).r, c.expectedGrey, 12);
  }
}

TEST_F(VideoStillTest, AnswersNothingForWhatCannotGiveAStill) {
  const std::string garbage = FileUtil::join(Sandbox::temporaryDirectory(), "garbage.mp4");
  ASSERT_TRUE(FileUtil::writeFileAtomically(garbage, std::string(4096, '\x17')));
  const std::string good = clip(0);
  struct Case {
    const char* name;
    std::string source;
    double seconds;
  };
  const Case cases[] = {
      {"missing file", FileUtil::join(root, "missing.mp4"), 0},
      {"not a video", garbage, 0},
      {"empty source", "", 0},
      {"past the end", good, 1.05},
      {"far past the end", good, 5},
      {"negative time", good, -1},
      {"another protocol", "ftp://127.0.0.1/clip.mp4", 0},
      {"protocol hidden in a path", "concat:" + good + "|" + good, 0},
      {"refused connection", TestPortal::closedPortURL() + "/clip.mp4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(VideoStill::frameAtTime(c.source, c.seconds, 5).has_value());
  }
}

TEST_F(VideoStillTest, ReadsAVideoOverHTTP) {
  std::string bytes;
  ASSERT_TRUE(FileUtil::readFile(clip(90, true), bytes));
  TestPortal portal;
  portal.replyBinary("/clip.mp4", bytes, "video/mp4");
  auto still = VideoStill::frameAtTime(portal.url("/clip.mp4"), 0, 10);
  ASSERT_TRUE(still.has_value());
  EXPECT_EQ(still->width, 32);
  EXPECT_EQ(still->height, 64);
  EXPECT_TRUE(isRed(pixelAt(*still, 10, 10)));
  portal.replyStatus("/missing.mp4", 404);
  EXPECT_FALSE(VideoStill::frameAtTime(portal.url("/missing.mp4"), 0, 10).has_value());

  // A server that never answers costs at most the time allowed.
  portal.replyBinary("/slow.mp4", bytes, "video/mp4");
  portal.hold("/slow.mp4");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(VideoStill::frameAtTime(portal.url("/slow.mp4"), 0, 1.0).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  portal.release("/slow.mp4");
}

}  // namespace
