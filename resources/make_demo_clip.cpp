// Writes the demo portal's video clip, riverside.mp4: four seconds of an
// evening sky over the river (a sun sinking through a warm gradient, the
// city's skyline in front), 320 × 180 at 15 frames a second, MPEG-4 video in
// an MP4 file, encoded with FFmpeg's libraries. Run from the repository root:
//   g++ -std=c++20 resources/make_demo_clip.cpp \
//     $(pkg-config --cflags --libs libavformat libavcodec libavutil) -o /tmp/mkclip \
//     && /tmp/mkclip demo/data/riverside.mp4
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kClipWidth = 320;
constexpr int kClipHeight = 180;
constexpr int kClipFps = 15;
constexpr int kClipSeconds = 4;

struct ClipRgb {
  double r, g, b;
};

// The picture at frame i, as RGB.
ClipRgb clipPixel(int x, int y, int i) {
  const double t = static_cast<double>(i) / (kClipFps * kClipSeconds);
  const double v = static_cast<double>(y) / kClipHeight;
  // Sky: orange at the horizon to deep blue above, darkening as the sun sets.
  const double dusk = 1.0 - 0.4 * t;
  ClipRgb sky{(0.15 + 0.85 * v) * dusk, (0.12 + 0.45 * v) * dusk, (0.45 - 0.25 * v) * dusk};
  // The sun sinks towards the river.
  const double sx = kClipWidth * 0.62, sy = kClipHeight * (0.35 + 0.3 * t), sr = 18;
  const double d = std::hypot(x - sx, y - sy);
  if (d < sr) sky = {1.0, 0.85 - 0.3 * t, 0.45};
  else if (d < sr * 2.2) {
    const double glow = 1.0 - (d - sr) / (sr * 1.2);
    sky.r += 0.4 * glow, sky.g += 0.25 * glow;
  }
  // The river in the lower quarter reflects the sky, with ripples.
  const double river = kClipHeight * 0.75;
  if (y > river) {
    const double ripple = 0.08 * std::sin(x * 0.15 + i * 0.6 + y * 0.8);
    ClipRgb mirror = clipPixel(x, static_cast<int>(2 * river - y), i);
    return {mirror.r * 0.6 + ripple, mirror.g * 0.6 + ripple, mirror.b * 0.7 + ripple};
  }
  // The skyline along the river bank.
  unsigned seed = static_cast<unsigned>(x / 14) * 2654435761u;
  const double building = river - (12 + (seed >> 24) % 40);
  if (y > building) return {0.08, 0.07, 0.12};
  return sky;
}

std::uint8_t clipByte(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5); }

void clipFillFrame(AVFrame* frame, int i) {
  for (int y = 0; y < kClipHeight; ++y) {
    for (int x = 0; x < kClipWidth; ++x) {
      const ClipRgb c = clipPixel(x, y, i);
      const double r = clipByte(c.r), g = clipByte(c.g), b = clipByte(c.b);
      frame->data[0][y * frame->linesize[0] + x] = static_cast<std::uint8_t>(16 + (65.7 * r + 129.1 * g + 25.1 * b) / 256);
      if (x % 2 == 0 && y % 2 == 0) {
        frame->data[1][(y / 2) * frame->linesize[1] + x / 2] =
            static_cast<std::uint8_t>(128 + (-37.9 * r - 74.5 * g + 112.4 * b) / 256);
        frame->data[2][(y / 2) * frame->linesize[2] + x / 2] =
            static_cast<std::uint8_t>(128 + (112.4 * r - 94.2 * g - 18.2 * b) / 256);
      }
    }
  }
}

bool clipEncode(AVCodecContext* ctx, AVFrame* frame, AVFormatContext* fmt, AVStream* stream) {
  if (avcodec_send_frame(ctx, frame) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  while (avcodec_receive_packet(ctx, pkt) == 0) {
    av_packet_rescale_ts(pkt, ctx->time_base, stream->time_base);
    pkt->stream_index = stream->index;
    av_interleaved_write_frame(fmt, pkt);
  }
  av_packet_free(&pkt);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s out.mp4\n", argv[0]);
    return 2;
  }
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) {
    std::fprintf(stderr, "no MPEG-4 encoder\n");
    return 1;
  }
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", argv[1]) < 0) return 1;
  AVStream* stream = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = kClipWidth;
  ctx->height = kClipHeight;
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->time_base = AVRational{1, kClipFps};
  ctx->framerate = AVRational{kClipFps, 1};
  ctx->gop_size = kClipFps;
  ctx->bit_rate = 150000;
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(ctx, codec, nullptr) < 0) return 1;
  avcodec_parameters_from_context(stream->codecpar, ctx);
  stream->time_base = ctx->time_base;
  if (avio_open(&fmt->pb, argv[1], AVIO_FLAG_WRITE) < 0) return 1;
  if (avformat_write_header(fmt, nullptr) < 0) return 1;

  AVFrame* frame = av_frame_alloc();
  frame->format = ctx->pix_fmt;
  frame->width = ctx->width;
  frame->height = ctx->height;
  if (av_frame_get_buffer(frame, 0) < 0) return 1;
  for (int i = 0; i < kClipFps * kClipSeconds; ++i) {
    if (av_frame_make_writable(frame) < 0) return 1;
    clipFillFrame(frame, i);
    frame->pts = i;
    if (!clipEncode(ctx, frame, fmt, stream)) return 1;
  }
  clipEncode(ctx, nullptr, fmt, stream);
  av_write_trailer(fmt);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return 0;
}
