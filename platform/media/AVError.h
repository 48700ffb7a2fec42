#pragma once

// Error domains and codes of the media stand-ins.

// The media framework's own errors (capture devices and inputs).
inline constexpr const char* AVFoundationErrorDomain = "AVFoundationErrorDomain";
enum : long {
  AVErrorUnknown = -11800,
  AVErrorDeviceNotConnected = -11814,
  AVErrorApplicationIsNotAuthorizedToUseDevice = -11852,
};

// Status codes of the audio services (audio session, audio file player).
inline constexpr const char* NSOSStatusErrorDomain = "NSOSStatusErrorDomain";
enum : long {
  // A parameter the call does not accept (an unknown category).
  kAudioServicesParamError = -50,
  // The audio file cannot be opened ('wht?').
  kAudioFileUnspecifiedError = 2003334207,
  // The file holds no audio the player can read ('typ?').
  kAudioFileUnsupportedFileTypeError = 1954115647,
};
