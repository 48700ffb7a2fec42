/*
 * Builds a device input only after two checks. A missing device fails with the not-connected code.
 * A camera whose recorded answer is restricted or denied fails with the not-authorized code.
 * Not-determined and authorized both pass.
 */
#include "media/AVCaptureDeviceInput.h"

#include "foundation/NSError.h"
#include "media/AVCaptureDevice.h"
#include "media/AVError.h"

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice_error(
    const std::shared_ptr<AVCaptureDevice>& device, std::shared_ptr<NSError>* outError) {
  std::shared_ptr<NSError> error;
  if (!device) {
    error = NSError::withDescription(AVFoundationErrorDomain, AVErrorDeviceNotConnected, "Cannot Record");
  } else {
    const AVAuthorizationStatus status = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo);
    if (status == AVAuthorizationStatusRestricted || status == AVAuthorizationStatusDenied) {
      error = NSError::withDescription(AVFoundationErrorDomain, AVErrorApplicationIsNotAuthorizedToUseDevice,
                                       "Cannot use " + device->localizedName());
    }
  }
  // The error reaches the caller only when outError is non-null; either way the result is nullptr.
  if (error) {
    if (outError) *outError = std::move(error);
    return nullptr;
  }
  return std::make_shared<AVCaptureDeviceInput>(device);
}

std::string AVCaptureDeviceInput::description() const {
  return "<AVCaptureDeviceInput " + (device_ ? device_->localizedName() : std::string("(null)")) + ">";
}
