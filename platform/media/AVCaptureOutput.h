#pragma once

#include <memory>
#include <vector>

#include "foundation/NSObject.h"
#include "media/AVCaptureConnection.h"

class AVCaptureSession;

// Base of what a capture session delivers its results to.
class AVCaptureOutput : public NSObject {
 public:
  // The session it was added to, or nullptr.
  std::shared_ptr<AVCaptureSession> session() const { return session_.lock(); }
  // One connection while the output belongs to a session, else none.
  std::vector<std::shared_ptr<AVCaptureConnection>> connections() const {
    if (!connection_) return {};
    return {connection_};
  }

 private:
  friend class AVCaptureSession;
  std::weak_ptr<AVCaptureSession> session_;
  std::shared_ptr<AVCaptureConnection> connection_;
};
