#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "foundation/NSObject.h"
#include "media/AVAsset.h"

class DispatchQueue;
class AVMutableVideoComposition;

inline constexpr const char* AVAssetExportPresetPassthrough = "AVAssetExportPresetPassthrough";
inline constexpr const char* AVFileTypeMPEG4 = "public.mpeg-4";

enum AVAssetExportSessionStatus {
  AVAssetExportSessionStatusUnknown = 0,
  AVAssetExportSessionStatusWaiting = 1,
  AVAssetExportSessionStatusExporting = 2,
  AVAssetExportSessionStatusCompleted = 3,
  AVAssetExportSessionStatusFailed = 4,
  AVAssetExportSessionStatusCancelled = 5,
};

// Writes an asset to a file. Only the passthrough preset to MPEG-4 is
// offered: the samples of the first video track and of the first audio track
// (when there is one) are copied unchanged (FFmpeg's stream copy), the video
// track's preferred transform is kept as the file's rotation, and with
// network use the index goes before the samples. An asset without a video
// track, a codec MPEG-4 cannot hold, an output file that exists already or a
// local file that cannot be read or written fails the export.
//
// Exports run one at a time, in the order they were started, on one serial
// export queue; the completion handler runs there too, after the export.
class AVAssetExportSession : public NSObject {
 public:
  AVAssetExportSession(std::shared_ptr<AVAsset> asset, std::string presetName);

  const std::shared_ptr<NSURL>& outputURL() const { return outputURL_; }
  void setOutputURL(std::shared_ptr<NSURL> url) { outputURL_ = std::move(url); }
  void setOutputFileType(std::string type) { outputFileType_ = std::move(type); }
  void setShouldOptimizeForNetworkUse(bool optimize) { optimizeForNetwork_ = optimize; }
  // A passthrough export renders nothing, so the composition is not kept.
  void setVideoComposition(std::shared_ptr<AVMutableVideoComposition>) {}

  // Queues the export; the handler runs once on the export queue when it ends.
  void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);
  // Read these from the handler (or after it ran).
  AVAssetExportSessionStatus status() const { return status_; }
  const std::shared_ptr<NSError>& error() const { return error_; }

  // The serial queue every export and its handler run on.
  static DispatchQueue& exportQueue();

 private:
  void run();

  std::shared_ptr<AVAsset> asset_;
  std::string presetName_;
  std::shared_ptr<NSURL> outputURL_;
  std::string outputFileType_;
  bool optimizeForNetwork_ = false;
  std::atomic<AVAssetExportSessionStatus> status_{AVAssetExportSessionStatusUnknown};
  std::shared_ptr<NSError> error_;
};
