#pragma once

// A small MPEG-4 clip written with libavcodec for the video-still tests.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cstdint>
#include <memory>
#include <string>

namespace TestVideoClip {

// A small MPEG-4 clip made here: 64 × 32 pixels, 10 frames a second, one
// second long. Each frame is red on its left half and blue on its right
// half; the top 8 rows are a grey whose level is 20 times the frame index,
// so a still shows which frame it came from. `rotation` is stored as the
// track's display matrix (clockwise degrees a player turns the picture).
inline bool write(const std::string& path, int rotation, bool fastStart = false) {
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

}  // namespace TestVideoClip
