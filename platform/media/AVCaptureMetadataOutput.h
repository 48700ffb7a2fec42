#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/CGGeometry.h"
#include "media/AVCaptureOutput.h"

class AVMetadataObject;
class RunLoop;

// Receives what a metadata output found.
class AVCaptureMetadataOutputObjectsDelegate {
 public:
  virtual ~AVCaptureMetadataOutputObjectsDelegate() = default;
  // The objects found in one picture, in the order the camera reported them.
  virtual void captureOutput_didOutputMetadataObjects_fromConnection(
      const std::shared_ptr<AVCaptureOutput>& output,
      const std::vector<std::shared_ptr<AVMetadataObject>>& metadataObjects,
      const std::shared_ptr<AVCaptureConnection>& connection) {}
};

// A capture output that reports the codes the camera reads. The camera of
// this platform reads nothing by itself: a test or a person hands the decoded
// objects in (AVCaptureSession::showMetadataObjectsToCamera, or
// deliverMetadataObjects below), and they reach the delegate on its queue
// while the output's session runs. Main thread only.
class AVCaptureMetadataOutput : public AVCaptureOutput {
 public:
  // The delegate (held weakly) and the queue its calls are posted to; the only
  // queue is the main run loop.
  void setMetadataObjectsDelegate_queue(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate, RunLoop& queue);

  // Where in the picture codes are looked for, in normalised coordinates
  // (default the whole picture, (0, 0, 1, 1)). Recorded; codes handed in are
  // taken to lie inside it.
  CGRect rectOfInterest() const { return rectOfInterest_; }
  void setRectOfInterest(const CGRect& rect) { rectOfInterest_ = rect; }

  // Every code type the camera can read once the output belongs to a session
  // that films through a camera; empty before.
  std::vector<std::string> availableMetadataObjectTypes() const;
  // The types reported (default none). Types not available now are refused
  // as a whole: logged, and the previous types stay (the platform raises).
  const std::vector<std::string>& metadataObjectTypes() const { return types_; }
  void setMetadataObjectTypes(const std::vector<std::string>& types);

  // --- The outside ---
  // Posts exactly these objects (even none) to the delegate on its queue.
  // Answers false, delivering nothing, when the output's session is not
  // running. A delivery still waiting when the session stops is dropped.
  bool deliverMetadataObjects(std::vector<std::shared_ptr<AVMetadataObject>> objects);

 private:
  std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate_;
  RunLoop* queue_ = nullptr;
  CGRect rectOfInterest_ = CGRectMake(0, 0, 1, 1);
  std::vector<std::string> types_;
};
