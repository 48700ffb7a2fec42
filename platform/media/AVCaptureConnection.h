#pragma once

#include <memory>

#include "foundation/NSObject.h"

class AVCaptureOutput;

// The link between a session's inputs and one of its outputs; made when the
// output joins a session.
class AVCaptureConnection : public NSObject {
 public:
  explicit AVCaptureConnection(std::weak_ptr<AVCaptureOutput> output) : output_(std::move(output)) {}

  std::shared_ptr<AVCaptureOutput> output() const { return output_.lock(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  std::weak_ptr<AVCaptureOutput> output_;
  bool enabled_ = true;
};
