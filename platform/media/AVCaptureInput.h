#pragma once

#include <memory>

#include "foundation/NSObject.h"

class AVCaptureSession;

// Base of what a capture session takes its pictures from.
class AVCaptureInput : public NSObject {
 public:
  // The session it was added to, or nullptr.
  std::shared_ptr<AVCaptureSession> session() const { return session_.lock(); }

 private:
  friend class AVCaptureSession;
  std::weak_ptr<AVCaptureSession> session_;
};
