// HTTP benchmarks:
//  - sequential GETs of a small JSON reply from the loopback portal through
//    FCHTTPClient (parsed, delivered on the main run loop) against the same
//    requests through a bare libcurl easy handle: the same request line and
//    header fields (taken from what the portal received from the client), the
//    same reply, one kept-alive connection each. The two run in interleaved
//    rounds (client, bare, bare, client, ...) so that the load of a busy
//    machine falls alike on both; each round measures the wall time and the
//    CPU time of every thread of the process: the client's (main thread,
//    HTTP worker) and the portal's (its listener and worker threads). Printed:
//    medians per request and the medians of the per-round ratios, first with
//    the threads free to run on every core the program was given (how the
//    program runs; goal: CPU of both sides within 1.5x of bare libcurl), then
//    with every thread pinned to one of those cores (goal: within 1.2x).
//    Started on one core only, it measures the pinned case alone.
//    Options: --rounds=N (default 9), --requests=N per round (default 300),
//    --unpinned-only (skip the pinned case), --cpu=N (the core to pin to;
//    default: the last one allowed). bench/http.sh interleaves whole runs of
//    several builds.
//  - Main-queue throughput: work posted from another thread and run by the
//    main run loop (a Google benchmark).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <dirent.h>
#include <sched.h>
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
#include <optional>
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

// What the client sent, as the portal received it: the bare side sends the same.
struct ClientRequest {
  std::string target;
  std::vector<std::string> headerLines;
};
ClientRequest gClientRequest;

void learnClientRequest() {
  const auto received = portal().lastRequest("/do/myapi/xwlist.php");
  if (!received) {
    std::fprintf(stderr, "the portal saw no client request\n");
    std::exit(1);
  }
  gClientRequest.target = received->target;
  for (const auto& [name, value] : received->headers) {
    // libcurl writes Host itself; the rest are the server's own notes.
    if (name == "Host" || name.rfind("REMOTE_", 0) == 0 || name.rfind("LOCAL_", 0) == 0) continue;
    gClientRequest.headerLines.push_back(name + ": " + value);
  }
}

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

// Times each thread of the process has blocked (voluntary context switches:
// each is a sleep and then a wake-up) and has been preempted.
struct Switches {
  long voluntary = 0, involuntary = 0;
};
std::map<pid_t, Switches> threadSwitches() {
  std::map<pid_t, Switches> switches;
  for (pid_t tid : threadIds()) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    Switches counts;
    while (std::getline(in, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) counts.voluntary = std::atol(line.c_str() + 24);
      if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) counts.involuntary = std::atol(line.c_str() + 27);
    }
    switches[tid] = counts;
  }
  return switches;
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
    static const std::string url = portal().rootURL() + gClientRequest.target.substr(1);
    curl_easy_setopt(made, CURLOPT_URL, url.c_str());
    curl_easy_setopt(made, CURLOPT_WRITEFUNCTION, appendBody);
    static curl_slist* headers = [] {
      curl_slist* list = nullptr;
      for (const auto& line : gClientRequest.headerLines) list = curl_slist_append(list, line.c_str());
      return list;
    }();
    curl_easy_setopt(made, CURLOPT_HTTPHEADER, headers);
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
  // Sleeps (each ended by a wake-up) per request, client and portal side.
  double clientSleeps = 0, portalSleeps = 0;
  std::map<std::string, double> byThread;  // "name (tid)" -> CPU µs per request
  double totalCPU() const { return clientCPU + portalCPU; }
};

Round measure(void (*run)(int), int requests) {
  const auto switchesBefore = threadSwitches();
  const auto before = threadCPUTimes();
  const auto start = std::chrono::steady_clock::now();
  run(requests);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto after = threadCPUTimes();
  const auto switchesAfter = threadSwitches();
  Round round;
  for (const auto& [tid, counts] : switchesAfter) {
    const auto old = switchesBefore.find(tid);
    const long sleeps = counts.voluntary - (old == switchesBefore.end() ? 0 : old->second.voluntary);
    (gPortalThreads.count(tid) ? round.portalSleeps : round.clientSleeps) += double(sleeps) / requests;
  }
  round.wall = wall * 1e6 / requests;
  for (const auto& [tid, seconds] : after) {
    const auto old = before.find(tid);
    const double used = (seconds - (old == before.end() ? 0.0 : old->second)) * 1e6 / requests;
    const bool portalThread = gPortalThreads.count(tid) != 0;
    (portalThread ? round.portalCPU : round.clientCPU) += used;
    if (used > 0.05) {
      const std::string label = std::string(portalThread      ? "portal "
                                            : tid == getpid() ? "main "
                                                              : "client ") +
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

// The median per-round ratios, client / bare libcurl.
struct Ratios {
  double totalCPU = 0, clientCPU = 0, wall = 0;
};

Ratios compareClientWithBareCurl(int rounds, int requests, const char* how, double goal) {
  // Warm both sides: connections open, first-use set-up done.
  clientGETs(20);
  if (gClientRequest.target.empty()) learnClientRequest();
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

  std::printf("\nSequential GETs, %s: %d interleaved rounds of %d requests each; medians per request\n", how, rounds,
              requests);
  std::printf("  %-34s %12s %12s\n", "", "FCHTTPClient", "bare libcurl");
  std::printf("  %-34s %10.1f us %10.1f us\n", "wall time", column(client, wall), column(bare, wall));
  std::printf("  %-34s %10.1f us %10.1f us\n", "CPU, all threads of both sides", column(client, total),
              column(bare, total));
  std::printf("  %-34s %10.1f us %10.1f us\n", "CPU, client side (main, worker)", column(client, own),
              column(bare, own));
  std::printf("  %-34s %10.1f us %10.1f us\n", "CPU, portal side", column(client, served), column(bare, served));
  const auto clientSleeps = [](const Round& r) { return r.clientSleeps; };
  const auto portalSleeps = [](const Round& r) { return r.portalSleeps; };
  std::printf("  %-34s %13.2f %12.2f\n", "sleeps (wake-ups), client side", column(client, clientSleeps),
              column(bare, clientSleeps));
  std::printf("  %-34s %13.2f %12.2f\n", "sleeps (wake-ups), portal side", column(client, portalSleeps),
              column(bare, portalSleeps));
  for (const auto* side : {&client, &bare}) {
    std::printf("  CPU per thread, %s (mean of the rounds):\n", side == &client ? "FCHTTPClient" : "bare libcurl");
    std::map<std::string, double> sums;
    for (const auto& r : *side) {
      for (const auto& [label, us] : r.byThread) sums[label] += us / rounds;
    }
    for (const auto& [label, us] : sums) std::printf("    %-40s %8.1f us\n", label.c_str(), us);
  }
  Ratios ratios{ratio(total), ratio(own), ratio(wall)};
  std::printf("Ratios FCHTTPClient / bare libcurl, %s (median of the per-round ratios):\n", how);
  std::printf("  CPU, all threads of both sides  %.2fx (goal <= %.1fx)\n", ratios.totalCPU, goal);
  std::printf("  CPU, client side only           %.2fx\n", ratios.clientCPU);
  std::printf("  wall time                       %.2fx\n", ratios.wall);
  return ratios;
}

// Moves every thread of the process (and so those they start) onto one core.
void pinEveryThreadTo(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  for (pid_t tid : threadIds()) sched_setaffinity(tid, sizeof one, &one);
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
int takeOption(int& argc, char** argv, const char* name, int fallback, int least = 1) {
  const std::string prefix = std::string("--") + name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      const int value = std::max(least, std::atoi(argv[i] + prefix.size()));
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return value;
    }
  }
  return fallback;
}

// Takes "--name" out of the arguments; answers whether it was there.
bool takeFlag(int& argc, char** argv, const char* name) {
  const std::string flag = std::string("--") + name;
  for (int i = 1; i < argc; ++i) {
    if (flag == argv[i]) {
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = takeOption(argc, argv, "rounds", 9);
  const int requests = takeOption(argc, argv, "requests", 300);
  const bool unpinnedOnly = takeFlag(argc, argv, "unpinned-only");
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  int lastAllowed = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) lastAllowed = cpu;
  }
  const int pinTo = takeOption(argc, argv, "cpu", lastAllowed, 0);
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
  constexpr double kUnpinnedGoal = 1.5;
  constexpr double kPinnedGoal = 1.2;
  std::optional<Ratios> unpinned, pinned;
  if (CPU_COUNT(&allowed) > 1) {
    unpinned = compareClientWithBareCurl(rounds, requests, "unpinned", kUnpinnedGoal);
  }
  if (!unpinnedOnly) {
    pinEveryThreadTo(pinTo);
    pinned =
        compareClientWithBareCurl(rounds, requests, ("pinned to core " + std::to_string(pinTo)).c_str(), kPinnedGoal);
  }
  std::printf("\nCPU of all threads of both sides, FCHTTPClient / bare libcurl:\n");
  if (unpinned) std::printf("  unpinned           %.2fx (goal <= %.1fx)\n", unpinned->totalCPU, kUnpinnedGoal);
  if (pinned) std::printf("  pinned to one core %.2fx (goal <= %.1fx)\n", pinned->totalCPU, kPinnedGoal);
  benchmark::Shutdown();
  return 0;
}
