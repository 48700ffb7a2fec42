// Web engine benchmarks, on the bundled demo portal's article page in a
// 320 × 454-point web view at scale 2 (the article page's web view):
//   cold:   from starting the engine (its module, display and processes) to
//           the first article drawn into the view (goal under 1 s); also
//           the memory it adds, all its processes counted (PSS);
//   warm:   one more article loaded and drawn (goal under 150 ms);
//   floor:  the same articles loaded in turn by our web view and by a bare
//           WebKit view of the same size and settings (load finished, then
//           the visible part snapshotted, as our engine draws), both warm,
//           each side going first in turn: our time over the bare engine's
//           (median of each pair's ratio; goal at most 1.2), and the pictures
//           drawn per page.
// bench/webengine.sh runs the cold and floor figures of several builds interleaved.
// Without DISPLAY the engine starts a private Xvfb, as the program does. The
// process loads WebKit's libraries only when the engine starts, as the
// program does: the bare view is a module of its own (bench/bareview).
// Each run starts in a fresh sandbox, whose caches the engine fills first
// (the program's first start); ORBENTA_BENCH_SANDBOX names a folder kept
// between runs instead (every later start of the program).

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoPortal.h"
#include "foundation/NSPathUtilities.h"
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

  std::string articleURL(int id) const { return portal.serverRoot() + "wap/showplay.php?aid=" + std::to_string(id); }

  // Loads an article into a view and turns the loop until it is drawn.
  static bool loadInto(UIWebView& into, const std::string& url) {
    into.loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url)));
    // Started only once the delegate-less view has taken the navigation.
    if (!RunLoop::main().runUntil([&] { return into.isLoading(); }, 20)) return false;
    return RunLoop::main().runUntil([&] { return into.showsFinishedPage(); }, 20);
  }

  // Loads the next article into the page's view.
  bool loadNextArticle() { return loadInto(*view, articleURL(++aid)); }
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
  state.SetLabel("goal: < 1000 ms");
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

// A bare WebKit view (bench/bareview, a module loaded once our engine has
// started): what the engine alone does for a page, drawn as ours are.
class BareWebView {
 public:
  // With `related`, the view shares its settings and web process.
  explicit BareWebView(const BareWebView* related = nullptr) {
    if (api().make) view_ = api().make(related ? related->view_ : nullptr);
  }
  ~BareWebView() {
    if (view_) api().free(view_);
  }
  BareWebView(const BareWebView&) = delete;
  BareWebView& operator=(const BareWebView&) = delete;

  // Why there is no bare view ("" when there is one).
  static const std::string& error() { return api().error; }

  bool load(const std::string& url) {
    if (!view_) return false;
    api().load(view_, url.c_str());
    return RunLoop::main().runUntil([&] { return api().drawn(view_); }, 20);
  }

 private:
  struct Api {
    void* (*make)(void*) = nullptr;
    void (*load)(void*, const char*) = nullptr;
    bool (*drawn)(void*) = nullptr;
    void (*free)(void*) = nullptr;
    std::string error;
  };
  static const Api& api() {
    static const Api loaded = [] {
      Api api;
      const std::string path = NSExecutableFolder() + "/libbench_bareview.so";
      void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        const char* why = dlerror();
        api.error = "no bare WebKit view: " + std::string(why ? why : path);
        return api;
      }
      api.make = reinterpret_cast<void* (*)(void*)>(dlsym(module, "bench_bare_view_new"));
      api.load = reinterpret_cast<void (*)(void*, const char*)>(dlsym(module, "bench_bare_view_load"));
      api.drawn = reinterpret_cast<bool (*)(void*)>(dlsym(module, "bench_bare_view_drawn"));
      api.free = reinterpret_cast<void (*)(void*)>(dlsym(module, "bench_bare_view_free"));
      if (!api.make || !api.load || !api.drawn || !api.free) {
        api = Api();
        api.error = "the bare WebKit view's module lacks an entry point";
      }
      return api;
    }();
    return loaded;
  }

  void* view_ = nullptr;
};

double benchMedian(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Medians of the times, and of each pair's ratio: one page slowed by the
// machine's other work weighs no more than any other.
void benchPairs(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& bare) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size() && i < bare.size(); ++i) {
    if (bare[i] > 0) ratios.push_back(ours[i] / bare[i]);
  }
  state.counters["ours_ms"] = benchMedian(ours) * 1000;
  state.counters["bare_ms"] = benchMedian(bare) * 1000;
  state.counters["ratio"] = benchMedian(ratios);
}

void BM_WarmArticleOursOverBareEngine(benchmark::State& state) {
  auto& page = benchWebPage();
  if (!page.view) {
    state.SkipWithError("the engine did not start");
    return;
  }
  static auto* bare = new BareWebView();  // the toolkit is up once our engine has started
  if (!BareWebView::error().empty()) {
    state.SkipWithError(BareWebView::error().c_str());
    return;
  }
  std::vector<double> ours, floor;
  // Both warm first: the bare view's first page starts its own web process.
  for (int i = 0; i < 2; ++i) {
    page.loadNextArticle();
    bare->load(page.articleURL(page.aid));
  }
  const unsigned long drawsBefore = page.view->drawCount();
  bool oursFirst = true;
  for (auto _ : state) {
    // Each side goes first in turn: the one after finds the portal's reply warm.
    const std::string url = page.articleURL(page.aid + 1);
    for (int side = 0; side < 2; ++side) {
      const auto start = std::chrono::steady_clock::now();
      if ((side == 0) == oursFirst) {
        if (!page.loadNextArticle()) {
          state.SkipWithError("an article was not drawn");
          return;
        }
        ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      } else {
        if (!bare->load(url)) {
          state.SkipWithError("the bare engine did not draw an article");
          return;
        }
        floor.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    }
    oursFirst = !oursFirst;
  }
  benchPairs(state, ours, floor);
  state.counters["draws_per_page"] =
      static_cast<double>(page.view->drawCount() - drawsBefore) / static_cast<double>(state.iterations());
  state.SetLabel("goal: ratio <= 1.2");
}
BENCHMARK(BM_WarmArticleOursOverBareEngine)->Unit(benchmark::kMillisecond)->Iterations(20);

// As the article screen shows each article: a new web view made, the article
// loaded into it and drawn, the view let go. The bare side makes a bare view
// related to its first one (sharing its web process, as ours share the
// engine's) for each article.
void BM_NewViewArticleOursOverBareEngine(benchmark::State& state) {
  auto& page = benchWebPage();
  if (!page.view) {
    state.SkipWithError("the engine did not start");
    return;
  }
  static auto* bareFirst = new BareWebView();
  if (!BareWebView::error().empty()) {
    state.SkipWithError(BareWebView::error().c_str());
    return;
  }
  const CGRect frame{0, 0, 320, 454};
  // Both warm first.
  for (int i = 0; i < 2; ++i) {
    const std::string url = page.articleURL(++page.aid);
    BenchWebPage::loadInto(*std::make_shared<UIWebView>(frame), url);
    BareWebView bare(bareFirst);
    bare.load(url);
  }
  std::vector<double> ours, floor;
  bool oursFirst = true;
  for (auto _ : state) {
    const std::string url = page.articleURL(++page.aid);
    for (int side = 0; side < 2; ++side) {
      const auto start = std::chrono::steady_clock::now();
      if ((side == 0) == oursFirst) {
        auto view = std::make_shared<UIWebView>(frame);
        if (!BenchWebPage::loadInto(*view, url)) {
          state.SkipWithError("an article was not drawn");
          return;
        }
        ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      } else {
        BareWebView bare(bareFirst);
        if (!bare.load(url)) {
          state.SkipWithError("the bare engine did not draw an article");
          return;
        }
        floor.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    }
    oursFirst = !oursFirst;
  }
  benchPairs(state, ours, floor);
  state.SetLabel("goal: ratio <= 1.2");
}
BENCHMARK(BM_NewViewArticleOursOverBareEngine)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
