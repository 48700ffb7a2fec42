// HTTP benchmarks:
//  - sequential GETs of a small JSON reply from the loopback portal through
//    FCHTTPClient (parsed, delivered on the main run loop) against the same
//    requests through a bare libcurl easy handle. The two run in interleaved
//    rounds (client, bare, bare, client, ...) so that the load of a busy
//    machine falls alike on both; each round measures the wall time and the
//    CPU time of every thread of the process: the client's (main thread,
//    HTTP worker) and the portal's (its listener and worker threads). Printed:
//    medians per request and the medians of the per-round ratios (goal: the
//    client within 1.3x of bare libcurl in CPU time per request).
//    Options: --rounds=N (default 9), --requests=N per round (default 300).
//    Measured (Release, quiet machine, 9 rounds of 300), CPU of all threads
//    of both sides, client / bare libcurl:
//      pinned to one core (taskset -c 5): 1.14x to 1.15x (client side alone
//        1.24x to 1.28x; wall 1.13x to 1.15x); 1.61x before the worker ran
//        its own poll over libcurl's socket interface.
//      unpinned: 1.10x, 1.29x and 1.72x in three runs: each hand-over
//        between the main thread and the worker then also wakes another
//        core, which this virtual machine makes dear and the bare loop,
//        on one thread, never pays.
//  - Main-queue throughput: work posted from another thread and run by the
//    main run loop (a Google benchmark).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "net/HTTPEngine.h"
#include "portal/FCHTTPClient.h"
#include "support/TestPortal.h"

namespace {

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

// ---------------------------------------------------------------- CPU time of every thread

// The CPU clock of any thread of this process, by its kernel thread id (the
// encoding pthread_getcpuclockid uses: per-thread, scheduler clock).
clockid_t threadCPUClock(pid_t tid) { return clockid_t((~unsigned(tid) << 3) | 6); }

std::vector<pid_t> threadIds() {
  std::vector<pid_t> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ids.push_back(pid_t(std::atoi(entry->d_name)));
    }
    closedir(dir);
  }
  return ids;
}

std::string threadName(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// CPU seconds of each thread now.
std::map<pid_t, double> threadCPUTimes() {
  std::map<pid_t, double> times;
  for (pid_t tid : threadIds()) {
    timespec ts{};
    if (clock_gettime(threadCPUClock(tid), &ts) == 0) times[tid] = double(ts.tv_sec) + ts.tv_nsec * 1e-9;
  }
  return times;
}

// The portal's threads: those that appeared while it started.
std::set<pid_t> gPortalThreads;

// ---------------------------------------------------------------- the two sides

void clientGETs(int count) {
  static auto client = FCHTTPClient::init();
  static auto url = NSURL::URLWithString(listURL());
  auto& loop = RunLoop::main();
  for (int i = 0; i < count; ++i) {
    bool done = false;
    bool failed = false;
    client->getWithURL_completion(url, [&](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
      failed = error || !reply;
      done = true;
    });
    if (!loop.runUntil([&] { return done; }, 30.0) || failed) {
      std::fprintf(stderr, "a client request failed\n");
      std::exit(1);
    }
  }
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* context) {
  static_cast<std::string*>(context)->append(data, size * count);
  return size * count;
}

void bareGETs(int count) {
  static CURL* easy = [] {
    CURL* made = curl_easy_init();
    static const std::string url = listURL();
    curl_easy_setopt(made, CURLOPT_URL, url.c_str());
    curl_easy_setopt(made, CURLOPT_WRITEFUNCTION, appendBody);
    return made;
  }();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  for (int i = 0; i < count; ++i) {
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK || body.empty()) {
      std::fprintf(stderr, "a bare libcurl request failed\n");
      std::exit(1);
    }
  }
}

// One round of one side: wall and CPU microseconds per request.
struct Round {
  double wall = 0, clientCPU = 0, portalCPU = 0;
  std::map<std::string, double> byThread;  // "name (tid)" -> CPU µs per request
  double totalCPU() const { return clientCPU + portalCPU; }
};

Round measure(void (*run)(int), int requests) {
  const auto before = threadCPUTimes();
  const auto start = std::chrono::steady_clock::now();
  run(requests);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto after = threadCPUTimes();
  Round round;
  round.wall = wall * 1e6 / requests;
  for (const auto& [tid, seconds] : after) {
    const auto old = before.find(tid);
    const double used = (seconds - (old == before.end() ? 0.0 : old->second)) * 1e6 / requests;
    const bool portalThread = gPortalThreads.count(tid) != 0;
    (portalThread ? round.portalCPU : round.clientCPU) += used;
    if (used > 0.05) {
      const std::string label = std::string(portalThread ? "portal " : tid == getpid() ? "main " : "client ") +
                                threadName(tid) + " (" + std::to_string(tid) + ")";
      round.byThread[label] += used;
    }
  }
  return round;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[(values.size() - 1) / 2];
}

void compareClientWithBareCurl(int rounds, int requests) {
  // Warm both sides: connections open, first-use set-up done.
  clientGETs(20);
  bareGETs(20);
  std::vector<Round> client, bare;
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      client.push_back(measure(clientGETs, requests));
      bare.push_back(measure(bareGETs, requests));
    } else {
      bare.push_back(measure(bareGETs, requests));
      client.push_back(measure(clientGETs, requests));
    }
  }
  auto column = [](const std::vector<Round>& rs, double (*field)(const Round&)) {
    std::vector<double> v;
    for (const auto& r : rs) v.push_back(field(r));
    return median(v);
  };
  auto ratio = [&](double (*field)(const Round&)) {
    std::vector<double> v;
    for (int r = 0; r < rounds; ++r) v.push_back(field(client[r]) / std::max(1e-9, field(bare[r])));
    return median(v);
  };
  const auto wall = [](const Round& r) { return r.wall; };
  const auto total = [](const Round& r) { return r.totalCPU(); };
  const auto own = [](const Round& r) { return r.clientCPU; };
  const auto served = [](const Round& r) { return r.portalCPU; };

  std::printf("\nSequential GETs: %d interleaved rounds of %d requests each; medians per request\n", rounds, requests);
  std::printf("  %-34s %12s %12s\n", "", "FCHTTPClient", "bare libcurl");
  std::printf("  %-34s %10.1f us %10.1f us\n", "wall time", column(client, wall), column(bare, wall));
  std::printf("  %-34s %10.1f us %10.1f us\n", "CPU, all threads of both sides", column(client, total), column(bare, total));
  std::printf("  %-34s %10.1f us %10.1f us\n", "CPU, client side (main, worker)", column(client, own), column(bare, own));
  std::printf("  %-34s %10.1f us %10.1f us\n", "CPU, portal side", column(client, served), column(bare, served));
  for (const auto* side : {&client, &bare}) {
    std::printf("  CPU per thread, %s (mean of the rounds):\n", side == &client ? "FCHTTPClient" : "bare libcurl");
    std::map<std::string, double> sums;
    for (const auto& r : *side) {
      for (const auto& [label, us] : r.byThread) sums[label] += us / rounds;
    }
    for (const auto& [label, us] : sums) std::printf("    %-40s %8.1f us\n", label.c_str(), us);
  }
  std::printf("Ratios FCHTTPClient / bare libcurl (median of the per-round ratios):\n");
  std::printf("  CPU, all threads of both sides  %.2fx (goal <= 1.3x)\n", ratio(total));
  std::printf("  CPU, client side only           %.2fx\n", ratio(own));
  std::printf("  wall time                       %.2fx\n", ratio(wall));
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

BENCHMARK(BM_MainQueuePostFromAnotherThread)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes "--name=N" out of the arguments; answers N or the fallback.
int takeOption(int& argc, char** argv, const char* name, int fallback) {
  const std::string prefix = std::string("--") + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      const int value = std::max(1, std::atoi(argv[i] + prefix.size()));
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return value;
    }
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = takeOption(argc, argv, "rounds", 9);
  const int requests = takeOption(argc, argv, "requests", 300);
  HTTPEngine::globalInit();
  RunLoop::main().useRealClock();
  Sandbox::makeTemporaryRoot();
  const auto threadsBefore = threadIds();
  portal();
  // The portal's worker threads start just after it reports itself running.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (pid_t tid : threadIds()) {
    if (std::find(threadsBefore.begin(), threadsBefore.end(), tid) == threadsBefore.end()) gPortalThreads.insert(tid);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  compareClientWithBareCurl(rounds, requests);
  benchmark::Shutdown();
  return 0;
}
