/*
 * One shared device, created on first use; resetForTesting restores its three defaults.
 */
#include "uikit/UIDevice.h"

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
  static const auto device = std::make_shared<UIDevice>();
  return device;
}

void UIDevice::resetForTesting() {
  systemVersion_ = "7.0";
  multitasking_ = true;
  idiom_ = UIUserInterfaceIdiomPhone;
}
