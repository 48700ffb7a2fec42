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
//           (goal at most 1.2), and the pictures drawn per page.
// bench/webengine.sh runs the cold and floor figures of several builds interleaved.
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

#include <webkit2/webkit2.h>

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

// A bare WebKit view: what the engine alone does for a page, with nothing of
// ours between the engine and its pixels. It lives in the GLib main context
// that our run loop turns, as our engine's views do.
struct BareWebView {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool drawn = false;

  // With `related`, the view shares its settings and web process.
  explicit BareWebView(WebKitWebView* related = nullptr) {
    if (related) {
      view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(related));
    } else {
      WebKitSettings* settings = webkit_settings_new_with_settings(
          "enable-javascript", TRUE, "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
      view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
      g_object_unref(settings);
    }
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                       if (event != WEBKIT_LOAD_FINISHED) return;
                       webkit_web_view_get_snapshot(
                           view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                           [](GObject* object, GAsyncResult* result, gpointer data) {
                             cairo_surface_t* surface =
                                 webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
                             if (surface) cairo_surface_destroy(surface);
                             static_cast<BareWebView*>(data)->drawn = true;
                           },
                           data);
                     }),
                     this);
    window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_set_size_request(GTK_WIDGET(view), 320, 454);
    gtk_widget_show_all(window);
  }

  ~BareWebView() { gtk_widget_destroy(window); }

  bool load(const std::string& url) {
    drawn = false;
    webkit_web_view_load_uri(view, url.c_str());
    return RunLoop::main().runUntil([&] { return drawn; }, 20);
  }
};

void BM_WarmArticleOursOverBareEngine(benchmark::State& state) {
  auto& page = benchWebPage();
  if (!page.view) {
    state.SkipWithError("the engine did not start");
    return;
  }
  static auto* bare = new BareWebView();  // the toolkit is up once our engine has started
  double ours = 0, floor = 0;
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
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      } else {
        if (!bare->load(url)) {
          state.SkipWithError("the bare engine did not draw an article");
          return;
        }
        floor += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
    }
    oursFirst = !oursFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1000;
  state.counters["bare_ms"] = floor / n * 1000;
  state.counters["ratio"] = floor > 0 ? ours / floor : 0;
  state.counters["draws_per_page"] = static_cast<double>(page.view->drawCount() - drawsBefore) / n;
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
  const CGRect frame{0, 0, 320, 454};
  // Both warm first.
  for (int i = 0; i < 2; ++i) {
    const std::string url = page.articleURL(++page.aid);
    BenchWebPage::loadInto(*std::make_shared<UIWebView>(frame), url);
    BareWebView bare(bareFirst->view);
    bare.load(url);
  }
  double ours = 0, floor = 0;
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
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      } else {
        BareWebView bare(bareFirst->view);
        if (!bare.load(url)) {
          state.SkipWithError("the bare engine did not draw an article");
          return;
        }
        floor += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
    }
    oursFirst = !oursFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1000;
  state.counters["bare_ms"] = floor / n * 1000;
  state.counters["ratio"] = floor > 0 ? ours / floor : 0;
  state.SetLabel("goal: ratio <= 1.2");
}
BENCHMARK(BM_NewViewArticleOursOverBareEngine)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
