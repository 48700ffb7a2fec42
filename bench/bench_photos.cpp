// Photo browser benchmarks:
//  - a page turn to a 1600 x 1200 JPEG already in the image loader's disk
//    cache (not in memory) until the picture shows (goal: within 40 ms);
//  - memory after turning through 200 such pages (goal: within the loader's
//    memory-cache limit plus 20 MB of what the process held before).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/BrowserPhoto.h"
#include "kits/ImageLoader.h"
#include "kits/PhotoBrowser.h"
#include "support/TestPortal.h"
#include "driver/UITestDriver.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

// Used both to fill the portal and scene and as the wrap-around modulus for page indexes, so the
// two stay in step.
constexpr unsigned long kBenchPhotoPages = 200;
// 64 << 20 bytes is 64 MiB; BM_TwoHundredPagesMemory reports 64 + 20 = 84 as the allowed growth.
constexpr std::uint64_t kBenchPhotoMemoryLimit = 64ull << 20;

class BenchPhotoList : public NSObject, public PhotoBrowserDelegate {
 public:
  std::vector<std::shared_ptr<BrowserPhoto>> photos;
  // Hands the browser photos by index; an index past the end answers nullptr instead of reading
  // out of range.
  unsigned long numberOfPhotosInPhotoBrowser(const std::shared_ptr<PhotoBrowser>&) override { return photos.size(); }
  std::shared_ptr<BrowserPhoto> photoBrowser_photoAtIndex(const std::shared_ptr<PhotoBrowser>&,
                                                          unsigned long index) override {
    return index < photos.size() ? photos[index] : nullptr;
  }
};

double benchPhotoResidentMB() {
  // The second field of /proc/self/statm is the resident page count; times the page size gives
  // bytes, e.g. 25,600 pages × 4096 = 100 MiB. If the file cannot be read, resident stays 0 and
  // the result is 0.
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct BenchPhotoScene {
  TestPortal portal;
  std::shared_ptr<BenchPhotoList> list = std::make_shared<BenchPhotoList>();
  std::shared_ptr<PhotoBrowser> browser;
  std::shared_ptr<UIWindow> window;

  BenchPhotoScene() {
    // Order matters: fresh sandbox and loader state, then the cache limit, then the pictures, so
    // nothing from an earlier run is in either cache.
    Sandbox::makeTemporaryRoot();
    UITestDriver::resetAll();
    ImageLoader::resetForTesting();
    ImageLoader::setMemoryCacheLimit(kBenchPhotoMemoryLimit);
    // One JPEG at quality 0.8 is encoded once and served under every path, so each page costs the
    // same to decode.
    const std::string jpeg =
        UIImageJPEGRepresentation(UIImage::imageWithSolidColor(UIColor::orangeColor(), {1600, 1200}), 0.8);
    for (unsigned long i = 0; i < kBenchPhotoPages; ++i) {
      const std::string path = "/pic/" + std::to_string(i) + ".jpg";
      portal.replyBinary(path, jpeg, "image/jpeg");
      list->photos.push_back(BrowserPhoto::photoWithURL(NSURL::URLWithString(portal.url(path))));
    }
    // Every picture into the disk cache, then out of memory.
    for (auto& photo : list->photos) {
      auto view = std::make_shared<UIImageView>();
      bool done = false;
      ImageLoader::setImageWithURL_placeholderImage_completed(
          view, photo->photoURL(), nullptr,
          [&done](const std::shared_ptr<UIImage>&, const std::shared_ptr<NSError>&, ImageCacheType,
                  const std::shared_ptr<NSURL>&) { done = true; });
      RunLoop::main().runUntil([&] { return done; }, 30);
    }
    // Emptying memory after the warm-up leaves the pictures only in the disk cache, which is the
    // state the page-turn timing needs.
    ImageLoader::clearMemory();
    browser = std::make_shared<PhotoBrowser>(list);
    auto nav = std::make_shared<UINavigationController>(browser);
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Lets the browser's first page load settle before any benchmark starts timing.
    RunLoop::main().runUntilIdle();
  }

  // Turns to the page and waits for its picture; answers the seconds it took.
  double turnTo(unsigned long index) {
    const auto start = std::chrono::steady_clock::now();
    browser->setCurrentPhotoIndex(index);
    // Stops on a shown picture or a failed page; after 30 s it returns anyway, so a hung page
    // shows up as about 30 s.
    RunLoop::main().runUntil(
        [&] {
          auto page = browser->currentPage();
          return page && (page->image() || page->failed());
        },
        30);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

BenchPhotoScene& benchPhotoScene() {
  // Heap-allocated and never freed: one scene serves both benchmarks and the extra turn in main.
  static auto* scene = new BenchPhotoScene();
  return *scene;
}

void BM_PageTurnFromDiskCache(benchmark::State& state) {
  auto& scene = benchPhotoScene();
  unsigned long index = 0;
  double worst = 0;
  for (auto _ : state) {
    // Steps 2, 4, …, 198, 0, 2; the 50 iterations reach page 100.
    index = (index + 2) % kBenchPhotoPages;  // two on: never a neighbour loaded already
    // Cleared each time so the turn must read from disk, not from memory left by the previous
    // turn.
    ImageLoader::clearMemory();
    const double seconds = scene.turnTo(index);
    worst = std::max(worst, seconds);
    // With UseManualTime only the turn's own seconds count, not the clearing before it.
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_PageTurnFromDiskCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_TwoHundredPagesMemory(benchmark::State& state) {
  auto& scene = benchPhotoScene();
  ImageLoader::clearMemory();
  scene.turnTo(0);
  // Baseline is taken after one turn from disk, so the browser's first-page memory is already in
  // it.
  const double before = benchPhotoResidentMB();
  double after = before;
  for (auto _ : state) {
    for (unsigned long i = 0; i < kBenchPhotoPages; ++i) scene.turnTo(i);
    after = benchPhotoResidentMB();
  }
  // Growth is reported beside allowed_MB; nothing here fails the run when it goes over.
  state.counters["resident_growth_MB"] = after - before;
  state.counters["allowed_MB"] = static_cast<double>(kBenchPhotoMemoryLimit >> 20) + 20;
}
BENCHMARK(BM_TwoHundredPagesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // If the benchmark filter matched nothing, this call still builds the scene, so the printed turn
  // is always measured.
  auto& scene = benchPhotoScene();
  ImageLoader::clearMemory();
  const double turn = scene.turnTo(1);
  std::printf("page turn from the disk cache: %.1f ms (goal: at most 40 ms)\n", turn * 1000);
  return 0;
}
