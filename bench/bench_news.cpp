// News list benchmarks:
//  - 1,000 news rows filled into one reused VQNewsCell, each with its t_read
//    look-up against a table of 10,000 read marks (half the rows marked);
//  - a 320 × 568 column news list (banner band and rows from a loopback
//    portal) drawn at the screen's scale.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "framework/XBListFetcher.h"
#include "kits/DatabaseQueue.h"
#include "news/VQNewsCell.h"
#include "news/VQNewsListViewController.h"
#include "portal/FCHTTPClient.h"
#include "portal/Settings.h"
#include "portal/VQNewsObj.h"
#include "shell/AppDelegate.h"
#include "shell/UnopenedScreens.h"
#include "support/TestPortal.h"
#include "testing/UITestDriver.h"
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

struct NewsBenchApp {
  TestPortal portal;
  std::shared_ptr<AppDelegate> app;
  UITestDriver driver;

  NewsBenchApp() {
    std::string items;
    for (int i = 0; i < 10; ++i) {
      if (i) items += ",";
      items += R"({"id":")" + std::to_string(500 + i) + R"(","title":"兰维新闻 第)" + std::to_string(i) +
               R"(条 市民公园新增健身步道五公里","hits":"321","posttime":"1700000000")" +
               (i % 3 == 1 ? R"(,"vodid":"v1")" : "") + "}";
    }
    portal.replyJSON("/do/myapi/xwlist.php", R"({"status":1,"list":[)" + items + "]}");
    portal.replyJSON("/do/myapi/xwimg.php", R"({"status":1,"list":[{"id":"9","title":"兰维新城滨江步道全线贯通"}]})");
    Settings::setServerRoot(portal.rootURL());
    FCHTTPClient::resetSharedClientForTesting();
    AppDelegate::setLaunchPauseHandler([](double) {});
    app = std::make_shared<AppDelegate>();
    UIApplication::sharedApplication()->launch(app, nlohmann::json());
    driver.runUntilIdle();
  }
};

NewsBenchApp& newsBenchApp() {
  static NewsBenchApp instance;
  return instance;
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

int main(int argc, char** argv) {
  RunLoop::main().resetForTesting();
  Sandbox::makeTemporaryRoot();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
