#pragma once

// Whether the user let the application read the photo library.
enum ALAuthorizationStatus {
  ALAuthorizationStatusNotDetermined = 0,
  ALAuthorizationStatusRestricted = 1,
  ALAuthorizationStatusDenied = 2,
  ALAuthorizationStatusAuthorized = 3,
};

// Stand-in for the phone's photo library permission: the user's answer is
// set by a test or a person (default authorized).
class ALAssetsLibrary {
 public:
  static ALAuthorizationStatus authorizationStatus();
  static void setAuthorizationStatusForTesting(ALAuthorizationStatus status);
};
