#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

// GCC says AddressSanitizer is on with __SANITIZE_ADDRESS__, clang with
// __has_feature(address_sanitizer) (clang 14 defines no such macro).
#if defined(__SANITIZE_ADDRESS__)
#define ORBENTA_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBENTA_HEAP_SANITIZED 1
#endif
#endif

#if defined(ORBENTA_HEAP_SANITIZED)
// The sanitizer runtime's own count and allocation hooks (GCC ships no
// header declaring them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* block);
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#else
#include <malloc.h>
#endif

// Bytes the process holds on the heap right now: the sanitizer's count in a
// sanitized build (freed blocks it keeps aside do not count), the C
// library's otherwise. Memory bounds of tests compare two readings.
inline std::size_t heapBytesInUse() {
#if defined(ORBENTA_HEAP_SANITIZED)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The most bytes the process held on the heap at any moment while one of
// these lives, above what it held at the start (every thread counted), read
// with growth(). Only a sanitized build sees each allocation and each free;
// elsewhere measures() is false and growth() compares the start with now.
class PeakHeapBytes {
 public:
  static constexpr bool measures() {
#if defined(ORBENTA_HEAP_SANITIZED)
    return true;
#else
    return false;
#endif
  }

  PeakHeapBytes() : start_(heapBytesInUse()) {
    net().store(0);
    highest().store(0);
#if defined(ORBENTA_HEAP_SANITIZED)
    // The runtime keeps a hook for good: they are put in once and read the flag.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    (void)installed;
#endif
    watching().store(true);
  }
  ~PeakHeapBytes() { watching().store(false); }
  PeakHeapBytes(const PeakHeapBytes&) = delete;
  PeakHeapBytes& operator=(const PeakHeapBytes&) = delete;

  std::size_t growth() const {
    if (!measures()) {
      const std::size_t now = heapBytesInUse();
      return now - std::min(now, start_);
    }
    return std::size_t(std::max<long long>(0, highest().load()));
  }

 private:
  static std::atomic<bool>& watching() {
    static std::atomic<bool> on{false};
    return on;
  }
  // Bytes allocated less bytes freed since the start (below 0 when blocks
  // older than the start are freed), and its highest value.
  static std::atomic<long long>& net() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
  static std::atomic<long long>& highest() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
#if defined(ORBENTA_HEAP_SANITIZED)
  static void onMalloc(const volatile void*, std::size_t size) {
    if (!watching().load(std::memory_order_relaxed)) return;
    const long long now = net().fetch_add((long long)size, std::memory_order_relaxed) + (long long)size;
    long long seen = highest().load(std::memory_order_relaxed);
    while (now > seen && !highest().compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
  }
  static void onFree(const volatile void* block) {
    if (!watching().load(std::memory_order_relaxed)) return;
    net().fetch_sub((long long)__sanitizer_get_allocated_size(const_cast<const void*>(block)),
                    std::memory_order_relaxed);
  }
#endif

  std::size_t start_;
};
