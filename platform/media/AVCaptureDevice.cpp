/*
 * Keeps one process-wide camera record: whether a camera exists, the user's answer, the shared
 * device and an id counter. The static queries read this record and the testing setters change it.
 * defaultDeviceWithMediaType builds the device lazily and returns that same object until presence
 * flips or resetForTesting drops it. Device calls are recorded before they are checked, so calls()
 * also lists refused torch changes. setTorchMode needs a successful lockForConfiguration_error
 * first, and the lock fails only while an injected error is set.
 */
#include "media/AVCaptureDevice.h"

#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "media/AVError.h"
#include "uikit/UIImagePickerController.h"

namespace {

struct CameraState {
  bool present = true;
  AVAuthorizationStatus status = AVAuthorizationStatusAuthorized;
  std::shared_ptr<AVCaptureDevice> device;
  int generation = 0;
};

// A function-local static, built on first use and shared by every device and test in the process.
CameraState& camera() {
  static CameraState state;
  return state;
}

}  // namespace

// Each constructed device takes the next generation number, so a device rebuilt after the camera
// returns gets a different uniqueID: the first ends in 0, the next in 1.
AVCaptureDevice::AVCaptureDevice()
    : uniqueID_("com.apple.avfoundation.avcapturedevice.built-in_video:" + std::to_string(camera().generation++)) {}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
  CameraState& state = camera();
  if (mediaType != AVMediaTypeVideo || !state.present) return nullptr;
  if (!state.device) state.device = std::make_shared<AVCaptureDevice>();
  return state.device;
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
  if (mediaType != AVMediaTypeVideo) return AVAuthorizationStatusAuthorized;
  return camera().status;
}

bool AVCaptureDevice::hasMediaType(const std::string& mediaType) const { return mediaType == AVMediaTypeVideo; }

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode) {
  record_.add("setTorchMode:" + std::to_string(static_cast<int>(mode)));
  if (!locked_) {
    NSLog("AVCaptureDevice: setTorchMode refused, the device is not locked for configuration");
    return;
  }
  if (!hasTorch_) {
    NSLog("AVCaptureDevice: setTorchMode refused, the device has no torch");
    return;
  }
  torchMode_ = mode;
}

bool AVCaptureDevice::lockForConfiguration_error(std::shared_ptr<NSError>* outError) {
  record_.add("lockForConfiguration");
  if (lockError_) {
    if (outError) *outError = lockError_;
    return false;
  }
  locked_ = true;
  return true;
}

void AVCaptureDevice::unlockForConfiguration() {
  record_.add("unlockForConfiguration");
  locked_ = false;
}

void AVCaptureDevice::setCameraPresentForTesting(bool present) {
  UIImagePickerController::setCameraAvailableForTesting(present);
  CameraState& state = camera();
  // The image picker flag is synced before this check. Setting the same presence again keeps the
  // current device; only a real change drops it, so the next lookup builds a new one.
  if (state.present == present) return;
  state.present = present;
  state.device.reset();
}

void AVCaptureDevice::setAuthorizationStatusForTesting(AVAuthorizationStatus status) { camera().status = status; }

void AVCaptureDevice::setHasTorchForTesting(bool hasTorch) {
  hasTorch_ = hasTorch;
  if (!hasTorch) torchMode_ = AVCaptureTorchModeOff;
}

void AVCaptureDevice::resetForTesting() {
  CameraState& state = camera();
  state.present = true;
  state.status = AVAuthorizationStatusAuthorized;
  state.device.reset();
  UIImagePickerController::setCameraAvailableForTesting(true);
}

std::string AVCaptureDevice::description() const {
  return "<AVCaptureDevice " + localizedName() + (hasTorch_ ? " torch=" + std::to_string(torchMode_) : "") + ">";
}
