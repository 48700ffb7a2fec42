#pragma once

#include <memory>
#include <string>

#include "foundation/NSObject.h"
#include "media/CallRecord.h"

class NSError;

// Media types (the platform's values).
inline constexpr const char* AVMediaTypeVideo = "vide";
inline constexpr const char* AVMediaTypeAudio = "soun";

// Whether the user let the application use a capture device.
enum AVAuthorizationStatus {
  AVAuthorizationStatusNotDetermined = 0,
  AVAuthorizationStatusRestricted = 1,
  AVAuthorizationStatusDenied = 2,
  AVAuthorizationStatusAuthorized = 3,
};

enum AVCaptureTorchMode {
  AVCaptureTorchModeOff = 0,
  AVCaptureTorchModeOn = 1,
  AVCaptureTorchModeAuto = 2,
};

// Stand-in for the phone's camera: one back camera with a torch, which a test
// (or a person) can take away, deny to the application, strip of its torch or
// keep from being locked. The camera sees nothing by itself: decoded codes
// are handed in through AVCaptureSession::showMetadataObjectsToCamera or
// AVCaptureMetadataOutput::deliverMetadataObjects. Main thread only.
//
// The phone has no microphone device here: only video devices exist.
class AVCaptureDevice : public NSObject {
 public:
  // The camera for AVMediaTypeVideo, the same object every time; nullptr when
  // the phone has no camera or for another media type.
  static std::shared_ptr<AVCaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);
  // The user's answer for the camera (AVMediaTypeVideo); other media types
  // answer authorized.
  static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);

  const std::string& uniqueID() const { return uniqueID_; }
  std::string localizedName() const { return "Back Camera"; }
  bool hasMediaType(const std::string& mediaType) const;

  // --- Torch ---
  bool hasTorch() const { return hasTorch_; }
  bool isTorchModeSupported(AVCaptureTorchMode mode) const { return hasTorch_; }
  AVCaptureTorchMode torchMode() const { return torchMode_; }
  // Changes the torch. Refused (logged, nothing changes) unless the device is
  // locked for configuration and has a torch; the platform raises there.
  void setTorchMode(AVCaptureTorchMode mode);

  // --- Configuration lock ---
  // Locks the device for configuration; false with *outError (when given)
  // while a lock error is injected.
  bool lockForConfiguration_error(std::shared_ptr<NSError>* outError);
  void unlockForConfiguration();
  bool isLockedForConfiguration() const { return locked_; }

  // --- For tests and a person ---
  // Whether the phone has a camera (default yes); the image picker's camera
  // source follows. Taking it away and giving it back makes a new device.
  static void setCameraPresentForTesting(bool present);
  // The user's answer for the camera (default authorized).
  static void setAuthorizationStatusForTesting(AVAuthorizationStatus status);
  // Whether this device has a torch (default yes); taking it away turns it off.
  void setHasTorchForTesting(bool hasTorch);
  // lockForConfiguration_error fails with this error until set to nullptr.
  void setLockErrorForTesting(std::shared_ptr<NSError> error) { lockError_ = std::move(error); }
  // "lockForConfiguration", "unlockForConfiguration", "setTorchMode:<n>" in order.
  const std::vector<std::string>& calls() const { return record_.calls(); }
  // A camera is present and authorized; a new device with its torch off.
  static void resetForTesting();

  std::string description() const override;

  AVCaptureDevice();

 private:
  std::string uniqueID_;
  bool hasTorch_ = true;
  AVCaptureTorchMode torchMode_ = AVCaptureTorchModeOff;
  bool locked_ = false;
  std::shared_ptr<NSError> lockError_;
  CallRecord record_;
};
