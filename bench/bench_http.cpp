// HTTP benchmarks:
//  - 1,000 sequential GETs of a small JSON reply from the loopback portal
//    through FCHTTPClient (parsed, delivered on the main run loop) against the
//    same 1,000 requests through a bare libcurl easy handle; the ratio of the
//    two is printed at the end (goal: at most 1.3).
//  - Main-queue throughput: work posted from another thread and run by the
//    main run loop.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "net/HTTPEngine.h"
#include "portal/FCHTTPClient.h"
#include "support/TestPortal.h"

namespace {

constexpr int kRequests = 1000;
constexpr const char* kReply =
    R"({"status":1,"list":[{"id":"101","title":"Lanvey news","hits":"12"},{"id":"102","title":"Weather","hits":"7"}]})";

TestPortal& portal() {
  static TestPortal* server = [] {
    auto* made = new TestPortal();
    made->replyJSON("/do/myapi/xwlist.php", kReply);
    return made;
  }();
  return *server;
}

std::string listURL() { return portal().url("do/myapi/xwlist.php") + "?id=0&lmid=3"; }

void BM_FCHTTPClientSequentialGETs(benchmark::State& state) {
  auto client = FCHTTPClient::init();
  auto url = NSURL::URLWithString(listURL());
  auto& loop = RunLoop::main();
  std::size_t failures = 0;
  for (auto _ : state) {
    bool done = false;
    client->getWithURL_completion(url, [&](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
      failures += error || !reply;
      done = true;
    });
    loop.runUntil([&] { return done; }, 30.0);
  }
  if (failures) state.SkipWithError("requests failed");
  state.SetItemsProcessed(state.iterations());
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* context) {
  static_cast<std::string*>(context)->append(data, size * count);
  return size * count;
}

void BM_BareCurlSequentialGETs(benchmark::State& state) {
  HTTPEngine::globalInit();
  CURL* easy = curl_easy_init();
  const std::string url = listURL();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  std::size_t failures = 0;
  for (auto _ : state) {
    body.clear();
    failures += curl_easy_perform(easy) != CURLE_OK;
    benchmark::DoNotOptimize(body.data());
  }
  curl_easy_cleanup(easy);
  if (failures) state.SkipWithError("requests failed");
  state.SetItemsProcessed(state.iterations());
}

void BM_MainQueuePostFromAnotherThread(benchmark::State& state) {
  auto& loop = RunLoop::main();
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::atomic<int> ran{0};
    int seen = 0;
    std::thread producer([&] {
      for (int i = 0; i < batch; ++i) loop.post([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
    });
    loop.runUntil([&] { return (seen = ran.load()) == batch; }, 30.0);
    producer.join();
    benchmark::DoNotOptimize(seen);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

BENCHMARK(BM_FCHTTPClientSequentialGETs)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareCurlSequentialGETs)->Iterations(kRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MainQueuePostFromAnotherThread)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the wall time of each run so that the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration) seconds[run.benchmark_name()] = run.real_accumulated_time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  HTTPEngine::globalInit();
  RunLoop::main().useRealClock();
  Sandbox::makeTemporaryRoot();
  portal();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string client = "BM_FCHTTPClientSequentialGETs/iterations:1000/real_time";
  const std::string bare = "BM_BareCurlSequentialGETs/iterations:1000/real_time";
  if (reporter.seconds.count(client) && reporter.seconds.count(bare) && reporter.seconds[bare] > 0) {
    std::printf("\n%d sequential GETs: FCHTTPClient %.1f ms, bare libcurl %.1f ms, ratio %.2fx (goal <= 1.3x)\n",
                kRequests, reporter.seconds[client] * 1000, reporter.seconds[bare] * 1000,
                reporter.seconds[client] / reporter.seconds[bare]);
  }
  benchmark::Shutdown();
  return 0;
}
