// On-demand grid benchmark: the main thread's work to scroll a 300-item
// on-demand column grid (VQVodGridShowViewController, three tiles a row) by
// one screenful: the grid moves, tiles leaving the view go back to the pool
// and every tile coming in is rebuilt (picture, title, date) by the screen's
// data source. The pictures are in the image loader's memory cache (20
// distinct pictures, loaded once from a loopback portal before timing), as
// after a first pass. Each iteration scrolls one screenful further, wrapping
// to the top at the end. Goal: under 4 ms a screenful.
//
// Measured (Release, 8 cores shared with other builds, load average about 11;
// medians of 5 repetitions), CPU time:
//   BM_VodGridScrollScreenful   0.06 to 0.09 ms a screenful (11.6 tiles built
//                               a screenful, 26 screenfuls end to end)
// Laying out the views only; drawing them to pixels is not part of it.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "broadcast/VQVodGridShowViewController.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIImage.h"
#include "kits/GridView.h"
#include "kits/ImageLoader.h"
#include "portal/FCHTTPClient.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "support/TestPortal.h"
#include "uikit/UIWindow.h"

namespace {

constexpr int kVodGridItems = 300;
constexpr int kVodGridPictures = 20;

std::string vodGridPage(const TestPortal& portal) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kVodGridItems; ++i) {
    list.push_back(
        {{"id", std::to_string(90000 - i)},
         {"title", "兰维纪录 第" + std::to_string(i) + "集：老城街巷里的手艺人"},
         {"posttime", std::to_string(1398933000 - i * 3600)},
         {"vodid", std::to_string(7000 + i)},
         {"picurl", nlohmann::json::array({portal.url("/pic/" + std::to_string(i % kVodGridPictures) + ".png")})}});
  }
  return nlohmann::json{{"status", 1}, {"list", list}}.dump();
}

// The real screen, counting the tiles its data source builds.
class CountingVodGrid : public VQVodGridShowViewController {
 public:
  std::shared_ptr<GridViewCell> gridView_cellForItemAtIndex(const std::shared_ptr<GridView>& gridView,
                                                            long index) override {
    ++built;
    return VQVodGridShowViewController::gridView_cellForItemAtIndex(gridView, index);
  }
  long built = 0;
};

void BM_VodGridScrollScreenful(benchmark::State& state) {
  TestPortal portal;
  Settings::setServerRoot(portal.rootURL());
  FCHTTPClient::resetSharedClientForTesting();
  portal.replyJSON("/do/myapi/xwlist.php", vodGridPage(portal));
  TestPortal::Reply png;
  png.contentType = "image/png";
  png.body = UIImagePNGRepresentation(UIImage::imageNamed("defaultimaglarge"));
  for (int i = 0; i < kVodGridPictures; ++i) portal.reply("/pic/" + std::to_string(i) + ".png", png);

  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto column = std::make_shared<RUVKModel>();
  column->mid = "43";
  column->name = "兰维纪录";
  auto screen = std::make_shared<CountingVodGrid>();
  screen->setModel(column);
  window->setRootViewController(screen);
  window->layoutIfNeeded();
  auto& loop = RunLoop::main();
  if (!loop.runUntil([&] { return screen->listFetcher()->list().size() == kVodGridItems; })) {
    state.SkipWithError("the page did not arrive");
    return;
  }
  auto grid = screen->gridView();
  grid->setFrame(CGRectMake(0, 64, 320, 568 - 64));
  window->layoutIfNeeded();

  const double screenful = grid->bounds().size.height;
  const double end = grid->contentSize().height - screenful;
  auto scrollTo = [&](double y) {
    grid->setContentOffset(CGPointMake(0, y));
    grid->layoutIfNeeded();
  };
  // A first pass loads every picture into the memory cache.
  for (double y = 0; y <= end; y += screenful) scrollTo(y);
  const bool cached = loop.runUntil([&] {
    for (int i = 0; i < kVodGridPictures; ++i) {
      if (!ImageLoader::imageFromMemoryCache(NSURL::URLWithString(portal.url("/pic/" + std::to_string(i) + ".png"))))
        return false;
    }
    return true;
  });
  if (!cached) {
    state.SkipWithError("the pictures did not load");
    return;
  }

  double y = 0;
  const long builtBefore = screen->built;
  for (auto _ : state) {
    y = y + screenful > end ? 0 : y + screenful;
    scrollTo(y);
  }
  state.counters["tiles built/screenful"] =
      benchmark::Counter(static_cast<double>(screen->built - builtBefore), benchmark::Counter::kAvgIterations);
  state.counters["screenfuls"] = end / screenful + 1;
  window->setRootViewController(nullptr);
  loop.runUntilIdle();
}

BENCHMARK(BM_VodGridScrollScreenful)->Unit(benchmark::kMillisecond);

}  // namespace
