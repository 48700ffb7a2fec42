#pragma once

// A value a thread keeps in its thread storage for its whole life (a cache),
// counted as held by the leak checker of the sanitized builds.
//
// That checker reads no thread storage here (clang 14's reads a bogus range
// for the thread storage of modules loaded later, such as the web engine's,
// and ends the process), so what a thread still running at exit keeps there
// would be counted as leaked. The value registers its own bytes as a root of
// the checker while it lives. Without the checker it is the value alone.

#include <cstddef>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBENTA_LEAK_CHECKER 1
#endif
#endif
#if !defined(ORBENTA_LEAK_CHECKER) && defined(__SANITIZE_ADDRESS__)
#define ORBENTA_LEAK_CHECKER 1
#endif
#ifdef ORBENTA_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

template <typename T>
class ThreadStorageRoot {
 public:
  template <typename... Args>
  explicit ThreadStorageRoot(Args&&... args) : value_(std::forward<Args>(args)...) {
#ifdef ORBENTA_LEAK_CHECKER
    __lsan_register_root_region(&value_, sizeof(T));
#endif
  }
  ~ThreadStorageRoot() {
#ifdef ORBENTA_LEAK_CHECKER
    __lsan_unregister_root_region(&value_, sizeof(T));
#endif
  }
  ThreadStorageRoot(const ThreadStorageRoot&) = delete;
  ThreadStorageRoot& operator=(const ThreadStorageRoot&) = delete;

  T& operator*() { return value_; }
  T* operator->() { return &value_; }

 private:
  T value_;
};
