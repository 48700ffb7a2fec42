// Hostile inputs: how long they cost, and how long the main run loop's turns
// last meanwhile. The tests bound the work these take by counts (bytes laid
// out, containers made, requests, decodes off the loop); the time is here.
//
//   BM_HostileTextLayout/N     a hostile text measured for a 300-point label
//                              (0: 300,000 line breaks in a two-line title,
//                              1: the same in a free caption, 2: a megabyte
//                              without a break in three lines). Goal: well
//                              under a second each (laid out whole, from half
//                              a minute to minutes).
//   BM_OverlongWordLayout      16,000 characters in one word, wrapped at 300
//   BM_WordsLayout             the same characters in words of nine. Goal:
//                              the word within 4 times the words.
//   BM_LabelWithHugeWordDraw   a 300 × 44 label of a megabyte in one word,
//                              drawn and measured. Goal: well under a second.
//   BM_JSONTooDeep             100,000 nested arrays refused by the parser.
//                              Goal: a millisecond or so (it stops at the
//                              nesting limit).
//   BM_HostileReply/N          a hostile portal reply through the JSON
//                              request (0: an endless body, 1: 100,000
//                              nested levels, 2: a reply dripping two bytes
//                              every 10 ms). Counter longest_turn_ms: the
//                              longest wait of work posted to the main run
//                              loop meanwhile. Goal: under 100 ms (the loop
//                              keeps turning while the body streams in and
//                              is parsed).
//   BM_LargePictureLoad        an 1800 × 1800 PNG loaded into a view through
//                              the image loader. Counters longest_turn_ms and
//                              decode_ms (decoding it once on this thread).
//                              Goal: the longest turn under half the decode.
//
// Build: see the README (bench/). Run: ./bench_hostile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/ImageCodec.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "net/HTTPRequestOperation.h"
#include "net/JSONResponseSerializer.h"
#include "support/TestPortal.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/ViewRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The longest wait of work posted to the main run loop while one lives: a
// thread posts a probe every 5 ms.
class TurnWatch {
 public:
  TurnWatch() : state_(std::make_shared<State>()) {
    prober_ = std::thread([state = state_] {
      while (!state->stop.load()) {
        const auto posted = Clock::now();
        RunLoop::main().post([state, posted] {
          const double waited = secondsSince(posted);
          if (waited > state->longest.load()) state->longest.store(waited);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~TurnWatch() {
    state_->stop.store(true);
    prober_.join();
  }
  double longest() const { return state_->longest.load(); }

 private:
  struct State {
    std::atomic<bool> stop{false};
    std::atomic<double> longest{0};
  };
  std::shared_ptr<State> state_;
  std::thread prober_;
};

// ---------------------------------------------------------------- text

std::string hostileText(int which) {
  switch (which) {
    case 0:
      return "Title" + std::string(300000, '\n');
    case 1:
      return "Caption" + std::string(300000, '\n');
    default:
      return std::string(1 << 20, 'w');
  }
}

void BM_HostileTextLayout(benchmark::State& state) {
  const int which = int(state.range(0));
  const std::string text = hostileText(which);
  TextStyle style;
  style.font = UIFont::systemFontOfSize(17);
  style.maxWidth = 300;
  style.numberOfLines = which == 0 ? 2 : which == 1 ? 0 : 3;
  for (auto _ : state) benchmark::DoNotOptimize(TextMeasure::layoutText(text, style).lineCount);
}
BENCHMARK(BM_HostileTextLayout)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void layoutBench(benchmark::State& state, const std::string& text) {
  TextStyle style;
  style.maxWidth = 300;
  TextMeasure::layoutText("warm-up", style);  // the font loads once
  for (auto _ : state) benchmark::DoNotOptimize(TextMeasure::layoutText(text, style).lineCount);
}

void BM_OverlongWordLayout(benchmark::State& state) { layoutBench(state, std::string(16000, 'm')); }
BENCHMARK(BM_OverlongWordLayout)->Unit(benchmark::kMillisecond);

void BM_WordsLayout(benchmark::State& state) {
  std::string words;
  while (words.size() < 16000) words += "mmmmmmmmm ";
  layoutBench(state, words);
}
BENCHMARK(BM_WordsLayout)->Unit(benchmark::kMillisecond);

void BM_LabelWithHugeWordDraw(benchmark::State& state) {
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, 44));
  label->setNumberOfLines(2);
  label->setText(std::string(1 << 20, 'w'));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ViewRenderer::renderView(label));
    benchmark::DoNotOptimize(label->textRectForBounds_limitedToNumberOfLines(label->bounds(), 2));
  }
}
BENCHMARK(BM_LabelWithHugeWordDraw)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- JSON

void BM_JSONTooDeep(benchmark::State& state) {
  const std::string text = std::string(100000, '[') + "1" + std::string(100000, ']');
  for (auto _ : state) {
    if (JSON::parse(text)) {
      state.SkipWithError("accepted");
      break;
    }
  }
}
BENCHMARK(BM_JSONTooDeep)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- replies

TestPortal& hostilePortal() {
  static auto* portal = new TestPortal();
  return *portal;
}

void serveHostileReply(TestPortal& portal, int which) {
  switch (which) {
    case 0:
      portal.replyEndless("/r", true);
      break;
    case 1:
      portal.replyDeeplyNested("/r", 100000);
      break;
    default:
      portal.replyDripping("/r", R"({"status":1,"list":[]})", 2, 0.01);
      break;
  }
}

void BM_HostileReply(benchmark::State& state) {
  static const bool sandbox = (Sandbox::makeTemporaryRoot(), true);
  (void)sandbox;
  auto& portal = hostilePortal();
  serveHostileReply(portal, int(state.range(0)));
  double longest = 0;
  for (auto _ : state) {
    HTTPRequest request;
    request.URLString = portal.url("r");
    request.maximumResponseBytes = 2 * 1024 * 1024;
    auto operation = std::make_shared<HTTPRequestOperation>(request);
    auto serializer = JSONResponseSerializer::serializer();
    serializer->setAcceptableContentTypes(std::set<std::string>{"text/html"});
    operation->setResponseSerializer(serializer);
    bool done = false;
    operation->setCompletionBlockWithSuccess_failure(
        [&](const std::shared_ptr<HTTPRequestOperation>&, const nlohmann::json*) { done = true; },
        [&](const std::shared_ptr<HTTPRequestOperation>&, const std::shared_ptr<NSError>&) { done = true; });
    TurnWatch watch;
    operation->start();
    RunLoop::main().runUntil([&] { return done; }, 120);
    longest = std::max(longest, watch.longest());
  }
  state.counters["longest_turn_ms"] = longest * 1000;
}
BENCHMARK(BM_HostileReply)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------- pictures

void BM_LargePictureLoad(benchmark::State& state) {
  static const bool sandbox = (Sandbox::makeTemporaryRoot(), true);
  (void)sandbox;
  auto& portal = hostilePortal();
  std::vector<std::uint32_t> pixels(std::size_t(1800) * 1800, 0xff3366cc);
  const std::string png = ImageCodec::encodePNG(pixels.data(), 1800, 1800);
  portal.replyBinary("/large.png", png, "image/png");
  const auto decodeStart = Clock::now();
  benchmark::DoNotOptimize(UIImage::imageWithData(png));
  const double decode = secondsSince(decodeStart);
  const auto url = NSURL::URLWithString(portal.url("large.png"));
  double longest = 0;
  for (auto _ : state) {
    ImageLoader::resetForTesting();
    ImageLoader::clearDiskOnCompletion(nullptr);
    auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, 100, 100));
    bool done = false;
    TurnWatch watch;
    ImageLoader::setImageWithURL_placeholderImage_completed(
        view, url, nullptr,
        [&](const std::shared_ptr<UIImage>&, const std::shared_ptr<NSError>&, ImageCacheType,
            const std::shared_ptr<NSURL>&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, 120);
    longest = std::max(longest, watch.longest());
  }
  state.counters["longest_turn_ms"] = longest * 1000;
  state.counters["decode_ms"] = decode * 1000;
}
BENCHMARK(BM_LargePictureLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
