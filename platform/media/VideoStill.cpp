/*
 * Decodes one still frame of a local file or http(s) video, either through a separate helper
 * program or in this process with FFmpeg loaded on first use. The local path opens the container
 * under a protocol whitelist and a single deadline, picks the best video stream that is not an
 * attached picture, seeks back before the target and decodes forward keeping the latest frame not
 * after it. That frame is converted to packed RGBA and turned upright. Each FFmpeg handle is owned
 * by a unique_ptr with its matching free call, so every early return releases what was allocated.
 */
#include "media/VideoStill.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "foundation/NSLog.h"
#include "foundation/NumberText.h"
#include "foundation/StringText.h"
#include "media/FFmpegLibrary.h"
#include "media/VideoStillHelper.h"

namespace {

// FFmpeg; called only once videoStillFFmpegLoaded() has answered true.
const FFmpegLibrary& videoFFmpeg() { return *FFmpegLibrary::load(); }

// Whether FFmpeg could be loaded; the first failure is logged with its reason.
bool videoStillFFmpegLoaded() {
  std::string missing;
  if (FFmpegLibrary::load(&missing)) return true;
  static std::once_flag logged;
  // call_once logs only the first failure; later calls answer false silently.
  std::call_once(logged, [&missing] { NSLog("Video stills are not available: " + missing + "."); });
  return false;
}

// ---------------------------------------------------------------- owners of FFmpeg handles

struct FormatCloser {
  // FFmpeg's close and free calls take the pointer's address, so each deleter passes its own copy.
  void operator()(AVFormatContext* ctx) const { videoFFmpeg().avformat_close_input(&ctx); }
};
struct CodecFreer {
  void operator()(AVCodecContext* ctx) const { videoFFmpeg().avcodec_free_context(&ctx); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { videoFFmpeg().av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { videoFFmpeg().av_frame_free(&frame); }
};
struct ScaleFreer {
  void operator()(SwsContext* ctx) const { videoFFmpeg().sws_freeContext(ctx); }
};
class Dictionary {
 public:
  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  ~Dictionary() { videoFFmpeg().av_dict_free(&dict_); }
  void set(const char* key, const std::string& value) { videoFFmpeg().av_dict_set(&dict_, key, value.c_str(), 0); }
  AVDictionary** address() { return &dict_; }

 private:
  AVDictionary* dict_ = nullptr;
};

using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Scaler = std::unique_ptr<SwsContext, ScaleFreer>;

// Frames with a larger side are refused before the RGBA buffer is allocated.
constexpr int kMaximumSide = 16384;

// ---------------------------------------------------------------- opening

struct Deadline {
  std::chrono::steady_clock::time_point at;
};

// FFmpeg polls this during blocking I/O and aborts the call on a nonzero answer, so one deadline
// bounds opening, probing and reading together.
int interrupted(void* opaque) {
  const auto* deadline = static_cast<const Deadline*>(opaque);
  return std::chrono::steady_clock::now() > deadline->at ? 1 : 0;
}

// Opens a local file or an http(s) URL; every other protocol is refused, also
// for nested resources (playlists) the container may name.
Format open(const std::string& source, Deadline& deadline, double timeoutSeconds) {
  const bool remote =
      StringText::startsWithNoCase(source, "http://") || StringText::startsWithNoCase(source, "https://");
  // Empty sources and any other scheme containing "://" are refused here.
  if (!remote && (source.empty() || source.find("://") != std::string::npos)) return nullptr;
  AVFormatContext* raw = videoFFmpeg().avformat_alloc_context();
  if (!raw) return nullptr;
  raw->interrupt_callback.callback = interrupted;
  // The context keeps the address of the caller's Deadline, which must outlive it.
  raw->interrupt_callback.opaque = &deadline;
  Dictionary options;
  options.set("protocol_whitelist", remote ? "http,https,tcp,tls" : "file");
  // rw_timeout is in microseconds: 2.5 s gives 2500000.
  if (remote) options.set("rw_timeout", std::to_string(static_cast<long long>(timeoutSeconds * 1e6)));
  // A local path is named through the file protocol so that no part of the
  // path can be read as a protocol name ("concat:", "subfile:"...).
  const std::string url = remote ? source : "file:" + source;
  if (videoFFmpeg().avformat_open_input(&raw, url.c_str(), nullptr, options.address()) < 0)
    return nullptr;  // frees raw
  Format format(raw);
  if (videoFFmpeg().avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
  return format;
}

int videoStreamIndex(AVFormatContext* format, const AVCodec** decoder) {
  const int index = videoFFmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, decoder, 0);
  if (index < 0 || !*decoder) return -1;
  // An attached picture is cover art stored as a video stream, not moving video.
  if (format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) return -1;
  return index;
}

// Clockwise degrees that make the stream upright.
int rotationOf(const AVStream* stream) {
  double theta = 0;
  std::size_t size = 0;
  const uint8_t* matrix = videoFFmpeg().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  // A display matrix is nine int32 values; shorter side data falls through to nothing, not to the
  // tag.
  if (matrix && size >= 9 * sizeof(int32_t)) {
    const double counterclockwise = videoFFmpeg().av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isnan(counterclockwise)) theta = -counterclockwise;
  } else if (const AVDictionaryEntry* tag = videoFFmpeg().av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
    theta = NumberText::leading(tag->value);
  }
  // Rounds to the nearest quarter turn and wraps into 0..270: -90 gives -1, then 3, so 270; 450
  // gives 5 % 4 = 1, so 90.
  long quarter = std::lround(theta / 90.0) % 4;
  if (quarter < 0) quarter += 4;
  return static_cast<int>(quarter * 90);
}

VideoFrame rotate(VideoFrame in, int degrees) {
  if (degrees == 0) return in;
  VideoFrame out;
  const int w = in.width, h = in.height;
  out.width = degrees == 180 ? w : h;
  out.height = degrees == 180 ? h : w;
  out.rgba.resize(in.rgba.size());
  auto src = [&](int x, int y) { return &in.rgba[(static_cast<std::size_t>(y) * w + x) * 4]; };
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // For 90 the output's top-left takes the source's bottom-left; for the other case (270) it
      // takes the source's top-right.
      const std::uint8_t* p = degrees == 90    ? src(y, h - 1 - x)
                              : degrees == 180 ? src(w - 1 - x, h - 1 - y)
                                               : src(w - 1 - y, x);
      std::copy(p, p + 4, &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4]);
    }
  }
  return out;
}

std::optional<VideoFrame> toRGBA(const AVFrame* frame) {
  const int w = frame->width, h = frame->height;
  if (w <= 0 || h <= 0 || w > kMaximumSide || h > kMaximumSide) return std::nullopt;
  // Same size in and out: only the pixel format changes, to RGBA.
  Scaler scaler(videoFFmpeg().sws_getContext(w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGBA,
                                             SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) return std::nullopt;
  VideoFrame out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
  // Rows are packed at w × 4 bytes with no padding, matching VideoFrame's layout.
  int strides[4] = {w * 4, 0, 0, 0};
  if (videoFFmpeg().sws_scale(scaler.get(), frame->data, frame->linesize, 0, h, planes, strides) != h)
    return std::nullopt;
  return out;
}

std::optional<VideoFrame> decodeAt(AVFormatContext* format, int index, const AVCodec* decoder, double seconds) {
  AVStream* stream = format->streams[index];
  Codec codec(videoFFmpeg().avcodec_alloc_context3(decoder));
  if (!codec || videoFFmpeg().avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) return std::nullopt;
  if (videoFFmpeg().avcodec_open2(codec.get(), decoder, nullptr) < 0) return std::nullopt;

  const AVRational base = stream->time_base;
  if (base.num <= 0 || base.den <= 0) return std::nullopt;
  // Seconds count from the stream's start: start 0.5 s and seconds 2 give target 2.5.
  const double start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time * av_q2d(base) : 0.0;
  double duration = -1;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    duration = stream->duration * av_q2d(base);
  } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    duration = format->duration / static_cast<double>(AV_TIME_BASE);
  }
  // Negative times and times past the known duration (with a millionth of slack) answer nothing;
  // an unknown duration bounds nothing.
  if (seconds < 0 || (duration >= 0 && seconds > duration + 1e-6)) return std::nullopt;
  const double target = start + seconds;
  if (seconds > 0) {
    // In stream ticks: time base 1/90000 and target 2.5 give 225000. A backward seek lands at or
    // before it, so decoding forward reaches the target.
    const auto timestamp = static_cast<int64_t>(std::floor(target / av_q2d(base)));
    videoFFmpeg().av_seek_frame(format, index, timestamp, AVSEEK_FLAG_BACKWARD);  // on failure: decode from the start
  }

  Packet packet(videoFFmpeg().av_packet_alloc());
  Frame frame(videoFFmpeg().av_frame_alloc());
  Frame shown(videoFFmpeg().av_frame_alloc());  // the latest frame whose time is not after the target
  if (!packet || !frame || !shown) return std::nullopt;
  bool haveShown = false;
  // A thousandth of a second of slack against rounding of the timestamps.
  const double limit = target + 0.001;
  // Receives decoded frames; answers 1 once a frame after the target shows
  // that the shown one is final, 0 when the decoder wants more, -1 on error.
  auto drain = [&]() -> int {
    while (true) {
      const int r = videoFFmpeg().avcodec_receive_frame(codec.get(), frame.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
      if (r < 0) return -1;
      const int64_t pts = frame->best_effort_timestamp;
      // A frame without a timestamp never counts as after the target, so it replaces the held
      // frame.
      const bool after = pts != AV_NOPTS_VALUE && pts * av_q2d(base) > limit;
      // A later frame proves the held one is the last not after the target.
      if (after && haveShown) return 1;
      // The first frame also stands for a target before it.
      videoFFmpeg().av_frame_unref(shown.get());
      videoFFmpeg().av_frame_move_ref(shown.get(), frame.get());
      haveShown = true;
      if (after) return 1;
    }
  };
  bool ended = false;
  while (!ended) {
    const int r = videoFFmpeg().av_read_frame(format, packet.get());
    if (r == AVERROR_EOF) {
      ended = true;
      // A null packet flushes the decoder so frames it still buffers come out in the drains that
      // follow.
      videoFFmpeg().avcodec_send_packet(codec.get(), nullptr);
    } else if (r < 0) {
      return std::nullopt;  // read error or time-out
    } else {
      if (packet->stream_index == index)
        videoFFmpeg().avcodec_send_packet(codec.get(), packet.get());  // damaged packets are skipped
      // Each read fills a fresh reference, released here whether or not the packet was sent.
      videoFFmpeg().av_packet_unref(packet.get());
    }
    const int found = drain();
    if (found == 1) return toRGBA(shown.get());
    // Decode errors before the end of input keep the loop reading.
    if (found < 0 && ended) break;
  }
  // The video ended: its last frame is shown up to its end.
  if (haveShown) return toRGBA(shown.get());
  return std::nullopt;
}

// Atomic so setUsesHelper may run on any thread.
std::atomic<bool> gVideoStillUsesHelper{false};

}  // namespace

void VideoStill::setUsesHelper(bool usesHelper) { gVideoStillUsesHelper.store(usesHelper); }

std::optional<VideoFrame> VideoStill::frameAtTime(const std::string& source, double seconds, double timeoutSeconds) {
  // !(timeoutSeconds > 0) also refuses NaN.
  if (!std::isfinite(seconds) || !(timeoutSeconds > 0)) return std::nullopt;
  if (gVideoStillUsesHelper.load()) {
    // Searched once, the first time the helper is in use; an empty result means decoding here for
    // the rest of the process.
    static const std::string helper = VideoStillHelper::findHelper();
    if (!helper.empty()) return VideoStillHelper::frameAtTime(helper, source, seconds, timeoutSeconds);
  }
  if (!videoStillFFmpegLoaded()) return std::nullopt;
  Deadline deadline{std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(timeoutSeconds))};
  Format format = open(source, deadline, timeoutSeconds);
  if (!format) return std::nullopt;
  const AVCodec* decoder = nullptr;
  const int index = videoStreamIndex(format.get(), &decoder);
  if (index < 0) return std::nullopt;
  auto still = decodeAt(format.get(), index, decoder, seconds);
  if (!still) return std::nullopt;
  // The rotation is read from the same stream the frame came from.
  return rotate(std::move(*still), rotationOf(format->streams[index]));
}

std::optional<int> VideoStill::rotationOfVideo(const std::string& source, double timeoutSeconds) {
  // Unlike frameAtTime, this never goes through the helper and loads FFmpeg in this process.
  if (!videoStillFFmpegLoaded()) return std::nullopt;
  Deadline deadline{std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(timeoutSeconds))};
  Format format = open(source, deadline, timeoutSeconds);
  if (!format) return std::nullopt;
  const AVCodec* decoder = nullptr;
  const int index = videoStreamIndex(format.get(), &decoder);
  if (index < 0) return std::nullopt;
  return rotationOf(format->streams[index]);
}
