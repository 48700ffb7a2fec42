#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "foundation/NSObject.h"

// One target-action registration, as controls, bar button items and gesture
// recognizers keep them: a method of a target object, or a block.
//
// The target is held weakly: once it is gone the action is skipped; while the
// action runs the target is kept alive, so a handler may pop or release its
// own screen safely. Two registrations of the same method on the same target
// are the same registration (adding it again changes nothing); blocks are
// never the same as anything else.
//
// Action methods take the sender (the control, item or recognizer), or nothing:
//   void refreshAction(const std::shared_ptr<NSObject>& sender);
//   void close();
class UITargetAction {
 public:
  using Sender = std::shared_ptr<NSObject>;
  using Block = std::function<void(const Sender& sender)>;

  template <class T, class U>
  static UITargetAction make(const std::shared_ptr<T>& target, void (U::*action)(const Sender&)) {
    static_assert(std::is_base_of_v<U, T>, "the action must be a method of the target's class");
    UITargetAction ta;
    ta.setTarget(std::static_pointer_cast<NSObject>(target), typeid(U), 1, &action, sizeof action);
    ta.call_ = [action](NSObject& object, const Sender& sender) {
      if (auto* receiver = dynamic_cast<U*>(&object)) (receiver->*action)(sender);
    };
    return ta;
  }

  template <class T, class U>
  static UITargetAction make(const std::shared_ptr<T>& target, void (U::*action)()) {
    static_assert(std::is_base_of_v<U, T>, "the action must be a method of the target's class");
    UITargetAction ta;
    ta.setTarget(std::static_pointer_cast<NSObject>(target), typeid(U), 0, &action, sizeof action);
    ta.call_ = [action](NSObject& object, const Sender&) {
      if (auto* receiver = dynamic_cast<U*>(&object)) (receiver->*action)();
    };
    return ta;
  }

  // A block; it keeps whatever it captures.
  static UITargetAction makeBlock(Block block) {
    UITargetAction ta;
    ta.block_ = std::move(block);
    return ta;
  }

  // Runs the action with the sender. Answers false when the target is gone
  // (nothing runs).
  bool invoke(const Sender& sender) const {
    if (block_) {
      Block keep = block_;  // the block may remove its own registration
      keep(sender);
      return true;
    }
    auto target = target_.lock();
    if (!target || !call_) return false;
    auto keepCall = call_;
    keepCall(*target, sender);
    return true;
  }

  // Same target object and same method.
  bool sameAs(const UITargetAction& other) const {
    if (block_ || other.block_) return false;
    return targetIdentity_ == other.targetIdentity_ && methodClass_ == other.methodClass_ && arity_ == other.arity_ &&
           methodBytes_ == other.methodBytes_;
  }
  // Whether the target is gone (a block never is).
  bool isExpired() const { return !block_ && target_.expired(); }

 private:
  UITargetAction() = default;
  void setTarget(const std::shared_ptr<NSObject>& target, const std::type_info& cls, int arity, const void* method,
                 std::size_t size) {
    target_ = target;
    targetIdentity_ = target.get();
    methodClass_ = std::type_index(cls);
    arity_ = arity;
    std::memcpy(methodBytes_.data(), method, size < methodBytes_.size() ? size : methodBytes_.size());
  }

  std::weak_ptr<NSObject> target_;
  const NSObject* targetIdentity_ = nullptr;
  std::type_index methodClass_ = std::type_index(typeid(void));
  int arity_ = 0;
  std::array<unsigned char, 2 * sizeof(void*)> methodBytes_{};
  std::function<void(NSObject&, const Sender&)> call_;
  Block block_;
};
