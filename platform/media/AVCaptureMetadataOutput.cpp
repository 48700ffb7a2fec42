/*
 * Holds a metadata output's delegate, queue, region and chosen code types, and turns objects
 * handed in into one posted delegate call. The available types depend on the owning session having
 * a camera input, so types can be chosen only after the output joins such a session. Delivery
 * checks that the session runs both when posting and when the posted block runs.
 */
#include "media/AVCaptureMetadataOutput.h"

#include <algorithm>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "media/AVCaptureDevice.h"
#include "media/AVCaptureDeviceInput.h"
#include "media/AVCaptureSession.h"
#include "media/AVMetadataObject.h"

void AVCaptureMetadataOutput::setMetadataObjectsDelegate_queue(
    std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate, RunLoop& queue) {
  delegate_ = std::move(delegate);
  // Only the address is kept, so the run loop must outlive the output; without this call
  // deliveries go to the main run loop.
  queue_ = &queue;
}

std::vector<std::string> AVCaptureMetadataOutput::availableMetadataObjectTypes() const {
  const auto owner = session();
  if (!owner || !owner->hasCameraInput()) return {};
  return {AVMetadataObjectTypeQRCode,      AVMetadataObjectTypeEAN13Code,  AVMetadataObjectTypeEAN8Code,
          AVMetadataObjectTypeUPCECode,    AVMetadataObjectTypeCode39Code, AVMetadataObjectTypeCode93Code,
          AVMetadataObjectTypeCode128Code, AVMetadataObjectTypePDF417Code, AVMetadataObjectTypeAztecCode};
}

void AVCaptureMetadataOutput::setMetadataObjectTypes(const std::vector<std::string>& types) {
  const std::vector<std::string> available = availableMetadataObjectTypes();
  // All or nothing: {QR, "x"} leaves types_ as it was, while an empty list passes and clears the
  // types.
  for (const std::string& type : types) {
    if (std::find(available.begin(), available.end(), type) == available.end()) {
      NSLog("AVCaptureMetadataOutput: unsupported metadata object type " + type + "; types left unchanged");
      return;
    }
  }
  types_ = types;
}

bool AVCaptureMetadataOutput::deliverMetadataObjects(std::vector<std::shared_ptr<AVMetadataObject>> objects) {
  const auto owner = session();
  if (!owner || !owner->isRunning()) return false;
  RunLoop& queue = queue_ ? *queue_ : RunLoop::main();
  std::weak_ptr<AVCaptureMetadataOutput> weakOutput = weakSelf<AVCaptureMetadataOutput>();
  // The block holds the output weakly, so a queued delivery does not keep it alive. It rechecks
  // output, session, running flag and delegate when it runs, and drops the delivery if any is
  // gone.
  queue.post([weakOutput, objects = std::move(objects)] {
    const auto output = weakOutput.lock();
    if (!output) return;
    const auto running = output->session();
    if (!running || !running->isRunning()) return;
    const auto delegate = output->delegate_.lock();
    if (!delegate) return;
    const auto connections = output->connections();
    delegate->captureOutput_didOutputMetadataObjects_fromConnection(
        output, objects, connections.empty() ? nullptr : connections.front());
  });
  return true;
}
