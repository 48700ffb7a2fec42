#pragma once

#include <memory>

// "Cancel when I go" for an owner that callbacks reach by a plain pointer
// (it is not held by a shared_ptr): the owner keeps a LifeToken as a member,
// each callback captures weak() beside the pointer and does nothing once the
// weak side reads false, that is once the owner is destroyed or has called
// end(). A caller that runs outside code which may destroy the owner can
// keep a weak() across the call and look at it afterwards.
//
// Reading the weak side is safe from any thread; whether the owner may then
// be used is the owner's thread's business.
class LifeToken {
 public:
  class Weak {
   public:
    Weak() = default;
    // Whether the owner is still there and has not ended its token.
    explicit operator bool() const { return !flag_.expired(); }

   private:
    friend class LifeToken;
    explicit Weak(const std::shared_ptr<const char>& flag) : flag_(flag) {}
    std::weak_ptr<const char> flag_;
  };

  LifeToken() = default;
  // An owner's copy is another owner: callbacks of the one never see the other.
  LifeToken(const LifeToken&) : LifeToken() {}
  LifeToken& operator=(const LifeToken&) { return *this; }

  Weak weak() const { return Weak(flag_); }
  // From now on every weak side reads false, also those handed out later
  // (an owner on its way out, before it tears down).
  void end() { flag_.reset(); }

 private:
  std::shared_ptr<const char> flag_ = std::make_shared<const char>('\0');
};
