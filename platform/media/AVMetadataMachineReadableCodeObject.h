#pragma once

#include <memory>
#include <optional>
#include <string>

#include "media/AVMetadataObject.h"

// A barcode the camera read: its symbology and its text. The text is absent
// when the code's content cannot be read as text.
class AVMetadataMachineReadableCodeObject : public AVMetadataObject {
 public:
  AVMetadataMachineReadableCodeObject(std::string type, std::optional<std::string> stringValue, CGRect bounds = {})
      : AVMetadataObject(std::move(type), bounds), stringValue_(std::move(stringValue)) {}

  // A code as a test (or a person) hands it to the camera.
  static std::shared_ptr<AVMetadataMachineReadableCodeObject> objectWithType_stringValue(
      std::string type, std::optional<std::string> stringValue) {
    return std::make_shared<AVMetadataMachineReadableCodeObject>(std::move(type), std::move(stringValue));
  }

  const std::optional<std::string>& stringValue() const { return stringValue_; }

  std::string description() const override {
    return "<AVMetadataMachineReadableCodeObject type=" + type() + " value=" + stringValue_.value_or("(null)") + ">";
  }

 private:
  std::optional<std::string> stringValue_;
};
