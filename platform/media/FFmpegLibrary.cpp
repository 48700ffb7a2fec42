#include "media/FFmpegLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <optional>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

namespace {

struct FFmpegLoadState {
  std::mutex mutex;
  std::vector<std::string> names;  // empty: the default names
  bool tried = false;
  const FFmpegLibrary* library = nullptr;  // the current table, one of `loaded`
  std::string error;
  // Every table loaded, kept for the life of the process: callers may still use one loaded
  // before the tests chose other names.
  std::vector<std::unique_ptr<const FFmpegLibrary>> loaded;
};

FFmpegLoadState& ffmpegLoadState() {
  static auto* state = new FFmpegLoadState();
  return *state;
}

std::string soname(const char* base, int major) { return std::string("lib") + base + ".so." + std::to_string(major); }

// Resolves every function from the loaded libraries; nothing when one is missing.
const FFmpegLibrary* loadFFmpegFrom(const std::vector<std::string>& names, std::string& error) {
  std::vector<void*> handles;
  for (const auto& name : names) {
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      error = "FFmpeg's library " + name + " could not be loaded" + (why ? std::string(": ") + why : std::string());
      for (void* h : handles) dlclose(h);
      return nullptr;
    }
    handles.push_back(handle);
  }
  auto find = [&handles](const char* symbol) -> void* {
    for (void* handle : handles) {
      if (void* found = dlsym(handle, symbol)) return found;
    }
    return nullptr;
  };
  auto* library = new FFmpegLibrary();
  std::optional<std::string> missing;
#define ORBENTA_FFMPEG_RESOLVE(name)                                      \
  library->name = reinterpret_cast<decltype(library->name)>(find(#name)); \
  if (!library->name && !missing) missing = #name;
  ORBENTA_FFMPEG_FUNCTIONS(ORBENTA_FFMPEG_RESOLVE)
#undef ORBENTA_FFMPEG_RESOLVE
  if (missing) {
    error = "FFmpeg's function " + *missing + " was not found in its libraries";
    delete library;
    for (void* h : handles) dlclose(h);
    return nullptr;
  }
  // FFmpeg would print its own complaints about unreadable files to stderr;
  // the media classes report them as errors instead.
  library->av_log_set_level(AV_LOG_QUIET);
  return library;  // the handles stay open: the functions live as long as the process
}

}  // namespace

std::vector<std::string> FFmpegLibrary::defaultLibraryNames() {
  return {soname("avutil", LIBAVUTIL_VERSION_MAJOR), soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
          soname("avformat", LIBAVFORMAT_VERSION_MAJOR), soname("swscale", LIBSWSCALE_VERSION_MAJOR)};
}

const FFmpegLibrary* FFmpegLibrary::load(std::string* error) {
  auto& state = ffmpegLoadState();
  std::lock_guard lock(state.mutex);
  if (!state.tried) {
    state.tried = true;
    state.error.clear();
    state.library = loadFFmpegFrom(state.names.empty() ? defaultLibraryNames() : state.names, state.error);
    if (state.library) state.loaded.emplace_back(state.library);
  }
  if (!state.library && error) *error = state.error;
  return state.library;
}

void FFmpegLibrary::setLibraryNamesForTesting(std::vector<std::string> names) {
  auto& state = ffmpegLoadState();
  std::lock_guard lock(state.mutex);
  state.names = std::move(names);
  state.tried = false;
  state.library = nullptr;  // a table loaded before stays valid (in `loaded`) for callers that still use it
  state.error.clear();
}
