#include "uikit/WebEngineLoader.h"

#include <dirent.h>
#include <sys/resource.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/HelperLocator.h"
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

std::string webEngineTemporaryDirectory() { return FileUtil::join(Sandbox::temporaryDirectory(), "WebKit"); }
// What the engine measurably needs beyond what the process holds already.
// Its script engine reserves some 5 GB of address space as it starts (a
// 1 GB area for compiled code, 4 GB or more for its heap), in this process
// and again in its web process, and aborts the process when it cannot; this
// comes with room for the pages.
// Descriptors (the limit holds in each of the engine's processes too) were
// measured with the program started under prlimit --nofile=N on the demo
// portal, 18 of them open as the engine started: the article showed from
// N = 34 (at 33 the engine aborted one run in two, below that always), so
// the engine takes 16; a session that goes on (the article's photo browser,
// then the forum's page) needed N = 40, 6 more: that is the margin.
constexpr unsigned long long kWebEngineAddressSpaceBytes = 6ULL << 30;
constexpr unsigned long long kWebEngineDescriptors = 16 + 6;

// A size field of /proc/self/status in bytes (0 when it cannot be read).
unsigned long long webEngineStatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::strtoull(line.c_str() + length, nullptr, 10) * 1024;
  }
  return 0;
}

unsigned long long webEngineOpenDescriptors() {
  unsigned long long count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
  }
  return count;
}

std::string webEngineGigabytes(unsigned long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1ULL << 30));
  return text;
}

// Whether the engine can start within the process's limits (ulimit -v, -d,
// -n); else *error says which one stops it. The engine itself would abort
// the whole process there.
bool webEngineFitsLimits(std::string& error) {
  struct MemoryLimit {
    int resource;
    const char* option;
    const char* statusField;
  };
  for (const MemoryLimit& memory :
       {MemoryLimit{RLIMIT_AS, "-v", "VmSize:"}, MemoryLimit{RLIMIT_DATA, "-d", "VmData:"}}) {
    rlimit limit{};
    if (getrlimit(memory.resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
    const unsigned long long used = webEngineStatusBytes(memory.statusField);
    if (limit.rlim_cur >= used + kWebEngineAddressSpaceBytes) continue;
    error = "the web engine needs " + webEngineGigabytes(kWebEngineAddressSpaceBytes) +
            " of address space beside the program's " + webEngineGigabytes(used) + ", and ulimit " + memory.option +
            " allows " + webEngineGigabytes(limit.rlim_cur);
    return false;
  }
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    const unsigned long long open = webEngineOpenDescriptors();
    if (files.rlim_cur < open + kWebEngineDescriptors) {
      error = "the web engine needs " + std::to_string(kWebEngineDescriptors) + " open files beside the program's " +
              std::to_string(open) + ", and ulimit -n allows " + std::to_string(files.rlim_cur);
      return false;
    }
  }
  return true;
}

WebEngine* startWebEngine(const std::vector<std::string>& candidates, std::string& error) {
  constexpr const char* kModule = "the web engine module";
  const std::string path = FindHelperModule(candidates, kModule, kWebEngineModuleName, &error);
  if (path.empty()) return nullptr;
  // Checked before anything of the engine loads: its libraries already
  // reserve their memory as they load.
  if (!webEngineFitsLimits(error)) return nullptr;
  const std::string temporary = webEngineTemporaryDirectory();
  FileUtil::createDirectories(temporary);
  // Without a display the engine gets a private one; it comes up while the
  // engine's libraries load.
  if (!PrivateDisplay::begin(temporary, &error)) return nullptr;
  auto start = reinterpret_cast<OrbentaWebEngineStart>(
      OpenHelperModule(path, kModule, "WebKitGTK: libwebkit2gtk-4.1-0", kWebEngineStartSymbol, &error));
  if (!start) {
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

WebEngine* WebEngineLoader::engine(std::string* error) {
  auto& state = webEngineLoadState();
  if (!state.lost.empty()) {
    if (error) *error = state.lost;
    return nullptr;
  }
  if (!state.tried) {
    state.tried = true;
    state.error.clear();
    // Beside the program, else by the library search path; only the file
    // set for a test is looked at alone.
    std::vector<std::string> candidates{state.path};
    if (state.path.empty()) {
      candidates = HelperCandidates(nullptr, kWebEngineModuleName, "");
      candidates.emplace_back(kWebEngineModuleName);
    }
    state.engine = startWebEngine(candidates, state.error);
    if (!state.engine) NSLog("web pages cannot be shown: " + state.error);
  }
  if (!state.engine && error) *error = state.error;
  return state.engine;
}

bool WebEngineLoader::isStarted() { return webEngineLoadState().engine != nullptr; }

void WebEngineLoader::removeLeftoverFiles() { PrivateDisplay::removeStaleCookies(webEngineTemporaryDirectory()); }
const std::string& WebEngineLoader::lostReason() { return webEngineLoadState().lost; }

void WebEngineLoader::setModulePathForTesting(std::string path) {
  auto& state = webEngineLoadState();
  state.path = std::move(path);
  if (!state.engine) {
    state.tried = false;
    state.error.clear();
  }
}
