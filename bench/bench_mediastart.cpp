// Media start benchmark on the bundled demo portal (loopback), release build,
// real clock, sound muted, the engine warm (one stream of each kind played
// first):
//   tv     a TV channel (live HLS, the video tab) from the movie player's
//          play() to its first picture in the movie view;
//   clip   a video clip (MP4, a video tapped), the same;
//   radio  a radio station (endless MP3) from the audio player's play() to
//          "likely to keep up" (the station plays);
// each against its floor, a bare playbin on the same stream timed from its
// making to its first picture or first sound buffer (bench_playbin, a process
// of its own, warm too), ours and the floor in turn. Then the memory (PSS) of
// this process and of the engine's processes it started, before any stream,
// while the clip plays, and once it closed (the helper then waiting for the
// next stream counted). Last, the first stream of an engine that has no
// helper yet (a TV channel's first picture), before any web page and after
// one (the web engine started and an article shown): a page must not make
// the next helper build GStreamer's plugin registry anew.
//
// Prints one line a figure, "NAME ours=MS floor=MS ratio=R goal<=1.5"
// (medians of the rounds; for first_stream_after_page "ours" is after the
// page and "floor" before it, goal<=1.2) and "memory NAME=MiB ...":
// bench/media.sh runs several builds of it in turn and prints the medians of
// their runs.
//
//   bench_mediastart [ROUNDS]    (default 9)
// The floor program is ORBENTA_BENCH_FLOOR, else bench_playbin next to this one.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoPortal.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "media/AVPlayer.h"
#include "media/AVPlayerItem.h"
#include "media/GStreamerMediaBackend.h"
#include "media/MPMoviePlayerController.h"
#include "support/ChildProcesses.h"
#include "uikit/CALayer.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIView.h"
#include "uikit/UIWebView.h"
#include "uikit/WebEngineLoader.h"

extern char** environ;

namespace {

constexpr double kGoal = 1.5;
constexpr double kAfterPageGoal = 1.2;
// Time left between two streams, as between two taps of a person.
constexpr double kPauseSeconds = 1.0;

double benchMsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double benchMedian(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double benchPssMiB(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
  }
  return 0;
}

// The processes this one started (but the floor's).
std::vector<int> benchChildren(int except) {
  std::vector<int> children = runningChildProcesses();
  std::erase(children, except);
  return children;
}

// The floor program, driven over two pipes.
class BenchFloor {
 public:
  explicit BenchFloor(const std::string& program) {
    // Kept from every other process this one starts (the web engine's), so
    // that the floor sees its input end when this one closes it.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~BenchFloor() {
    if (to_) fclose(to_);
    if (from_) fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  int pid() const { return pid_; }

  // Milliseconds, or a negative number when the stream failed.
  double play(const char* kind, const std::string& url) {
    if (pid_ <= 0 || !to_ || !from_) return -1;
    std::fprintf(to_, "%s %s\n", kind, url.c_str());
    std::fflush(to_);
    char line[512];
    if (!std::fgets(line, sizeof line, from_)) return -1;
    if (std::string(line).rfind("failed", 0) == 0) {
      std::fprintf(stderr, "floor: %s", line);
      return -1;
    }
    return std::atof(line);
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

// Our movie player from play() to the first picture in its view; the player
// is handed back playing.
double benchOursFirstPicture(const std::string& url, std::shared_ptr<MPMoviePlayerController>* kept = nullptr) {
  auto player = std::make_shared<MPMoviePlayerController>();
  player->view()->setFrame(CGRectMake(0, 0, 320, 180));
  player->setContentURL(NSURL::URLWithString(url));
  const auto start = std::chrono::steady_clock::now();
  player->play();
  const bool shown = RunLoop::main().runUntil([&] { return player->view()->layer()->contents() != nullptr; }, 20);
  const double ms = benchMsSince(start);
  if (kept) {
    *kept = player;
  } else {
    player->stop();
  }
  return shown ? ms : -1;
}

// Our audio player from play() to the item likely to keep up (the station plays).
double benchOursPlaying(const std::string& url) {
  auto item = AVPlayerItem::playerItemWithURL(NSURL::URLWithString(url));
  const auto start = std::chrono::steady_clock::now();
  auto player = AVPlayer::playerWithPlayerItem(item);
  player->play();
  const bool playing = RunLoop::main().runUntil(
      [&] { return item->isPlaybackLikelyToKeepUp() || item->status() == AVPlayerItemStatusFailed; }, 20);
  const double ms = benchMsSince(start);
  const bool ok = playing && item->status() != AVPlayerItemStatusFailed;
  player->pause();
  player->replaceCurrentItemWithPlayerItem(nullptr);
  return ok ? ms : -1;
}

void benchPause(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  RunLoop::main().runUntil([&] { return std::chrono::steady_clock::now() >= until; }, seconds + 1);
}

// The first picture of a TV channel in an engine that has no helper yet.
double benchFirstStream(const std::string& url) {
  auto fresh = std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true});
  auto before = MediaBackend::shared();
  MediaBackend::setShared(fresh);
  const double ms = benchOursFirstPicture(url);
  MediaBackend::setShared(before);
  return ms;
}

// Starts the web engine and shows an article of the portal in a web view, as
// the article page does; false when there is no web engine here.
bool benchShowArticle(const std::string& root) {
  UIWebView::setUsesWebEngine(true);
  std::string error;
  if (!WebEngineLoader::engine(&error)) {
    std::fprintf(stderr, "no web engine: %s\n", error.c_str());
    return false;
  }
  static std::shared_ptr<UIWebView> view;
  view = std::make_shared<UIWebView>(CGRect{0, 0, 320, 454});
  view->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(root + "wap/showplay.php?aid=12")));
  if (!RunLoop::main().runUntil([&] { return view->isLoading(); }, 20)) return false;
  return RunLoop::main().runUntil([&] { return view->showsFinishedPage(); }, 20);
}

std::string benchFloorProgram(const char* self) {
  if (const char* floor = std::getenv("ORBENTA_BENCH_FLOOR"); floor && *floor) return floor;
  return (std::filesystem::absolute(self).parent_path() / "bench_playbin").string();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  signal(SIGPIPE, SIG_IGN);
  Sandbox::makeTemporaryRoot();
  RunLoop::main().useRealClock();
  DemoPortal portal;
  if (!portal.start(0)) {
    std::fprintf(stderr, "the demo portal did not start\n");
    return 1;
  }
  const std::string root = portal.serverRoot();
  struct Figure {
    const char* name;
    const char* floorKind;
    std::string url;
    std::function<double(const std::string&)> ours;
    std::vector<double> oursMs, floorMs;
  };
  std::vector<Figure> figures = {
      {"tv_first_picture",
       "frame",
       root + "demo/live/city.m3u8",
       [](const std::string& url) { return benchOursFirstPicture(url); },
       {},
       {}},
      {"clip_first_picture",
       "frame",
       root + "demo/video/riverside.mp4",
       [](const std::string& url) { return benchOursFirstPicture(url); },
       {},
       {}},
      {"radio_playing", "audio", root + "demo/radio/music.mp3", benchOursPlaying, {}, {}},
  };

  const double programBefore = benchPssMiB(getpid());
  auto backend = std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{true});
  MediaBackend::setShared(backend);
  std::string error;
  if (!backend->load(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  BenchFloor floor(benchFloorProgram(argv[0]));
  if (floor.pid() <= 0) {
    std::fprintf(stderr, "the floor program did not start\n");
    return 1;
  }

  // Warm: each stream once on each side, not counted.
  for (auto& figure : figures) {
    figure.ours(figure.url);
    benchPause(kPauseSeconds);
    floor.play(figure.floorKind, figure.url);
    benchPause(kPauseSeconds);
  }
  for (int round = 0; round < rounds; ++round) {
    for (auto& figure : figures) {
      // Which side goes first changes every round.
      for (int side = 0; side < 2; ++side) {
        const bool ours = (side == 0) == (round % 2 == 0);
        const double ms = ours ? figure.ours(figure.url) : floor.play(figure.floorKind, figure.url);
        if (ms < 0) {
          std::fprintf(stderr, "%s: %s side failed\n", figure.name, ours ? "our" : "the floor's");
        } else {
          (ours ? figure.oursMs : figure.floorMs).push_back(ms);
        }
        benchPause(kPauseSeconds);
      }
    }
  }
  for (const auto& figure : figures) {
    const double ours = benchMedian(figure.oursMs), bare = benchMedian(figure.floorMs);
    std::printf("%s ours=%.1f floor=%.1f ratio=%.2f goal<=%.1f\n", figure.name, ours, bare, bare > 0 ? ours / bare : 0,
                kGoal);
  }

  // Memory: this process and the engine's processes, while the clip plays and after.
  auto engineMiB = [&] {
    double total = 0;
    for (int pid : benchChildren(floor.pid())) total += benchPssMiB(pid);
    return total;
  };
  std::shared_ptr<MPMoviePlayerController> player;
  benchOursFirstPicture(figures[1].url, &player);
  benchPause(1.0);
  const double programPlaying = benchPssMiB(getpid()), enginePlaying = engineMiB();
  player->stop();
  player.reset();
  benchPause(1.0);
  const double programAfter = benchPssMiB(getpid()), engineAfter = engineMiB();
  std::printf(
      "memory program_before=%.1f program_playing=%.1f engine_playing=%.1f total_playing=%.1f "
      "program_after=%.1f engine_after=%.1f total_after=%.1f\n",
      programBefore, programPlaying, enginePlaying, programPlaying + enginePlaying, programAfter, engineAfter,
      programAfter + engineAfter);
  std::fflush(stdout);

  // The first stream of a fresh engine before any page and after one.
  const double firstBefore = benchFirstStream(figures[0].url);
  benchPause(kPauseSeconds);
  if (benchShowArticle(root)) {
    benchPause(kPauseSeconds);
    const double firstAfter = benchFirstStream(figures[0].url);
    std::printf("first_stream_after_page ours=%.1f floor=%.1f ratio=%.2f goal<=%.1f\n", firstAfter, firstBefore,
                firstBefore > 0 ? firstAfter / firstBefore : 0, kAfterPageGoal);
  }
  std::fflush(stdout);
  portal.stop();
  std::filesystem::remove_all(Sandbox::root());
  return 0;
}
