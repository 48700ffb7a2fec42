/*
 * Parses the device's system version once and keeps it in a function-local static, which
 * resetForTesting clears.
 */
#include "broadcast/UIDevice+PXSystemVersion.h"

#include <optional>

#include "foundation/NumberText.h"
#include "uikit/UIDevice.h"

namespace {
std::optional<float>& cachedSystemVersion() {
  static std::optional<float> version;
  return version;
}
}  // namespace

float UIDevice_PXSystemVersion::iOSVersion() {
  auto& cached = cachedSystemVersion();
  // Only the first call, or the first after a reset, asks the device.
  if (!cached) cached = static_cast<float>(NumberText::leading(UIDevice::currentDevice()->systemVersion()));
  return *cached;
}

void UIDevice_PXSystemVersion::resetForTesting() { cachedSystemVersion().reset(); }
