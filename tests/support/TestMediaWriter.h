#pragma once

// Small media files written with FFmpeg's libraries: the one writer of the
// tests' media and of the demo's and resources' makers (resources/make_*.cpp).
// A tone or sound (AAC in ADTS, MP3), a clip (MPEG-4 video and AAC in MP4) or a
// transport-stream segment of a playlist (MPEG-TS, timestamps from a given
// start). Video and audio are interleaved by time.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace TestMediaWriter {

// The picture at (x, y) at t seconds, as 0xRRGGBB.
using Picture = std::function<std::uint32_t(int x, int y, double t, int width, int height)>;
// The sound at t seconds, from -1 to 1.
using Sound = std::function<double(double t)>;

// A bright picture: an orange left half and a teal right half, a white bar
// moving across; never black, so a shown frame is plain to see.
inline std::uint32_t brightPicture(int x, int y, double t, int width, int height) {
  const int bar = static_cast<int>(t * width / 2) % width;
  if (x >= bar && x < bar + width / 10) return 0xF0F0F0;
  return x < width / 2 ? 0xF08020 : 0x20A0B0;
}

struct Spec {
  std::string container = "adts";  // "adts", "mp3", "mp4" or "mpegts"
  double seconds = 2;
  double startSeconds = 0;  // the first timestamp (a playlist's later segments)
  bool video = false;
  int width = 96, height = 64, fps = 10;
  int videoBitRate = 200000;
  int keyFrameInterval = 0;  // frames; 0: a key frame every second
  int quantizer = 0;         // a fixed quantizer (2 to 31, small is sharp); 0: by the bit rate
  int rotation = 0;          // MP4: clockwise degrees a player turns the picture (display matrix)
  Picture picture = brightPicture;
  bool audio = true;
  int sampleRate = 22050;
  double toneHz = 440;
  Sound sound;  // empty: a tone of toneHz
  int audioBitRate = 48000;
  bool fastStart = true;  // MP4: the index before the samples
};

namespace detail {

using Codec = std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)>;

inline Codec openEncoder(AVCodecID id, AVFormatContext* out,
                         const std::function<void(AVCodecContext*, const AVCodec*)>& set) {
  Codec none(nullptr, [](AVCodecContext*) {});
  const AVCodec* encoder = avcodec_find_encoder(id);
  if (!encoder) return none;
  Codec codec(avcodec_alloc_context3(encoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
  set(codec.get(), encoder);
  if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return none;
  return codec;
}

}  // namespace detail

// Writes the file; answers whether it was written whole.
inline bool write(const std::string& path, const Spec& spec) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not wanted
  const bool mp3 = spec.container == "mp3";
  const bool mp4 = spec.container == "mp4";
  const bool ts = spec.container == "mpegts";
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, spec.container.c_str(), path.c_str()) < 0) return false;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(out, [](AVFormatContext* c) {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  });
  detail::Codec video(nullptr, [](AVCodecContext*) {});
  detail::Codec audio(nullptr, [](AVCodecContext*) {});
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  const bool wantVideo = spec.video && (mp4 || ts);
  if (wantVideo) {
    video = detail::openEncoder(AV_CODEC_ID_MPEG4, out, [&](AVCodecContext* c, const AVCodec*) {
      c->width = spec.width;
      c->height = spec.height;
      c->time_base = {1, spec.fps};
      c->framerate = {spec.fps, 1};
      c->pix_fmt = AV_PIX_FMT_YUV420P;
      c->gop_size = spec.keyFrameInterval > 0 ? spec.keyFrameInterval : spec.fps;
      c->bit_rate = spec.videoBitRate;
      if (spec.quantizer > 0) c->qmin = c->qmax = spec.quantizer;
    });
    if (!video) return false;
    videoStream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(videoStream->codecpar, video.get());
    videoStream->time_base = video->time_base;
    if (spec.rotation != 0) {
      // A phone's portrait recording (rotation 90) carries the matrix (0 1 / -1 0).
      auto* matrix = reinterpret_cast<std::int32_t*>(
          av_stream_new_side_data(videoStream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
      if (!matrix) return false;
      av_display_rotation_set(matrix, spec.rotation);
    }
  }
  if (spec.audio) {
    audio = detail::openEncoder(mp3 ? AV_CODEC_ID_MP3 : AV_CODEC_ID_AAC, out, [&](AVCodecContext* c, const AVCodec* e) {
      c->sample_fmt = e->sample_fmts ? e->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
      c->sample_rate = spec.sampleRate;
      c->bit_rate = spec.audioBitRate;
      c->time_base = {1, spec.sampleRate};
      av_channel_layout_default(&c->ch_layout, 1);
    });
    if (!audio) return false;
    audioStream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, audio.get());
    audioStream->time_base = audio->time_base;
  }
  if (!video && !audio) return false;
  if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  AVDictionary* options = nullptr;
  if (mp4 && spec.fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
  if (ts) av_dict_set(&options, "mpegts_copyts", "1", 0);
  const int header = avformat_write_header(out, &options);
  av_dict_free(&options);
  if (header < 0) return false;

  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  auto drain = [&](AVCodecContext* codec, AVStream* stream) {
    while (avcodec_receive_packet(codec, packet.get()) == 0) {
      if (codec == video.get()) packet->duration = 1;  // one frame period, so the last frame counts too
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(out, packet.get()) < 0) return false;
    }
    return true;
  };
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> picture(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> samples(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  if (video) {
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = spec.width;
    picture->height = spec.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return false;
  }
  if (audio) {
    samples->format = audio->sample_fmt;
    samples->nb_samples = audio->frame_size > 0 ? audio->frame_size : 1024;
    samples->sample_rate = audio->sample_rate;
    av_channel_layout_copy(&samples->ch_layout, &audio->ch_layout);
    if (av_frame_get_buffer(samples.get(), 0) < 0) return false;
  }
  const std::int64_t frameCount = video ? std::llround(spec.seconds * spec.fps) : 0;
  const std::int64_t sampleCount = audio ? std::llround(spec.seconds * spec.sampleRate) : 0;
  const std::int64_t videoStart = video ? std::llround(spec.startSeconds * spec.fps) : 0;
  const std::int64_t audioStart = audio ? std::llround(spec.startSeconds * spec.sampleRate) : 0;
  std::int64_t frameIndex = 0, sampleIndex = 0;
  while (frameIndex < frameCount || sampleIndex < sampleCount) {
    const double videoAt = frameIndex < frameCount ? double(frameIndex) / spec.fps : 1e18;
    const double audioAt = sampleIndex < sampleCount ? double(sampleIndex) / spec.sampleRate : 1e18;
    if (videoAt <= audioAt) {
      av_frame_make_writable(picture.get());
      const double t = spec.startSeconds + videoAt;
      for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
          const std::uint32_t rgb = spec.picture(x, y, t, spec.width, spec.height);
          const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
          picture->data[0][y * picture->linesize[0] + x] =
              std::uint8_t(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
          if (y % 2 == 0 && x % 2 == 0) {
            picture->data[1][(y / 2) * picture->linesize[1] + x / 2] =
                std::uint8_t(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
            picture->data[2][(y / 2) * picture->linesize[2] + x / 2] =
                std::uint8_t(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
          }
        }
      }
      picture->pts = videoStart + frameIndex++;
      if (avcodec_send_frame(video.get(), picture.get()) < 0 || !drain(video.get(), videoStream)) return false;
    } else {
      av_frame_make_writable(samples.get());
      const int n = samples->nb_samples;
      for (int s = 0; s < n; ++s) {
        const double t = spec.startSeconds + double(sampleIndex + s) / spec.sampleRate;
        const double value = sampleIndex + s >= sampleCount ? 0.0
                             : spec.sound                   ? spec.sound(t)
                                                            : 0.3 * std::sin(2 * M_PI * spec.toneHz * t);
        switch (audio->sample_fmt) {
          case AV_SAMPLE_FMT_S16P:
          case AV_SAMPLE_FMT_S16:
            reinterpret_cast<std::int16_t*>(samples->data[0])[s] = std::int16_t(value * 32767);
            break;
          case AV_SAMPLE_FMT_S32P:
          case AV_SAMPLE_FMT_S32:
            reinterpret_cast<std::int32_t*>(samples->data[0])[s] = std::int32_t(value * 2147483647.0);
            break;
          default:
            reinterpret_cast<float*>(samples->data[0])[s] = float(value);
            break;
        }
      }
      samples->pts = audioStart + sampleIndex;
      sampleIndex += n;
      if (avcodec_send_frame(audio.get(), samples.get()) < 0 || !drain(audio.get(), audioStream)) return false;
    }
  }
  if (video && (avcodec_send_frame(video.get(), nullptr) < 0 || !drain(video.get(), videoStream))) return false;
  if (audio && (avcodec_send_frame(audio.get(), nullptr) < 0 || !drain(audio.get(), audioStream))) return false;
  return av_write_trailer(out) == 0;
}

// The file's bytes, written to a temporary path first; empty on failure.
inline std::string bytes(const std::string& scratchPath, const Spec& spec) {
  if (!write(scratchPath, spec)) return {};
  std::string data;
  if (FILE* file = std::fopen(scratchPath.c_str(), "rb")) {
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, n);
    std::fclose(file);
  }
  std::remove(scratchPath.c_str());
  return data;
}

}  // namespace TestMediaWriter
