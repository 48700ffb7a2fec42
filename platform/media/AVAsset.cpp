/*
 * Reads a local media file's streams through FFmpeg into asset tracks. AVURLAsset opens the file,
 * takes the container's duration, and makes a video track for each video stream that is not an
 * attached picture and an audio track for each audio stream. Any failure leaves the asset with no
 * tracks and a zero duration. A composition track starts empty and adopts one whole source track
 * by copying its size, range, path and stream index. A composition's duration is the duration of
 * its longest track.
 */
#include "media/AVAsset.h"

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "media/FFmpegLibrary.h"
#include "media/VideoStill.h"

namespace {

// FFmpeg is loaded on first use; callers check FFmpegLibrary::load() before anything else.
const FFmpegLibrary& assetFFmpeg() { return *FFmpegLibrary::load(); }

struct AssetFormatCloser {
  // avformat_close_input takes a pointer to the pointer, so it is given the address of a local
  // copy.
  void operator()(AVFormatContext* ctx) const { assetFFmpeg().avformat_close_input(&ctx); }
};

// The platform's transform for a clockwise turn of a w × h picture.
CGAffineTransform assetTransformForRotation(int degrees, double w, double h) {
  // At 90 degrees a point (x, y) maps to (h − y, x), so a 1920 × 1080 frame covers 1080 × 1920
  // starting at the origin.
  switch (degrees) {
    case 90:
      return {0, 1, -1, 0, h, 0};
    case 180:
      return {-1, 0, 0, -1, w, h};
    case 270:
      return {0, -1, 1, 0, 0, w};
    default:
      return CGAffineTransformIdentity;
  }
}

CMTime assetTimeOf(int64_t value, AVRational base) {
  // Missing or negative timestamps, and a time base with no positive denominator, all read as
  // zero.
  if (value == AV_NOPTS_VALUE || value < 0 || base.den <= 0) return kCMTimeZero;
  // Milliseconds keep the arithmetic small and exact enough for whole seconds.
  return CMTimeMake(assetFFmpeg().av_rescale_q(value, base, AVRational{1, 1000}), 1000);
}

}  // namespace

AVAssetTrack::AVAssetTrack(CMPersistentTrackID trackID, std::string mediaType, CGSize naturalSize,
                           CGAffineTransform transform, CMTimeRange timeRange, std::string sourcePath, int streamIndex)
    : trackID_(trackID),
      mediaType_(std::move(mediaType)),
      naturalSize_(naturalSize),
      preferredTransform_(transform),
      timeRange_(timeRange),
      sourcePath_(std::move(sourcePath)),
      streamIndex_(streamIndex) {}

std::vector<std::shared_ptr<AVAssetTrack>> AVAsset::tracksWithMediaType(const std::string& mediaType) const {
  std::vector<std::shared_ptr<AVAssetTrack>> found;
  for (auto& track : tracks()) {
    if (track->mediaType() == mediaType) found.push_back(track);
  }
  return found;
}

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL_options(const std::shared_ptr<NSURL>& url, const void*) {
  return std::make_shared<AVURLAsset>(url);
}

AVURLAsset::AVURLAsset(std::shared_ptr<NSURL> url) : url_(std::move(url)) {
  // A null or non-file URL leaves an empty asset.
  if (!url_ || !url_->isFileURL()) return;
  const std::string path = url_->path();
  if (path.empty() || !FFmpegLibrary::load()) return;  // without FFmpeg the asset reads as unreadable
  AVFormatContext* raw = nullptr;
  AVDictionary* options = nullptr;
  // The whitelist restricts FFmpeg to the file protocol while it opens the input.
  assetFFmpeg().av_dict_set(&options, "protocol_whitelist", "file", 0);
  // Named through the file protocol so that no part of the path reads as a protocol.
  const int opened = assetFFmpeg().avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
  // The options are freed whether or not the open succeeded.
  assetFFmpeg().av_dict_free(&options);
  if (opened < 0) return;
  // From here on the context is owned, so every early return closes the input.
  std::unique_ptr<AVFormatContext, AssetFormatCloser> format(raw);
  if (assetFFmpeg().avformat_find_stream_info(format.get(), nullptr) < 0) return;
  // The container duration is in AV_TIME_BASE units.
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    duration_ = assetTimeOf(format->duration, AVRational{1, AV_TIME_BASE});
  }
  std::optional<int> rotation;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVCodecParameters* par = stream->codecpar;
    CMTime trackDuration = assetTimeOf(stream->duration, stream->time_base);
    // A stream without a duration of its own takes the container's duration.
    if (trackDuration == kCMTimeZero) trackDuration = duration_;
    const CMTimeRange range{kCMTimeZero, trackDuration};
    // IDs follow the stream index plus one, counting skipped streams, so track IDs can have gaps.
    const auto id = static_cast<CMPersistentTrackID>(i + 1);
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      const double w = par->width, h = par->height;
      // The rotation as the stills read it, so a still and its track agree.
      if (!rotation) rotation = VideoStill::rotationOfVideo(path).value_or(0);
      tracks_.push_back(std::make_shared<AVAssetTrack>(id, AVMediaTypeVideo, CGSizeMake(w, h),
                                                       assetTransformForRotation(*rotation, w, h), range, path,
                                                       static_cast<int>(i)));
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      tracks_.push_back(std::make_shared<AVAssetTrack>(id, AVMediaTypeAudio, CGSizeZero, CGAffineTransformIdentity,
                                                       range, path, static_cast<int>(i)));
    }
  }
}

AVMutableCompositionTrack::AVMutableCompositionTrack(CMPersistentTrackID trackID, std::string mediaType)
    : AVAssetTrack(trackID, std::move(mediaType), CGSizeZero, CGAffineTransformIdentity, {kCMTimeZero, kCMTimeZero}, "",
                   -1) {}

bool AVMutableCompositionTrack::insertTimeRange_ofTrack_atTime_error(CMTimeRange timeRange,
                                                                     const std::shared_ptr<AVAssetTrack>& track,
                                                                     CMTime startTime,
                                                                     std::shared_ptr<NSError>* outError) {
  // Only a whole insert is accepted: the range and the insertion point both start at zero, and the
  // range covers the source's full duration.
  const bool whole = track && CMTimeGetSeconds(timeRange.start) == 0 && CMTimeGetSeconds(startTime) == 0 &&
                     CMTimeGetSeconds(timeRange.duration) >= CMTimeGetSeconds(track->timeRange().duration);
  // Rejects a second insert, a media type that does not match, and a source track with no stream
  // behind it, such as an unfilled composition track with index −1.
  if (!whole || source_ || track->mediaType() != mediaType_ || track->streamIndex() < 0) {
    if (outError) {
      *outError = NSError::withDescription("AVFoundationErrorDomain", -11800, "The operation could not be completed");
    }
    return false;
  }
  source_ = track;
  naturalSize_ = track->naturalSize();
  // The range restarts at zero and keeps the source's duration.
  timeRange_ = {kCMTimeZero, track->timeRange().duration};
  sourcePath_ = track->sourcePath();
  streamIndex_ = track->streamIndex();
  return true;
}

std::shared_ptr<AVMutableCompositionTrack> AVMutableComposition::addMutableTrackWithMediaType_preferredTrackID(
    const std::string& mediaType, CMPersistentTrackID trackID) {
  // Without an explicit ID the track gets the count plus one, so the third track added gets 3.
  if (trackID == kCMPersistentTrackID_Invalid) trackID = static_cast<CMPersistentTrackID>(tracks_.size() + 1);
  auto track = std::make_shared<AVMutableCompositionTrack>(trackID, mediaType);
  tracks_.push_back(track);
  return track;
}

CMTime AVMutableComposition::duration() const {
  CMTime longest = kCMTimeZero;
  for (auto& track : tracks_) {
    // Compares durations in seconds; on a tie the earlier track is kept.
    if (CMTimeGetSeconds(track->timeRange().duration) > CMTimeGetSeconds(longest))
      longest = track->timeRange().duration;
  }
  return longest;
}

std::vector<std::shared_ptr<AVAssetTrack>> AVMutableComposition::tracks() const {
  // Copies the tracks into a vector of base-class pointers.
  return {tracks_.begin(), tracks_.end()};
}
