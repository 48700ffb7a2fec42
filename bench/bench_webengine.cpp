// Web engine benchmarks, on the bundled demo portal's article page in a
// 320 × 454-point web view at scale 2 (the article page's web view):
//   cold:   from starting the engine (its module, display and processes) to
//           the first article drawn into the view (goal under 1.5 s); also
//           the memory it adds, all its processes counted (PSS);
//   warm:   one more article loaded and drawn (goal under 150 ms).
// Without DISPLAY the engine starts a private Xvfb, as the program does.
// Each run starts in a fresh sandbox, whose caches the engine fills first
// (the program's first start); ORBENTA_BENCH_SANDBOX names a folder kept
// between runs instead (every later start of the program).

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "DemoPortal.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIWebView.h"
#include "uikit/WebEngineLoader.h"

namespace {

long benchPssKiB(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
  }
  return 0;
}

// This process and every process below it.
long benchTreePssKiB(int root) {
  long total = benchPssKiB(root);
  if (DIR* dir = opendir("/proc")) {
    while (dirent* entry = readdir(dir)) {
      const int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string text;
      std::getline(stat, text);
      const auto close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(text.substr(close + 2));
      char state = 0;
      int parent = 0;
      fields >> state >> parent;
      if (parent == root) total += benchTreePssKiB(pid);
    }
    closedir(dir);
  }
  return total;
}

struct BenchWebPage {
  DemoPortal portal;
  std::shared_ptr<UIWebView> view;
  int aid = 100;

  // Loads the next article and turns the loop until it is drawn.
  bool loadNextArticle() {
    ++aid;
    view->loadRequest(NSURLRequest::requestWithURL(
        NSURL::URLWithString(portal.serverRoot() + "wap/showplay.php?aid=" + std::to_string(aid))));
    // Started only once the delegate-less view has taken the navigation.
    if (!RunLoop::main().runUntil([&] { return view->isLoading(); }, 20)) return false;
    return RunLoop::main().runUntil([&] { return view->showsFinishedPage(); }, 20);
  }
};

BenchWebPage& benchWebPage() {
  static auto* page = new BenchWebPage();
  return *page;
}

void BM_EngineColdStartToFirstArticleDrawn(benchmark::State& state) {
  auto& page = benchWebPage();
  for (auto _ : state) {
    if (const char* kept = std::getenv("ORBENTA_BENCH_SANDBOX")) {
      Sandbox::setRoot(kept);
    } else {
      Sandbox::makeTemporaryRoot();
    }
    page.portal.start(0);
    const long before = benchTreePssKiB(getpid());
    const auto start = std::chrono::steady_clock::now();
    UIWebView::setUsesWebEngine(true);
    WebEngineLoader::engine();  // the module, the display and the toolkit: the rest is the page's
    const double engineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    page.view = std::make_shared<UIWebView>(CGRect{0, 0, 320, 454});
    if (!page.loadNextArticle()) {
      std::string error;
      WebEngineLoader::engine(&error);
      state.SkipWithError(("the first article was not drawn: " + error).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["engine_start_ms"] = engineSeconds * 1000;
    state.counters["added_pss_MiB"] = static_cast<double>(benchTreePssKiB(getpid()) - before) / 1024.0;
  }
}
BENCHMARK(BM_EngineColdStartToFirstArticleDrawn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WarmArticleLoadToPixels(benchmark::State& state) {
  auto& page = benchWebPage();
  if (!page.view) {
    state.SkipWithError("the engine did not start");
    return;
  }
  for (auto _ : state) {
    if (!page.loadNextArticle()) {
      state.SkipWithError("an article was not drawn");
      return;
    }
  }
  state.counters["pss_MiB"] = static_cast<double>(benchTreePssKiB(getpid())) / 1024.0;
}
BENCHMARK(BM_WarmArticleLoadToPixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
