#include "kits/KeyboardManager.h"

namespace {
std::shared_ptr<KeyboardManager>& sharedSlot() {
  static std::shared_ptr<KeyboardManager> manager;
  return manager;
}
}  // namespace

std::shared_ptr<KeyboardManager> KeyboardManager::sharedManager() {
  auto& manager = sharedSlot();
  if (!manager) manager = std::make_shared<KeyboardManager>();
  return manager;
}

void KeyboardManager::resetForTesting() { sharedSlot().reset(); }
