/*
 * Makes a layer named after its class that holds the session strongly, so the session lives as
 * long as the layer; description adds whether that session runs.
 */
#include "media/AVCaptureVideoPreviewLayer.h"

#include "media/AVCaptureSession.h"

std::shared_ptr<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(
    std::shared_ptr<AVCaptureSession> session) {
  auto layer = std::make_shared<AVCaptureVideoPreviewLayer>();
  layer->setName("AVCaptureVideoPreviewLayer");
  layer->session_ = std::move(session);
  return layer;
}

std::string AVCaptureVideoPreviewLayer::description() const {
  return "<AVCaptureVideoPreviewLayer gravity=" + videoGravity_ +
         (session_ && session_->isRunning() ? " running" : "") + ">";
}
