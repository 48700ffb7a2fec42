#pragma once

// Small MPEG-4 clips written with libavcodec for the tests of video stills
// and exports.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
}

#include <cstdint>
#include <memory>
#include <string>

namespace TestVideoClip {

struct Options {
  int rotation = 0;        // clockwise degrees a player turns the picture (display matrix)
  bool fastStart = false;  // index before the samples
  int frames = 10;         // video frames at 10 a second
  bool video = true;
  bool audio = false;      // a quiet AAC track as long as the frames
};

using CodecOwner = std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)>;

inline CodecOwner openEncoder(AVCodecID id, AVFormatContext* out, void (*configure)(AVCodecContext*)) {
  CodecOwner none(nullptr, [](AVCodecContext*) {});
  const AVCodec* encoder = avcodec_find_encoder(id);
  if (!encoder) return none;
  CodecOwner codec(avcodec_alloc_context3(encoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
  configure(codec.get());
  if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return none;
  return codec;
}

// A clip as the options say, 64 × 32 pixels. Each frame is red on its left
// half and blue on its right half; the top 8 rows are a grey whose level is
// 20 times the frame index, so a still shows which frame it came from.
inline bool writeWith(const std::string& path, const Options& o) {
  constexpr int kWidth = 64, kHeight = 32;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0) return false;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(out, [](AVFormatContext* c) {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  });
  CodecOwner video(nullptr, [](AVCodecContext*) {});
  CodecOwner audio(nullptr, [](AVCodecContext*) {});
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  if (o.video) {
    video = openEncoder(AV_CODEC_ID_MPEG4, out, [](AVCodecContext* c) {
      c->width = kWidth;
      c->height = kHeight;
      c->time_base = {1, 10};
      c->framerate = {10, 1};
      c->pix_fmt = AV_PIX_FMT_YUV420P;
      c->gop_size = 3;
      c->qmin = c->qmax = 2;
    });
    if (!video) return false;
    videoStream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(videoStream->codecpar, video.get());
    videoStream->time_base = video->time_base;
    if (o.rotation != 0) {
      auto* matrix = reinterpret_cast<int32_t*>(
          av_stream_new_side_data(videoStream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
      // A phone's portrait recording (rotation 90) carries the matrix (0 1 / -1 0).
      av_display_rotation_set(matrix, o.rotation);
    }
  }
  if (o.audio) {
    audio = openEncoder(AV_CODEC_ID_AAC, out, [](AVCodecContext* c) {
      c->sample_fmt = AV_SAMPLE_FMT_FLTP;
      c->sample_rate = 8000;
      c->bit_rate = 16000;
      c->time_base = {1, 8000};
      av_channel_layout_default(&c->ch_layout, 1);
    });
    if (!audio) return false;
    audioStream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, audio.get());
    audioStream->time_base = audio->time_base;
  }
  if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  AVDictionary* options = nullptr;
  if (o.fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
  const int header = avformat_write_header(out, &options);
  av_dict_free(&options);
  if (header < 0) return false;

  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  auto drain = [&](AVCodecContext* codec, AVStream* stream, bool oneFrame) {
    while (avcodec_receive_packet(codec, packet.get()) == 0) {
      if (oneFrame) packet->duration = 1;  // one frame period, so the last frame counts too
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(out, packet.get());
    }
  };
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  if (video) {
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
    for (int i = 0; i < o.frames; ++i) {
      av_frame_make_writable(frame.get());
      const int grey = 20 * i;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          int Y, U, V;
          if (y < 8) {
            Y = 16 + (grey % 256) * 219 / 255, U = 128, V = 128;  // grey band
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
      if (avcodec_send_frame(video.get(), frame.get()) < 0) return false;
      drain(video.get(), videoStream, true);
    }
    avcodec_send_frame(video.get(), nullptr);
    drain(video.get(), videoStream, true);
  }
  if (audio) {
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> samples(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    samples->format = audio->sample_fmt;
    samples->nb_samples = audio->frame_size;
    samples->sample_rate = audio->sample_rate;
    av_channel_layout_copy(&samples->ch_layout, &audio->ch_layout);
    if (av_frame_get_buffer(samples.get(), 0) < 0) return false;
    const int64_t total = static_cast<int64_t>(o.frames) * 800;  // 8000 samples a second, 10 frames a second
    for (int64_t at = 0; at < total; at += audio->frame_size) {
      av_frame_make_writable(samples.get());
      auto* data = reinterpret_cast<float*>(samples->data[0]);
      for (int s = 0; s < audio->frame_size; ++s) data[s] = 0.0f;
      samples->pts = at;
      if (avcodec_send_frame(audio.get(), samples.get()) < 0) return false;
      drain(audio.get(), audioStream, false);
    }
    avcodec_send_frame(audio.get(), nullptr);
    drain(audio.get(), audioStream, false);
  }
  return av_write_trailer(out) == 0;
}

// The clip of the video-still tests: 10 frames, no audio.
inline bool write(const std::string& path, int rotation, bool fastStart = false) {
  Options o;
  o.rotation = rotation;
  o.fastStart = fastStart;
  return writeWith(path, o);
}

}  // namespace TestVideoClip
