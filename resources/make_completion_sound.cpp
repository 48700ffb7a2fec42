// Writes the scanner's completion sound, qrcode_completed.mp3: two short
// rising beeps (880 Hz then 1320 Hz, 0.12 s each with a soft fade), mono,
// 44.1 kHz, encoded to MP3 with FFmpeg's libraries. Run from the repository
// root:
//   g++ -std=c++20 resources/make_completion_sound.cpp \
//     $(pkg-config --cflags --libs libavformat libavcodec libavutil) -o /tmp/mksound \
//     && /tmp/mksound resources/qrcode_completed.mp3
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::vector<float> makeTone() {
  const int rate = 44100;
  std::vector<float> samples;
  const double freqs[] = {880.0, 1320.0};
  for (double f : freqs) {
    const int n = static_cast<int>(rate * 0.12);
    for (int i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / rate;
      double fade = std::min(1.0, std::min(i, n - i) / (rate * 0.01));
      samples.push_back(static_cast<float>(0.5 * fade * std::sin(2 * M_PI * f * t)));
    }
    samples.insert(samples.end(), rate / 25, 0.0f);  // 40 ms of silence
  }
  return samples;
}

bool encode(AVCodecContext* ctx, AVFrame* frame, AVFormatContext* fmt, AVStream* stream) {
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
    std::fprintf(stderr, "usage: %s out.mp3\n", argv[0]);
    return 2;
  }
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
  if (!codec) {
    std::fprintf(stderr, "no MP3 encoder\n");
    return 1;
  }
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, "mp3", argv[1]) < 0) return 1;
  AVStream* stream = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = 44100;
  ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
  ctx->bit_rate = 64000;
  av_channel_layout_default(&ctx->ch_layout, 1);
  ctx->time_base = AVRational{1, 44100};
  if (avcodec_open2(ctx, codec, nullptr) < 0) return 1;
  avcodec_parameters_from_context(stream->codecpar, ctx);
  stream->time_base = ctx->time_base;
  if (avio_open(&fmt->pb, argv[1], AVIO_FLAG_WRITE) < 0) return 1;
  if (avformat_write_header(fmt, nullptr) < 0) return 1;

  std::vector<float> samples = makeTone();
  AVFrame* frame = av_frame_alloc();
  frame->nb_samples = ctx->frame_size;
  frame->format = ctx->sample_fmt;
  av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
  av_frame_get_buffer(frame, 0);
  std::size_t pos = 0;
  std::int64_t pts = 0;
  while (pos < samples.size()) {
    av_frame_make_writable(frame);
    auto* out = reinterpret_cast<float*>(frame->data[0]);
    for (int i = 0; i < frame->nb_samples; ++i) out[i] = pos < samples.size() ? samples[pos++] : 0.0f;
    frame->pts = pts;
    pts += frame->nb_samples;
    if (!encode(ctx, frame, fmt, stream)) return 1;
  }
  encode(ctx, nullptr, fmt, stream);
  av_write_trailer(fmt);
  avio_closep(&fmt->pb);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  avformat_free_context(fmt);
  return 0;
}
