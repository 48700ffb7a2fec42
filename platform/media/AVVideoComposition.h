#pragma once

#include <memory>
#include <vector>

#include "foundation/NSObject.h"
#include "media/AVAsset.h"

// How one track is drawn in a video composition: its transforms from given times.
class AVMutableVideoCompositionLayerInstruction : public NSObject {
 public:
  static std::shared_ptr<AVMutableVideoCompositionLayerInstruction> videoCompositionLayerInstructionWithAssetTrack(
      const std::shared_ptr<AVAssetTrack>& track) {
    auto instruction = std::make_shared<AVMutableVideoCompositionLayerInstruction>();
    instruction->trackID = track ? track->trackID() : kCMPersistentTrackID_Invalid;
    return instruction;
  }
  void setTransform_atTime(CGAffineTransform transform, CMTime time) { transforms.push_back({transform, time}); }

  struct TimedTransform {
    CGAffineTransform transform;
    CMTime time;
  };
  CMPersistentTrackID trackID = kCMPersistentTrackID_Invalid;
  std::vector<TimedTransform> transforms;
};

// The layers drawn over one time range.
class AVMutableVideoCompositionInstruction : public NSObject {
 public:
  static std::shared_ptr<AVMutableVideoCompositionInstruction> videoCompositionInstruction() {
    return std::make_shared<AVMutableVideoCompositionInstruction>();
  }
  CMTimeRange timeRange{};
  std::vector<std::shared_ptr<AVMutableVideoCompositionLayerInstruction>> layerInstructions;
};

// How a composition's video is rendered. Kept as the caller set it; a
// passthrough export copies the samples and does not render, so it ignores it.
class AVMutableVideoComposition : public NSObject {
 public:
  static std::shared_ptr<AVMutableVideoComposition> videoComposition() {
    return std::make_shared<AVMutableVideoComposition>();
  }
  CMTime frameDuration{};
  double renderScale = 1.0;
  CGSize renderSize{};
  std::vector<std::shared_ptr<AVMutableVideoCompositionInstruction>> instructions;
};
