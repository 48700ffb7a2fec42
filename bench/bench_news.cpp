// News list benchmarks:
//  - 1,000 news rows filled into one reused VQNewsCell, each with its t_read
//    look-up against a table of 10,000 read marks (half the rows marked);
//  - a 320 × 568 column news list (banner band and rows from the demo portal
//    on loopback, pictures loaded) drawn at the screen's scale.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "DemoPortal.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "framework/XBListFetcher.h"
#include "kits/DatabaseQueue.h"
#include "news/VQNewsCell.h"
#include "news/VQNewsListViewController.h"
#include "portal/FCHTTPClient.h"
#include "portal/Settings.h"
#include "portal/VQNewsObj.h"
#include "program/UnopenedScreens.h"
#include "shell/AppDelegate.h"
#include "shell/YYChcker.h"
#include "driver/UITestDriver.h"
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

struct NewsBenchApp {
  DemoPortal portal;
  std::shared_ptr<AppDelegate> app;
  UITestDriver driver;

  NewsBenchApp() {
    portal.start();
    Settings::setServerRoot(portal.serverRoot());
    FCHTTPClient::resetSharedClientForTesting();
    AppDelegate::setLaunchPauseHandler([](double) {});
    // Not a first run: no guide over the list.
    NSUserDefaults::standardUserDefaults().setFloat_forKey(static_cast<float>(YYChcker::getInfoVersion()),
                                                           "lastversion");
    app = std::make_shared<AppDelegate>();
    UIApplication::sharedApplication()->launch(app, nlohmann::json());
    driver.runUntilIdle();
  }
};

// Made once and left to the process's end: the portal's thread and the
// application outlive every benchmark.
NewsBenchApp& newsBenchApp() {
  static NewsBenchApp* instance = new NewsBenchApp;
  return *instance;
}

void BM_FillNewsCellsWithReadLookup(benchmark::State& state) {
  auto& bench = newsBenchApp();
  bench.app->dbqueue()->inDatabase([](Database& db) {
    db.executeUpdate("BEGIN");
    for (int i = 0; i < 10000; ++i) {
      db.executeUpdate("INSERT OR IGNORE INTO t_read(itemid,readtime) VALUES(?,?)",
                       {std::to_string(i * 2), std::string("2026-01-01 01:00:00")});
    }
    db.executeUpdate("COMMIT");
  });
  std::vector<std::shared_ptr<VQNewsObj>> items;
  for (int i = 0; i < 1000; ++i) {
    auto item = std::make_shared<VQNewsObj>();
    item->mid = std::to_string(i);  // even ids are marked
    item->name = "兰维新闻 第" + std::to_string(i) + "条";
    item->hits = "120";
    item->postTime = "1700000000";
    if (i % 5 == 0) item->vodid = "v" + std::to_string(i);
    items.push_back(item);
  }
  auto cell = std::make_shared<VQNewsCell>(UITableViewCellStyleDefault, "VQNewsCell");
  long marked = 0;
  for (auto _ : state) {
    marked = 0;
    for (const auto& item : items) {
      item->isRead = false;
      cell->setObj(item);
      marked += item->isRead ? 1 : 0;
    }
  }
  if (marked != 500) state.SkipWithError("the read look-up did not find the marked half");
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_NewsListScreenDraw(benchmark::State& state) {
  auto& bench = newsBenchApp();
  auto list = std::dynamic_pointer_cast<VQNewsListViewController>(
      UnopenedScreens::open("VQNewsListViewController", {"65", "美食"}, nullptr));
  bench.driver.runUntil([&] { return list && list->listFetcher()->list().size() == 10; }, 10);
  // Let the banner and the row pictures arrive.
  bench.driver.runUntil([] { return false; }, 1.0);
  bench.driver.runUntilIdle();
  auto window = bench.app->window();
  for (auto _ : state) {
    window->layoutIfNeeded();
    auto image = ViewRenderer::renderView(window, {2.0, nullptr});
    benchmark::DoNotOptimize(image.get());
  }
  if (!list || list->listFetcher()->list().size() != 10) state.SkipWithError("the list did not load");
}

BENCHMARK(BM_FillNewsCellsWithReadLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewsListScreenDraw)->Unit(benchmark::kMillisecond);

}  // namespace
