#pragma once

// Helpers shared by the UI platform's sources; not part of its public API.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "foundation/NSObject.h"

namespace uikit_internal {

// A shared pointer to an object the caller knows is alive. When the object is
// owned by a shared_ptr this is a real (owning) reference; while the object is
// still being constructed (no owner yet) it is a non-owning pointer, so back
// links (superview, parent controller) also work from constructors.
template <class T>
std::shared_ptr<T> sharedOrAlias(T* object) {
  if (!object) return nullptr;
  if (auto owned = object->weak_from_this().lock()) {
    if (auto typed = std::dynamic_pointer_cast<T>(owned)) return typed;
  }
  return std::shared_ptr<T>(std::shared_ptr<T>(), object);
}

template <class T>
std::shared_ptr<const T> sharedOrAlias(const T* object) {
  return sharedOrAlias(const_cast<T*>(object));
}

// Ignores interaction events (UIApplication::beginIgnoringInteractionEvents)
// from its making until end() or its destruction, whichever comes first: an
// animated transition holds one, so one dropped before it finishes (its
// controller gone, its timer dropped) does not leave touches ignored. Shared
// by the copies of a transition's completion; a reset of the application
// outlives it without effect.
class InteractionPause {
 public:
  InteractionPause();
  ~InteractionPause() { end(); }
  InteractionPause(const InteractionPause&) = delete;
  InteractionPause& operator=(const InteractionPause&) = delete;
  void end();

 private:
  // Weak: a pause may outlive the application at the process's end.
  std::weak_ptr<NSObject> application_;
  unsigned epoch_;
  bool ended_ = false;
};

// Forgets pending layouts and animations (the run loop dropped their work).
void resetViewStateForTesting();
// Forgets the scroll views holding the run loop in its tracking mode.
void resetScrollStateForTesting();

// A reset that a piece of the UI platform registers for
// UIApplication::resetForTesting, which runs every one of them: the
// application needs to know nothing of the piece.
void addResetForTesting(std::function<void()> reset);
void runResetsForTesting();

}  // namespace uikit_internal
