#pragma once

#include <memory>
#include <string>

#include "uikit/CALayer.h"

class AVCaptureSession;

// How the camera picture fills the layer (the platform's values).
inline constexpr const char* AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline constexpr const char* AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

// A layer that shows what a capture session films. The stand-in camera
// films no picture, so the layer draws only its own layer state.
class AVCaptureVideoPreviewLayer : public CALayer {
 public:
  static std::shared_ptr<AVCaptureVideoPreviewLayer> layerWithSession(std::shared_ptr<AVCaptureSession> session);

  const std::shared_ptr<AVCaptureSession>& session() const { return session_; }
  // Default AVLayerVideoGravityResizeAspect.
  const std::string& videoGravity() const { return videoGravity_; }
  void setVideoGravity(std::string gravity) { videoGravity_ = std::move(gravity); }

  std::string description() const override;

 private:
  std::shared_ptr<AVCaptureSession> session_;
  std::string videoGravity_ = AVLayerVideoGravityResizeAspect;
};
