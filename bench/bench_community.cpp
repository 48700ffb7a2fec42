// Community post list benchmark: a 320 × 568 post list applying a page of
// 1,000 posts (records read from the reply, every row's height measured,
// table reloaded and the rows in view filled), and ten rows filled on their
// own. Every fifth post is a video post whose clip the loopback portal holds
// unanswered: its still is made on the worker queue, so the main thread
// never waits for it.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "account/VQHuDongCell.h"
#include "account/VQHuDongListViewController.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "portal/FCHTTPClient.h"
#include "portal/HDModel.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "support/TestPortal.h"
#include "driver/UITestDriver.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

constexpr const char* kCommunityBenchClip = "/clips/held.mp4";

// A page of posts: texts of one to six lines, pictures, video posts, a
// video article now and then. `batch` makes the texts new for every page.
nlohmann::json communityBenchPage(const TestPortal& portal, int count, long batch) {
  nlohmann::json posts = nlohmann::json::array();
  for (int i = count; i > 0; --i) {
    std::string text = "第" + std::to_string(batch) + "批第" + std::to_string(i) + "条：小区门口的路灯坏了好几天。";
    for (int line = 0; line < i % 6; ++line) text += "晚上回家黑漆漆的，希望有关部门尽快来修一修。";
    const bool video = i % 5 == 0;
    nlohmann::json post = {{"id", std::to_string(i)},
                           {"title", i % 3 == 0 ? "13812345678" : "兰维市民"},
                           {"description", text},
                           {"posttime", "1700000000"},
                           {"type", video ? "vod" : "img"},
                           {"vodid", i % 17 == 0 ? "v" + std::to_string(i) : ""},
                           {"icon", "http://127.0.0.1:1/avatar/" + std::to_string(i % 40) + ".png"}};
    if (video) {
      post["picurl"] = nlohmann::json::array({portal.url(kCommunityBenchClip)});
    } else if (i % 4 != 1) {
      post["picurl"] = nlohmann::json::array({"http://127.0.0.1:1/post/" + std::to_string(i) + ".png"});
    }
    posts.push_back(post);
  }
  return nlohmann::json{{"status", 1}, {"list", posts}};
}

struct CommunityBenchScreen {
  TestPortal portal;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<VQHuDongListViewController> list;
  UITestDriver driver;

  CommunityBenchScreen() {
    portal.replyJSON("/do/myapi/baoliao.php", R"({"status":1,"list":[]})");
    portal.replyBinary(kCommunityBenchClip, "never sent", "video/mp4");
    portal.hold(kCommunityBenchClip);  // the stills never arrive while measured
    Settings::setServerRoot(portal.rootURL());
    FCHTTPClient::resetSharedClientForTesting();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto category = std::make_shared<RUVKModel>();
    category->mid = "71";
    list = std::make_shared<VQHuDongListViewController>();
    list->setModel(category);
    nav->pushViewController_animated(list, false);
    driver.runUntil([&] { return portal.requestCount("/do/myapi/baoliao.php") == 1; }, 20.0);
    driver.runUntil([] { return false; }, 0.5);  // lets the empty first reply in
    driver.runUntilIdle();
  }
};

CommunityBenchScreen& communityBenchScreen() {
  static CommunityBenchScreen* screen = new CommunityBenchScreen;  // kept for the process
  return *screen;
}

// Applies pages of 1,000 posts through the loader, as a reply is applied:
// records, the data-changed callback (status, overlay, reload with every
// row's height), then the layout that fills the rows in view. With `fresh`
// every page brings new texts, so each height is measured; without, the
// same page comes again (a pull-to-refresh), and the heights are known.
void applyPostPages(benchmark::State& state, bool fresh) {
  auto& screen = communityBenchScreen();
  auto fetcher = screen.list->listFetcher();
  auto table = screen.list->tableView();
  static long batch = 0;
  auto page = std::make_shared<const nlohmann::json>(communityBenchPage(screen.portal, 1000, ++batch));
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      page = std::make_shared<const nlohmann::json>(communityBenchPage(screen.portal, 1000, ++batch));
      state.ResumeTiming();
    }
    fetcher->applyResponse_loadMore_error(page, false, nullptr);
    table->layoutIfNeeded();
  }
  if (table->numberOfRowsInSection(0) != 1000) state.SkipWithError("the page was not applied");
  state.counters["rows in view"] = static_cast<double>(table->visibleCells().size());
}

void BM_ApplyPostPageOf1000(benchmark::State& state) { applyPostPages(state, true); }
void BM_ApplySamePostPageOf1000Again(benchmark::State& state) { applyPostPages(state, false); }

void BM_FillTenPostRows(benchmark::State& state) {
  auto& screen = communityBenchScreen();
  const auto generate = XBListFetcher_Records::generateListOfRecords<HDModel>();
  auto posts = generate(screen.list->listFetcher(), communityBenchPage(screen.portal, 10, 0));
  std::vector<std::shared_ptr<VQHuDongCell>> cells;
  for (int i = 0; i < 10; ++i) {
    cells.push_back(std::make_shared<VQHuDongCell>(UITableViewCellStyleDefault, std::string("VQHuDongCell")));
    cells.back()->setFrame(CGRectMake(0, 0, 320, 200));
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      cells[i]->setObj(std::dynamic_pointer_cast<HDModel>((*posts)[(i + state.iterations()) % posts->size()]));
      cells[i]->layoutIfNeeded();
    }
  }
}

BENCHMARK(BM_ApplyPostPageOf1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplySamePostPageOf1000Again)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTenPostRows)->Unit(benchmark::kMillisecond);

}  // namespace
