/*
 * Tracks one process-wide first responder as a weak pointer plus a raw identity pointer.
 * isFirstResponder and the destructor compare the identity, which needs no lock and works while
 * the object is being destroyed. becomeFirstResponder makes the current holder resign through its
 * virtual path before taking over. Touch and remote-control defaults walk nextResponder, and
 * attached values sit in a per-object map.
 */
#include "uikit/UIResponder.h"

#include "uikit/UIEvent.h"

namespace {
std::weak_ptr<UIResponder>& firstResponderSlot() {
  static std::weak_ptr<UIResponder> slot;
  return slot;
}
// Compared by address; this still works in the destructor, where the weak slot can no longer lock
// to this object.
const UIResponder*& firstResponderIdentity() {
  static const UIResponder* identity = nullptr;
  return identity;
}
}  // namespace

UIResponder::UIResponder() = default;

UIResponder::~UIResponder() {
  if (firstResponderIdentity() == this) {
    firstResponderIdentity() = nullptr;
    firstResponderSlot().reset();
  }
}

bool UIResponder::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto self = std::dynamic_pointer_cast<UIResponder>(weak_from_this().lock());
  // Refused when the object is not owned by a shared_ptr, since the slot holds a weak reference.
  if (!self) return false;
  if (auto current = currentFirstResponder()) {
    // The current one resigns through its own (possibly overridden) path.
    if (!current->resignFirstResponder()) return false;
  }
  firstResponderSlot() = self;
  firstResponderIdentity() = this;
  return true;
}

bool UIResponder::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  firstResponderSlot().reset();
  firstResponderIdentity() = nullptr;
  return true;
}

bool UIResponder::isFirstResponder() const { return firstResponderIdentity() == this; }

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() {
  auto current = firstResponderSlot().lock();
  // An expired slot also clears the identity, keeping the two in step.
  if (!current) firstResponderIdentity() = nullptr;
  return current;
}

void UIResponder::clearFirstResponderForTesting() {
  firstResponderSlot().reset();
  firstResponderIdentity() = nullptr;
}

void UIResponder::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (auto* next = nextResponder()) next->touchesBegan_withEvent(touches, event);
}
void UIResponder::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (auto* next = nextResponder()) next->touchesMoved_withEvent(touches, event);
}
void UIResponder::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (auto* next = nextResponder()) next->touchesEnded_withEvent(touches, event);
}
void UIResponder::touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) {
  if (auto* next = nextResponder()) next->touchesCancelled_withEvent(touches, event);
}
void UIResponder::remoteControlReceivedWithEvent(const std::shared_ptr<UIEvent>& event) {
  if (auto* next = nextResponder()) next->remoteControlReceivedWithEvent(event);
}

void UIResponder::setAssociatedValue(const std::string& key, std::any value) {
  // An empty std::any erases the key; any other value replaces what was there.
  if (!value.has_value()) {
    associated_.erase(key);
  } else {
    associated_[key] = std::move(value);
  }
}

const std::any* UIResponder::associatedValue(const std::string& key) const {
  auto it = associated_.find(key);
  // Points into the map and stays valid until that key is erased.
  return it == associated_.end() ? nullptr : &it->second;
}
