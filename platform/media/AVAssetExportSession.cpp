/*
 * Runs the passthrough export. exportAsynchronouslyWithCompletionHandler marks the session as
 * waiting and queues run on the shared serial export queue. run checks the preset, the file type
 * and the output path, then picks the first video track's stream and at most one audio stream from
 * the same file. exportStreamCopy reads those streams with FFmpeg and writes their packets
 * unchanged into a new MP4 file. status_ moves from Waiting to Exporting and ends at Completed or
 * Failed; error_ is set only on failure, and a failed copy deletes the partly written output.
 */
#include "media/AVAssetExportSession.h"

#include <cstdio>
#include <vector>

#include "foundation/DispatchQueue.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "media/FFmpegLibrary.h"

namespace {

// FFmpeg is loaded on first use; callers check FFmpegLibrary::load() before anything else.
const FFmpegLibrary& exportFFmpeg() { return *FFmpegLibrary::load(); }

// Deleter for an opened input; avformat_close_input frees the context as well as closing it.
struct ExportInputCloser {
  void operator()(AVFormatContext* ctx) const { exportFFmpeg().avformat_close_input(&ctx); }
};
// pb stays null until avio_open2 succeeds, and the avio_closep on the success path nulls it again,
// so the write handle is never closed twice; the context and its streams are freed in every case.
struct ExportOutputFreer {
  void operator()(AVFormatContext* ctx) const {
    if (ctx->pb) exportFFmpeg().avio_closep(&ctx->pb);
    exportFFmpeg().avformat_free_context(ctx);
  }
};
struct ExportPacketFreer {
  void operator()(AVPacket* packet) const { exportFFmpeg().av_packet_free(&packet); }
};

// Clockwise degrees of the platform's transform (its rotation part only).
int exportRotationOfTransform(const CGAffineTransform& t) {
  // Only exact rotation matrices match, and translation is ignored: (0, 1, −1, 0), the portrait
  // recording, gives 90. Any other matrix, including a scale or a skew, gives 0, and then no
  // rotation is written.
  if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0) return 90;
  if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1) return 180;
  if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0) return 270;
  return 0;
}

// Every export failure uses this domain and one fixed code; only the description differs.
std::shared_ptr<NSError> exportError(const std::string& description) {
  return NSError::withDescription("AVFoundationErrorDomain", -11800, description);
}

// Copies the streams of the source file into a new MPEG-4 file at `out`.
// Answers an error, or nullptr when the file was written.
std::shared_ptr<NSError> exportStreamCopy(const std::string& source, const std::vector<int>& streams, int videoRotation,
                                          const std::string& out, bool fastStart) {
  std::string missing;
  // load names what could not be found in `missing`, and the message passes it on.
  if (!FFmpegLibrary::load(&missing)) return exportError("Video export is not available: " + missing);
  AVFormatContext* rawIn = nullptr;
  AVDictionary* inOptions = nullptr;
  // Whitelisting only "file" and adding the "file:" prefix keep any part of the source path from
  // being read as a different protocol.
  exportFFmpeg().av_dict_set(&inOptions, "protocol_whitelist", "file", 0);
  const int opened = exportFFmpeg().avformat_open_input(&rawIn, ("file:" + source).c_str(), nullptr, &inOptions);
  // The options dictionary is freed whether or not the open succeeded.
  exportFFmpeg().av_dict_free(&inOptions);
  // When the open fails, FFmpeg frees the context and leaves rawIn null, so there is nothing to
  // close.
  if (opened < 0) return exportError("The source file could not be opened");
  std::unique_ptr<AVFormatContext, ExportInputCloser> in(rawIn);
  if (exportFFmpeg().avformat_find_stream_info(in.get(), nullptr) < 0)
    return exportError("The source file could not be read");

  AVFormatContext* rawOut = nullptr;
  if (exportFFmpeg().avformat_alloc_output_context2(&rawOut, nullptr, "mp4", nullptr) < 0 || !rawOut) {
    return exportError("The output could not be made");
  }
  std::unique_ptr<AVFormatContext, ExportOutputFreer> output(rawOut);
  // Maps an input stream index to its output stream index. Streams not asked for stay −1, and the
  // packet loop drops their packets.
  std::vector<int> map(in->nb_streams, -1);
  for (std::size_t n = 0; n < streams.size(); ++n) {
    const int index = streams[n];
    if (index < 0 || index >= static_cast<int>(in->nb_streams)) return exportError("The source track is missing");
    const AVStream* from = in->streams[index];
    // The MP4 muxer answers 1 only for codecs it can store; 0 or a negative answer refuses the
    // track.
    if (exportFFmpeg().avformat_query_codec(output->oformat, from->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
      return exportError("The track's format cannot be stored in MPEG-4");
    }
    AVStream* to = exportFFmpeg().avformat_new_stream(output.get(), nullptr);
    if (!to || exportFFmpeg().avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
      return exportError("Out of memory");
    // Clearing the tag lets the MP4 muxer choose its own, rather than keeping the source
    // container's tag.
    to->codecpar->codec_tag = 0;
    // This is only a hint: avformat_write_header may change it. That is why packets are rescaled
    // against the output stream's time base read after the header.
    to->time_base = from->time_base;
    // Stream 0 is always the video, because run puts the video index first.
    if (n == 0 && videoRotation != 0) {
      auto* matrix = reinterpret_cast<int32_t*>(
          exportFFmpeg().av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
      // If the side data cannot be allocated, the file is still written, only without a rotation.
      if (matrix) exportFFmpeg().av_display_rotation_set(matrix, videoRotation);
    }
    map[static_cast<std::size_t>(index)] = to->index;
  }
  // Moving the index to the front reopens the output by its URL: the file
  // protocol alone, named so that no part of the path reads as a protocol.
  const std::string url = "file:" + out;
  // Frees the URL string the allocation may have set before putting in the prefixed one.
  exportFFmpeg().av_freep(&output->url);
  output->url = exportFFmpeg().av_strdup(url.c_str());
  output->protocol_whitelist = exportFFmpeg().av_strdup("file");
  AVDictionary* ioOptions = nullptr;
  exportFFmpeg().av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
  // Opening for write creates the file; run has already refused a path that exists.
  const int io = exportFFmpeg().avio_open2(&output->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
  exportFFmpeg().av_dict_free(&ioOptions);
  if (io < 0) return exportError("The output file could not be written");
  AVDictionary* muxOptions = nullptr;
  // With network use the index is moved before the samples when the trailer is written.
  if (fastStart) exportFFmpeg().av_dict_set(&muxOptions, "movflags", "+faststart", 0);
  const int header = exportFFmpeg().avformat_write_header(output.get(), &muxOptions);
  exportFFmpeg().av_dict_free(&muxOptions);
  if (header < 0) return exportError("The output file could not be written");

  std::unique_ptr<AVPacket, ExportPacketFreer> packet(exportFFmpeg().av_packet_alloc());
  // A negative result means end of file or a read error; both end the loop, and the trailer is
  // still written.
  while (exportFFmpeg().av_read_frame(in.get(), packet.get()) >= 0) {
    // Packets from a stream index outside the map, such as a stream that appeared after probing,
    // are dropped.
    const int target = packet->stream_index >= 0 && packet->stream_index < static_cast<int>(map.size())
                           ? map[static_cast<std::size_t>(packet->stream_index)]
                           : -1;
    if (target >= 0) {
      // For example, a pts of 40 in 1/1000 becomes 3600 in 1/90000.
      exportFFmpeg().av_packet_rescale_ts(packet.get(), in->streams[packet->stream_index]->time_base,
                                          output->streams[target]->time_base);
      packet->stream_index = target;
      // A byte position in the source file means nothing in the output.
      packet->pos = -1;
      if (exportFFmpeg().av_interleaved_write_frame(output.get(), packet.get()) < 0) {
        exportFFmpeg().av_packet_unref(packet.get());
        return exportError("The output file could not be written");
      }
    }
    exportFFmpeg().av_packet_unref(packet.get());
  }
  // The trailer writes the index. Closing flushes the buffered data, so a failed close also fails
  // the export; avio_closep also nulls pb for the deleter.
  if (exportFFmpeg().av_write_trailer(output.get()) < 0) return exportError("The output file could not be written");
  if (exportFFmpeg().avio_closep(&output->pb) < 0) return exportError("The output file could not be written");
  return nullptr;
}

}  // namespace

AVAssetExportSession::AVAssetExportSession(std::shared_ptr<AVAsset> asset, std::string presetName)
    : asset_(std::move(asset)), presetName_(std::move(presetName)) {}

DispatchQueue& AVAssetExportSession::exportQueue() {
  static DispatchQueue* queue = new DispatchQueue("media.export");  // lives as long as the process
  return *queue;
}

void AVAssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
  // Waiting is set before queuing, so the caller sees it as soon as the call returns.
  status_ = AVAssetExportSessionStatusWaiting;
  // The captured pointer keeps the session alive until its task ends, even if the caller lets go.
  // This needs the session to be owned by a shared_ptr already.
  auto self = std::static_pointer_cast<AVAssetExportSession>(shared_from_this());
  exportQueue().async([self, handler = std::move(handler)] {
    self->run();
    // The handler runs after run has set the final status, on the same queue; a null handler is
    // skipped.
    if (handler) handler();
  });
}

void AVAssetExportSession::run() {
  status_ = AVAssetExportSessionStatusExporting;
  auto fail = [this](const std::string& description) {
    error_ = exportError(description);
    status_ = AVAssetExportSessionStatusFailed;
  };
  // Both values must match exactly; any other preset or file type fails before the disk is
  // touched.
  if (presetName_ != AVAssetExportPresetPassthrough || outputFileType_ != AVFileTypeMPEG4) {
    return fail("Only the passthrough export to MPEG-4 is offered");
  }
  if (!outputURL_ || !outputURL_->isFileURL() || outputURL_->path().empty()) return fail("No output file");
  const std::string out = outputURL_->path();
  // An existing file is never overwritten or deleted by the cleanup below.
  if (FileUtil::exists(out)) return fail("The output file exists already");
  // A null asset counts as having no tracks.
  auto videos = asset_ ? asset_->tracksWithMediaType(AVMediaTypeVideo) : std::vector<std::shared_ptr<AVAssetTrack>>{};
  if (videos.empty() || videos.front()->streamIndex() < 0) return fail("The asset has no video track");
  const auto& video = videos.front();
  std::vector<int> streams{video->streamIndex()};
  // The first audio track with a stream is taken and the rest are ignored. Audio from a different
  // file fails, because only one input file is opened.
  for (auto& audio : asset_->tracksWithMediaType(AVMediaTypeAudio)) {
    if (audio->streamIndex() < 0) continue;
    if (audio->sourcePath() != video->sourcePath()) return fail("The tracks come from different files");
    streams.push_back(audio->streamIndex());
    break;
  }
  if (auto error = exportStreamCopy(video->sourcePath(), streams,
                                    exportRotationOfTransform(video->preferredTransform()), out, optimizeForNetwork_)) {
    // Removes what the failed copy wrote; if nothing was created, the remove fails and is ignored.
    std::remove(out.c_str());
    error_ = std::move(error);
    status_ = AVAssetExportSessionStatusFailed;
    return;
  }
  status_ = AVAssetExportSessionStatusCompleted;
}
