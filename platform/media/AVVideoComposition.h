#pragma once

#include <memory>
#include <vector>

#include "foundation/NSObject.h"
#include "media/AVAsset.h"

// A video composition says how a composition's video is rendered. The only
// export here is a passthrough one, which copies the samples and renders
// nothing (as the platform's passthrough preset ignores a composition), so
// these are the records the caller fills and nothing reads them.

// How one track is drawn in a video composition (its transforms are not kept).
class AVMutableVideoCompositionLayerInstruction : public NSObject {
 public:
  static std::shared_ptr<AVMutableVideoCompositionLayerInstruction> videoCompositionLayerInstructionWithAssetTrack(
      const std::shared_ptr<AVAssetTrack>&) {
    return std::make_shared<AVMutableVideoCompositionLayerInstruction>();
  }
  void setTransform_atTime(CGAffineTransform, CMTime) {}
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

// How a composition's video is rendered.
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
