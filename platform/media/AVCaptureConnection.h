#pragma once

#include <memory>

#include "foundation/NSObject.h"

class AVCaptureOutput;

// The link between a session's inputs and one of its outputs; made when the
// output joins a session.
class AVCaptureConnection : public NSObject {
 public:
  explicit AVCaptureConnection(std::weak_ptr<AVCaptureOutput> output) : output_(std::move(output)) {}

 private:
  std::weak_ptr<AVCaptureOutput> output_;
  bool enabled_ = true;
};
