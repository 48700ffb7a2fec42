// List benchmark: the main thread's work when a 1,000-item "xwlist.php"
// page arrives at a news list screen: the items made into VQNewsObj records
// by the generate-list callback, the loader's list replaced (the previous
// records freed), the status controller run (animations, infinite
// scrolling, subtitle, labels) and the table reloaded and laid out (visible
// rows rebuilt). Goal: under 2.5 ms a page.
//
// The page comes from the loopback portal through the HTTP layer, as in the
// program: the HTTP worker thread parses the reply, and frees it there when
// the loader lets the previous page go. Neither is timed: they are not the
// main thread's work.
//
// Also the parts alone: parsing (worker thread), records, and the status and
// table reload.
//
// Measured (Release, pinned to one core with taskset, quiet machine; medians
// of 5 repetitions), CPU time of the main thread:
//   BM_ApplyXwlistPage1000   1.76 to 1.81 ms (2.69 to 2.92 ms when the main
//                            thread freed the previous reply itself)
//   BM_ParseXwlistPage1000   3.0 ms          (nlohmann-json, on the HTTP worker thread)
//   BM_Records1000           1.0 to 1.6 ms   (VQNewsObj records, two picture URLs each)
//   BM_StatusAndReload1000   0.11 ms         (status controller, reload, layout)
// The rest of a page is freeing the previous records.
// The loader keeps the reply the HTTP layer parsed instead of copying it
// (a copy of this page costs 1.1 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "framework/UIScrollView+StatusController.h"
#include "framework/XBListFetcher.h"
#include "framework/XBScrollViewStatusController.h"
#include "graphics/UIColor.h"
#include "kits/PullToRefresh.h"
#include "net/HTTPRequestOperation.h"
#include "net/HTTPRequestOperationManager.h"
#include "net/JSONResponseSerializer.h"
#include "portal/VQNewsObj.h"
#include "support/TestPortal.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UIWindow.h"

namespace {

constexpr int kItems = 1000;

// A page as the portal sends it: every field a news row reads.
std::string xwlistPage() {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kItems; ++i) {
    const int id = 500000 - i;
    list.push_back({
        {"id", std::to_string(id)},
        {"title", "澜溪新闻 第" + std::to_string(i) + "条：市区道路改造工程今日全面开工"},
        {"description", "记者从市交通局获悉，本次改造涉及主干道十二条，预计年底前完成。"},
        {"hits", std::to_string(1000 + i * 7)},
        {"posttime", std::to_string(1398933000 - i * 600)},
        {"vodid", i % 5 == 0 ? std::to_string(9000 + i) : ""},
        {"icon", "http://127.0.0.1:8090/pics/icon" + std::to_string(i % 30) + ".jpg"},
        {"picurl", nlohmann::json::array({"http://127.0.0.1:8090/pics/" + std::to_string(id) + "a.jpg",
                                          "http://127.0.0.1:8090/pics/" + std::to_string(id) + "b.jpg"})},
    });
  }
  return nlohmann::json{{"status", 1}, {"list", list}}.dump();
}

std::optional<XBListItems> newsRecords(const std::shared_ptr<XBListFetcher>&, const nlohmann::json& reply) {
  auto models = VQNewsObj::modelsWithDics(JSON::objectOrNil(reply, "list"));
  if (!models) return std::nullopt;
  return XBListItems(models->begin(), models->end());
}

// The news list screen's table, loader and status controller.
class Screen : public UITableViewDataSource {
 public:
  Screen() {
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    table = std::make_shared<UITableView>(CGRectMake(0, 64, 320, 568 - 64 - 49));
    table->setRowHeight(70);
    window->addSubview(table);
    window->makeKeyAndVisible();
    PullToRefresh::addPullToRefreshWithActionHandler(table, [] {});
    PullToRefresh::addInfiniteScrollingWithActionHandler(table, [] {});
    UIScrollView_StatusController::addStatusController(table)->setTextForContentEmpty("");
    fetcher = std::make_shared<XBListFetcher>();
    fetcher->setRequestURL(NSURL::URLWithString("http://127.0.0.1:8090/do/myapi/xwlist.php"));
    fetcher->setGenerateListBlock(newsRecords);
    std::shared_ptr<UITableView> t = table;
    fetcher->setDataChangedBlock([t](const std::shared_ptr<XBListFetcher>& f, bool loadMore, const auto&,
                                     const std::shared_ptr<NSError>& error) {
      UIScrollView_StatusController::statusController(t)->showScrollViewStatusWithListFetcher_loadMore(f, loadMore);
      if (!error) t->reloadData();
    });
  }

  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override {
    return long(fetcher->list().size());
  }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& t,
                                                                   const NSIndexPath& indexPath) override {
    auto cell = t->dequeueReusableCellWithIdentifier("news");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, std::string("news"));
    auto record = std::static_pointer_cast<VQNewsObj>(fetcher->list()[indexPath.row]);
    cell->textLabel()->setText(record->name.value_or(""));
    if (auto detail = cell->detailTextLabel()) detail->setText(record->hits.value_or(""));
    cell->textLabel()->setTextColor(record->isRead ? UIColor::lightGrayColor() : UIColor::blackColor());
    return cell;
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UITableView> table;
  std::shared_ptr<XBListFetcher> fetcher;
};

// Fetches the page from the loopback portal through the HTTP layer, as the
// program does: the HTTP worker thread parses the reply, and frees it there
// once the screen lets it go.
std::shared_ptr<const nlohmann::json> fetchPage(HTTPRequestOperationManager& manager) {
  std::shared_ptr<const nlohmann::json> reply;
  bool done = false;
  manager.GET_parameters_success_failure(
      "do/myapi/xwlist.php", {},
      [&](const std::shared_ptr<HTTPRequestOperation>& operation, const nlohmann::json* object) {
        if (object) reply = std::shared_ptr<const nlohmann::json>(operation, object);  // held with its operation
        done = true;
      },
      [&](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>&) { done = true; });
  RunLoop::main().runUntil([&] { return done; }, 30.0);
  return reply;
}

void BM_ApplyXwlistPage1000(benchmark::State& state) {
  const std::string body = xwlistPage();
  TestPortal portal;
  portal.replyJSON("/do/myapi/xwlist.php", body, "application/json");
  auto manager = std::make_shared<HTTPRequestOperationManager>(NSURL::URLWithString(portal.rootURL()));
  manager->setResponseSerializer(JSONResponseSerializer::serializer());
  auto screen = std::make_shared<Screen>();
  screen->table->setDataSource(screen);
  for (auto _ : state) {
    // The fetch and the parse are not timed: they are not the main thread's work.
    state.PauseTiming();
    auto reply = fetchPage(*manager);
    if (!reply) {
      state.SkipWithError("the page could not be fetched");
      break;
    }
    state.ResumeTiming();
    screen->fetcher->applyResponse_loadMore_error(std::move(reply), false, nullptr);
    screen->window->layoutIfNeeded();
    benchmark::DoNotOptimize(screen->table->visibleCells().size());
  }
  if (screen->fetcher->list().size() != kItems || screen->table->numberOfRowsInSection(0) != kItems) {
    state.SkipWithError("the page was not applied");
  }
  state.counters["bytes"] = double(body.size());
}

void BM_ParseXwlistPage1000(benchmark::State& state) {
  const std::string body = xwlistPage();
  for (auto _ : state) {
    auto reply = JSON::parse(body);
    benchmark::DoNotOptimize(reply->size());
  }
}

void BM_Records1000(benchmark::State& state) {
  const auto reply = nlohmann::json::parse(xwlistPage());
  for (auto _ : state) {
    auto items = newsRecords(nullptr, reply);
    benchmark::DoNotOptimize(items->size());
  }
}

void BM_StatusAndReload1000(benchmark::State& state) {
  auto screen = std::make_shared<Screen>();
  screen->table->setDataSource(screen);
  screen->fetcher->applyResponse_loadMore_error(
      std::make_shared<const nlohmann::json>(nlohmann::json::parse(xwlistPage())), false, nullptr);
  auto controller = UIScrollView_StatusController::statusController(screen->table);
  for (auto _ : state) {
    controller->showScrollViewStatusWithListFetcher_loadMore(screen->fetcher, false);
    screen->table->reloadData();
    screen->window->layoutIfNeeded();
    benchmark::DoNotOptimize(screen->table->visibleCells().size());
  }
}

BENCHMARK(BM_ApplyXwlistPage1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXwlistPage1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Records1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusAndReload1000)->Unit(benchmark::kMicrosecond);

}  // namespace
