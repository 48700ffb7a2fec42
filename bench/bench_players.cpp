// Player benchmarks on the GStreamer engine, real clock, loopback test portal:
//  - the time from play to playing of an AAC stream and of a live HLS
//    playlist (2-second segments of MPEG-4 video and AAC), the engine loaded;
//  - the memory one playing video player adds (PSS, MiB, with the media
//    helper process that plays it): a 480 × 270 clip
//    at 25 frames a second, its frames shown in a movie view; measured once
//    the engine's libraries were loaded by an earlier stream, and from a
//    process that never played (libraries included).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "media/GStreamerMediaBackend.h"
#include "media/MPMoviePlayerController.h"
#include "support/ChildProcesses.h"
#include "support/TestMediaWriter.h"
#include "support/TestPortal.h"
#include "uikit/CALayer.h"
#include "uikit/UIView.h"

namespace {

double benchPlayersProcessPssMiB(const std::string& process) {
  std::ifstream file("/proc/" + process + "/smaps_rollup");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
  }
  return 0;
}

// This process and its children (the media helpers playing its streams).
double benchPlayersPssMiB() {
  double total = benchPlayersProcessPssMiB("self");
  for (int child : runningChildProcesses()) total += benchPlayersProcessPssMiB(std::to_string(child));
  return total;
}

struct BenchPlayersSetup {
  TestPortal portal;
  std::shared_ptr<GStreamerMediaBackend> backend;
  double pssBeforeEngine = 0;

  BenchPlayersSetup() {
    Sandbox::makeTemporaryRoot();
    RunLoop::main().useRealClock();
    const std::string scratch = Sandbox::temporaryDirectory() + "/bench-media";
    TestMediaWriter::Spec tone;
    tone.seconds = 30;
    portal.replyMedia("/tone.aac", TestMediaWriter::bytes(scratch + ".aac", tone), "audio/aac");
    TestMediaWriter::Spec clip;
    clip.container = "mp4";
    clip.video = true;
    clip.width = 480;
    clip.height = 270;
    clip.fps = 25;
    clip.seconds = 20;
    clip.videoBitRate = 800000;
    portal.replyMedia("/clip.mp4", TestMediaWriter::bytes(scratch + ".mp4", clip), "video/mp4");
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
      TestMediaWriter::Spec segment = clip;
      segment.container = "mpegts";
      segment.seconds = 2;
      segment.startSeconds = 2.0 * i;
      names.push_back("s" + std::to_string(i) + ".ts");
      portal.replyMedia("/live/" + names.back(), TestMediaWriter::bytes(scratch + ".ts", segment), "video/mp2t");
    }
    portal.replyLivePlaylist("/live/channel.m3u8", names, 2.0);
    pssBeforeEngine = benchPlayersPssMiB();
    backend = std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true});
    MediaBackend::setShared(backend);
  }
};

BenchPlayersSetup& benchPlayersSetup() {
  static auto* setup = new BenchPlayersSetup();
  return *setup;
}

// One movie player playing the clip until `seconds` of real time passed with pictures shown.
std::shared_ptr<MPMoviePlayerController> benchPlayersPlayVideo(const std::string& url, double seconds) {
  auto player = std::make_shared<MPMoviePlayerController>();
  player->view()->setFrame(CGRectMake(0, 0, 320, 180));
  player->setContentURL(NSURL::URLWithString(url));
  player->play();
  RunLoop::main().runUntil([&] { return player->view()->layer()->contents() != nullptr; }, 10);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  RunLoop::main().runUntil([&] { return std::chrono::steady_clock::now() >= until; }, seconds + 1);
  return player;
}

void BM_VideoPlayerMemory(benchmark::State& state) {
  auto& setup = benchPlayersSetup();
  const std::string url = setup.portal.url("/clip.mp4");
  for (auto _ : state) {
    const double first = benchPlayersPssMiB();
    auto player = benchPlayersPlayVideo(url, 2.0);
    const double withFirst = benchPlayersPssMiB();
    player->stop();
    player.reset();
    RunLoop::main().runUntil([] { return false; }, 0.5);
    const double before = benchPlayersPssMiB();
    auto second = benchPlayersPlayVideo(url, 2.0);
    const double during = benchPlayersPssMiB();
    state.counters["added_MiB"] = during - before;
    state.counters["first_player_with_libraries_MiB"] = withFirst - first;
    second->stop();
  }
}
// Registered first: it runs in a process that has not loaded the engine yet.
BENCHMARK(BM_VideoPlayerMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayToPlaying(benchmark::State& state, const char* path) {
  auto& setup = benchPlayersSetup();
  std::string error;
  if (!setup.backend->load(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string url = setup.portal.url(path);
  for (auto _ : state) {
    bool playing = false, failed = false;
    const auto start = std::chrono::steady_clock::now();
    auto stream = setup.backend->open(url, [&](const MediaEvent& event) {
      playing = playing || event.kind == MediaEventKind::Playthrough;
      failed = failed || event.kind == MediaEventKind::Failed;
    });
    stream->playAtRate(1);
    RunLoop::main().runUntil([&] { return playing || failed; }, 10);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!playing) state.SkipWithError("the stream did not play");
    stream->close();
  }
}
BENCHMARK_CAPTURE(BM_PlayToPlaying, aac, "/tone.aac")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_PlayToPlaying, hls_live, "/live/channel.m3u8")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
