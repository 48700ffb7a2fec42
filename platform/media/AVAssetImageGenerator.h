#pragma once

#include <memory>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"
#include "media/AVAsset.h"

class NSError;
class UIImage;

// Still images of an asset's first video track, decoded with VideoStill.
class AVAssetImageGenerator : public NSObject {
 public:
  explicit AVAssetImageGenerator(std::shared_ptr<AVAsset> asset);

  // Whether the still is turned upright by the track's rotation (default no:
  // the picture as encoded).
  void setAppliesPreferredTrackTransform(bool applies) { appliesTransform_ = applies; }
  // The bound of the still, aspect kept, never enlarged (zero: none).
  void setMaximumSize(CGSize size) { maximumSize_ = size; }

  // The frame shown at the time as an image at scale 1, or nullptr with
  // *outError (when given) when there is none. *actualTime gets the time asked.
  std::shared_ptr<UIImage> copyCGImageAtTime_actualTime_error(CMTime requestedTime, CMTime* actualTime,
                                                              std::shared_ptr<NSError>* outError) const;

 private:
  std::shared_ptr<AVAsset> asset_;
  bool appliesTransform_ = false;
  CGSize maximumSize_{};
};
