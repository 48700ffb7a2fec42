#pragma once

#include <memory>

#include "media/AVCaptureInput.h"

class AVCaptureDevice;
class NSError;

// A capture input that films through a device.
class AVCaptureDeviceInput : public AVCaptureInput {
 public:
  // An input on the device. Fails (nullptr, and the error in *outError when
  // outError is given) when there is no device (no camera) or when the user
  // refused the application the camera (restricted or denied).
  static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice_error(
      const std::shared_ptr<AVCaptureDevice>& device, std::shared_ptr<NSError>* outError);

  const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }

  std::string description() const override;

  explicit AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}

 private:
  std::shared_ptr<AVCaptureDevice> device_;
};
