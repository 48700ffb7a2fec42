#pragma once

#include <memory>
#include <string>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"

// Metadata object types a capture output can report (the platform's values).
inline constexpr const char* AVMetadataObjectTypeQRCode = "org.iso.QRCode";
inline constexpr const char* AVMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline constexpr const char* AVMetadataObjectTypeEAN8Code = "org.gs1.EAN-8";
inline constexpr const char* AVMetadataObjectTypeUPCECode = "org.gs1.UPC-E";
inline constexpr const char* AVMetadataObjectTypeCode39Code = "org.iso.Code39";
inline constexpr const char* AVMetadataObjectTypeCode93Code = "com.intermec.Code93";
inline constexpr const char* AVMetadataObjectTypeCode128Code = "org.iso.Code128";
inline constexpr const char* AVMetadataObjectTypePDF417Code = "org.iso.PDF417";
inline constexpr const char* AVMetadataObjectTypeAztecCode = "org.iso.Aztec";

// Something a capture output found in the picture.
class AVMetadataObject : public NSObject {
 public:
  explicit AVMetadataObject(std::string type, CGRect bounds = {}) : type_(std::move(type)), bounds_(bounds) {}

  // One of the AVMetadataObjectType values.
  const std::string& type() const { return type_; }

 private:
  std::string type_;
  CGRect bounds_;
};
