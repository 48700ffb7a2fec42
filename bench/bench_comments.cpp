// Comment list benchmark: a 320 × 568 comment list holding 500 comments (one
// reply of the loopback test portal, texts of one to six lines) reloaded,
// every row's height measured and the rows in view laid out.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "framework/XBListFetcher.h"
#include "news/VQCommentListViewController.h"
#include "portal/FCHTTPClient.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "support/TestPortal.h"
#include "driver/UITestDriver.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

// Fixture built once: its constructor serves the 500 comments from the loopback portal, points the
// HTTP client at it, pushes the comment list, and waits until the fetcher holds every comment.
struct CommentBenchScreen {
  TestPortal portal;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<VQCommentListViewController> list;
  UITestDriver driver;

  CommentBenchScreen() {
    nlohmann::json comments = nlohmann::json::array();
    // Counting down from 500, comment i gets i % 6 extra lines: comment 6 gets none and comment 5
    // gets five, so texts run from one to six lines.
    for (int i = 500; i > 0; --i) {
      std::string text = "第" + std::to_string(i) + "条评论：兰维的新闻很及时。";
      for (int line = 0; line < i % 6; ++line) text += "\n补充一行，说说看法和建议";
      comments.push_back(
          {{"id", std::to_string(i)}, {"content", text}, {"username", "13812345678"}, {"posttime", "1700000000"}});
    }
    portal.replyJSON("/do/myapi/conmmentlist.php", nlohmann::json{{"status", 1}, {"list", comments}}.dump());
    Settings::setServerRoot(portal.rootURL());
    FCHTTPClient::resetSharedClientForTesting();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto item = std::make_shared<RUVKModel>();
    item->mid = "42";
    item->name = "新闻";
    list = std::make_shared<VQCommentListViewController>();
    list->setObj(item);
    nav->pushViewController_animated(list, false);
    // Waits up to 20 seconds for the fetcher to hold all 500 comments, then lets queued main-loop
    // work finish before any timing.
    driver.runUntil([&] { return list->listFetcher()->list().size() == 500; }, 20.0);
    driver.runUntilIdle();
  }
};

void BM_ReloadCommentListOf500(benchmark::State& state) {
  // Built on first use and never freed, so the timed loop never includes setup and later runs
  // reuse the same screen.
  static CommentBenchScreen* screen = new CommentBenchScreen;
  auto table = screen->list->tableView();
  // If the comments never arrived, the table would be empty and its timing meaningless, so the run
  // is skipped.
  if (table->numberOfRowsInSection(0) != 500) {
    state.SkipWithError("the comments did not load");
    return;
  }
  // layoutIfNeeded follows each reload so every timed pass includes laying out the rows in view.
  for (auto _ : state) {
    table->reloadData();
    table->layoutIfNeeded();
  }
}

BENCHMARK(BM_ReloadCommentListOf500)->Unit(benchmark::kMillisecond);

}  // namespace
