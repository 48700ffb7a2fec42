#include "uikit/WebEngineLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "foundation/NSLog.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "uikit/PrivateDisplay.h"
#include "uikit/UIScreen.h"
#include "uikit/WebEngine.h"

namespace {

constexpr const char* kWebEngineModuleName = "liborbenta_webkit.so";

struct WebEngineLoadState {
  std::string path;  // empty: the default
  bool tried = false;
  WebEngine* engine = nullptr;  // lives as long as the process
  std::string error;
  // Why the engine started can show no page any more ("" while it can).
  std::string lost;
};

WebEngineLoadState& webEngineLoadState() {
  static auto* state = new WebEngineLoadState();
  return *state;
}

WebEngine* startWebEngine(const std::string& path, bool searchToo, std::string& error) {
  if (!searchToo && access(path.c_str(), R_OK) != 0) {
    error = "the web engine could not be loaded: there is no " + path;
    return nullptr;
  }
  const std::string temporary = FileUtil::join(Sandbox::temporaryDirectory(), "WebKit");
  FileUtil::createDirectories(temporary);
  // Without a display the engine gets a private one; it comes up while the
  // engine's libraries load.
  if (!PrivateDisplay::begin(temporary, &error)) return nullptr;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module && searchToo) {
    // Not beside the program: by the library search path.
    module = dlopen(kWebEngineModuleName, RTLD_NOW | RTLD_LOCAL);
  }
  if (!module) {
    const char* why = dlerror();
    error = std::string("the web engine could not be loaded") + (why ? std::string(": ") + why : std::string());
    PrivateDisplay::end();
    return nullptr;
  }
  auto start = reinterpret_cast<OrbentaWebEngineStart>(dlsym(module, kWebEngineStartSymbol));
  if (!start) {
    error = "the web engine module has no entry point";
    dlclose(module);
    PrivateDisplay::end();
    return nullptr;
  }
  if (!PrivateDisplay::finish(&error)) return nullptr;
  WebEngineHost host;
  host.scale = static_cast<int>(UIScreen::mainScreen()->scale() + 0.5);
  const std::string library = FileUtil::join(Sandbox::root(), "Library");
  host.dataDirectory = FileUtil::join(library, "WebKit");
  host.cacheDirectory = FileUtil::join(Sandbox::cachesDirectory(), "WebKit");
  host.temporaryDirectory = temporary;
  host.post = [](std::function<void()> work) { RunLoop::main().post(std::move(work)); };
  host.installEventSource = [](std::shared_ptr<RunLoopEventSource> source) {
    RunLoop::main().setEventSource(std::move(source));
  };
  host.log = [](const std::string& line) { NSLog(line); };
  host.carriesCredential = [](const std::string& url) { return Log::withoutCredentials(url) != url; };
  host.lost = [](const std::string& reason) {
    webEngineLoadState().lost = reason;
    NSLog("web pages cannot be shown any more: " + reason);
  };
  std::string why;
  WebEngine* engine = start(&host, &why);
  if (!engine) {
    error = "the web engine could not start: " + why;
    return nullptr;  // the module stays loaded: the toolkit cannot be unloaded safely
  }
  return engine;
}

}  // namespace

std::string WebEngineLoader::defaultModulePath() {
  const std::string folder = NSExecutableFolder();
  return folder.empty() ? std::string(kWebEngineModuleName) : folder + "/" + kWebEngineModuleName;
}

WebEngine* WebEngineLoader::engine(std::string* error) {
  auto& state = webEngineLoadState();
  if (!state.lost.empty()) {
    if (error) *error = state.lost;
    return nullptr;
  }
  if (!state.tried) {
    state.tried = true;
    state.error.clear();
    state.engine =
        startWebEngine(state.path.empty() ? defaultModulePath() : state.path, state.path.empty(), state.error);
    if (!state.engine) NSLog("web pages cannot be shown: " + state.error);
  }
  if (!state.engine && error) *error = state.error;
  return state.engine;
}

bool WebEngineLoader::isStarted() { return webEngineLoadState().engine != nullptr; }

const std::string& WebEngineLoader::lostReason() { return webEngineLoadState().lost; }

void WebEngineLoader::setModulePathForTesting(std::string path) {
  auto& state = webEngineLoadState();
  state.path = std::move(path);
  if (!state.engine) {
    state.tried = false;
    state.error.clear();
  }
}
