#pragma once

#include <memory>
#include <string>

// Base of every reference-counted object of the platform and the system.
// Objects are made with std::make_shared; weak references are std::weak_ptr.
class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;
  virtual ~NSObject() = default;

  // Text shown in logs and in formatted messages ("%@").
  virtual std::string description() const;

  // This object as a shared or weak pointer of its concrete type.
  // Only valid once the object is owned by a shared_ptr.
  template <class T>
  std::shared_ptr<T> self() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }
  template <class T>
  std::shared_ptr<const T> self() const {
    return std::dynamic_pointer_cast<const T>(shared_from_this());
  }
  template <class T>
  std::weak_ptr<T> weakSelf() {
    return self<T>();
  }
};
