#include "kits/CryptoLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The soname of the libcrypto the program was built against.
constexpr const char* kCryptoLibraryName = "libcrypto.so.3";

[[noreturn]] void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "orbenta: the crypto library %s %s%s%s\n", kCryptoLibraryName, what, detail ? ": " : "",
               detail ? detail : "");
  // Ends at once, as the system's loader would: other threads may be running.
  std::_Exit(1);
}

const CryptoLibrary* load() {
  void* handle = dlopen(kCryptoLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) fail("could not be loaded", dlerror());
  auto* library = new CryptoLibrary();
#define ORBENTA_CRYPTO_RESOLVE(name)                                               \
  library->name = reinterpret_cast<decltype(library->name)>(dlsym(handle, #name)); \
  if (!library->name) fail("has no function", #name);
  ORBENTA_CRYPTO_FUNCTIONS(ORBENTA_CRYPTO_RESOLVE)
#undef ORBENTA_CRYPTO_RESOLVE
  return library;  // the handle stays open: the functions live as long as the process
}

}  // namespace

const CryptoLibrary& cryptoLibrary() {
  static const CryptoLibrary* const library = load();
  return *library;
}
