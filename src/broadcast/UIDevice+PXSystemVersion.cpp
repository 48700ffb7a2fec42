#include "broadcast/UIDevice+PXSystemVersion.h"

#include <cstdlib>
#include <optional>

#include "uikit/UIDevice.h"

namespace {
std::optional<float>& cachedSystemVersion() {
  static std::optional<float> version;
  return version;
}
}  // namespace

float UIDevice_PXSystemVersion::iOSVersion() {
  auto& cached = cachedSystemVersion();
  if (!cached) cached = std::strtof(UIDevice::currentDevice()->systemVersion().c_str(), nullptr);
  return *cached;
}

void UIDevice_PXSystemVersion::resetForTesting() { cachedSystemVersion().reset(); }
