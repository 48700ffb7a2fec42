#include "net/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

// The soname of the libcurl the program was built against.
constexpr const char* kCurlLibraryName = "libcurl.so.4";

struct CurlLoadState {
  std::once_flag once;
  std::atomic<const CurlLibrary*> library{nullptr};  // kept for the life of the process once loaded
  std::string error;
};

CurlLoadState& curlLoadState() {
  static auto* state = new CurlLoadState();
  return *state;
}

const CurlLibrary* loadCurl(std::string& error) {
  void* handle = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("the HTTP library ") + kCurlLibraryName + " could not be loaded" +
            (why ? std::string(": ") + why : std::string());
    return nullptr;
  }
  auto* library = new CurlLibrary();
  std::optional<std::string> missing;
#define ORBENTA_CURL_RESOLVE(name)                                                 \
  library->name = reinterpret_cast<decltype(library->name)>(dlsym(handle, #name)); \
  if (!library->name && !missing) missing = #name;
  ORBENTA_CURL_FUNCTIONS(ORBENTA_CURL_RESOLVE)
#undef ORBENTA_CURL_RESOLVE
  if (missing) {
    error = "the HTTP library has no function " + *missing;
    delete library;
    dlclose(handle);
    return nullptr;
  }
  const CURLcode initialised = library->curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) {
    error = "the HTTP library could not start (code " + std::to_string(initialised) + ")";
    delete library;
    return nullptr;  // the library stays loaded: it may have started threads or handlers
  }
  return library;  // the handle stays open: the functions live as long as the process
}

}  // namespace

const CurlLibrary* CurlLibrary::load(std::string* error) {
  auto& state = curlLoadState();
  std::call_once(state.once, [&state] { state.library.store(loadCurl(state.error)); });
  const CurlLibrary* library = state.library.load();
  if (!library && error) *error = state.error;
  return library;
}

const CurlLibrary& CurlLibrary::loaded() { return *curlLoadState().library.load(); }
