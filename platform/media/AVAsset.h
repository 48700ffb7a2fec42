#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"
#include "media/AVCaptureDevice.h"
#include "media/CMTime.h"

class NSError;
class NSURL;

using CMPersistentTrackID = std::int32_t;
inline constexpr CMPersistentTrackID kCMPersistentTrackID_Invalid = 0;

// One track of an asset: a video or audio stream of a file.
class AVAssetTrack : public NSObject {
 public:
  CMPersistentTrackID trackID() const { return trackID_; }
  const std::string& mediaType() const { return mediaType_; }
  // The encoded picture size (zero for audio).
  CGSize naturalSize() const { return naturalSize_; }
  // How the picture is turned to show upright: a quarter turn clockwise is
  // (0, 1, −1, 0) with the height as x translation, as phones record portrait.
  CGAffineTransform preferredTransform() const { return preferredTransform_; }
  CMTimeRange timeRange() const { return timeRange_; }

  // Where the samples are: the file and its stream index (−1 for none).
  const std::string& sourcePath() const { return sourcePath_; }
  int streamIndex() const { return streamIndex_; }

  AVAssetTrack(CMPersistentTrackID trackID, std::string mediaType, CGSize naturalSize, CGAffineTransform transform,
               CMTimeRange timeRange, std::string sourcePath, int streamIndex);

 protected:
  CMPersistentTrackID trackID_;
  std::string mediaType_;
  CGSize naturalSize_;
  CGAffineTransform preferredTransform_;
  CMTimeRange timeRange_;
  std::string sourcePath_;
  int streamIndex_;
};

// A timed media resource made of tracks.
class AVAsset : public NSObject {
 public:
  virtual CMTime duration() const = 0;
  virtual std::vector<std::shared_ptr<AVAssetTrack>> tracks() const = 0;
  // The tracks of one media type (AVMediaTypeVideo, AVMediaTypeAudio) in order.
  std::vector<std::shared_ptr<AVAssetTrack>> tracksWithMediaType(const std::string& mediaType) const;
};

// A media file read with FFmpeg's libavformat. Only local files are opened,
// through the file protocol alone; any other URL, or a file that cannot be
// read, is an asset with no tracks and zero duration. Video tracks are the
// streams with pictures (cover art excepted), audio tracks the sound streams.
class AVURLAsset : public AVAsset {
 public:
  // `options` is accepted for the platform's signature and not read.
  static std::shared_ptr<AVURLAsset> URLAssetWithURL_options(const std::shared_ptr<NSURL>& url, const void* options);
  explicit AVURLAsset(std::shared_ptr<NSURL> url);

  CMTime duration() const override { return duration_; }
  std::vector<std::shared_ptr<AVAssetTrack>> tracks() const override { return tracks_; }

 private:
  std::shared_ptr<NSURL> url_;
  CMTime duration_ = kCMTimeZero;
  std::vector<std::shared_ptr<AVAssetTrack>> tracks_;
};

// A track of a composition: whole source tracks placed at a time.
class AVMutableCompositionTrack : public AVAssetTrack {
 public:
  AVMutableCompositionTrack(CMPersistentTrackID trackID, std::string mediaType);

  // Places the range of the source track at the time. Only what a
  // passthrough export can copy is taken: the whole track from its start, at
  // time zero, into an empty track of the same media type; anything else is
  // refused with an error (false).
  bool insertTimeRange_ofTrack_atTime_error(CMTimeRange timeRange, const std::shared_ptr<AVAssetTrack>& track,
                                            CMTime startTime, std::shared_ptr<NSError>* outError);
  void setPreferredTransform(CGAffineTransform transform) { preferredTransform_ = transform; }

 private:
  std::shared_ptr<AVAssetTrack> source_;
};

// An asset put together from other assets' tracks.
class AVMutableComposition : public AVAsset {
 public:
  static std::shared_ptr<AVMutableComposition> composition() { return std::make_shared<AVMutableComposition>(); }

  // A new empty track of the media type (the id is chosen when invalid).
  std::shared_ptr<AVMutableCompositionTrack> addMutableTrackWithMediaType_preferredTrackID(const std::string& mediaType,
                                                                                           CMPersistentTrackID trackID);
  // The longest track's end.
  CMTime duration() const override;
  std::vector<std::shared_ptr<AVAssetTrack>> tracks() const override;

 private:
  std::vector<std::shared_ptr<AVMutableCompositionTrack>> tracks_;
};
