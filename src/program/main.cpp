// The orbenta program: the application on the platform layer with the real
// clock, driven from the terminal.

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "account/IMPhotoPickerController.h"
#include "display/DesktopDisplay.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "foundation/TerminationSignals.h"
#include "framework/LaunchPictures.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/DatabaseQueue.h"
#include "media/PhotoAlbum.h"
#include "media/VideoStill.h"
#include "uikit/UIImagePickerController.h"
#include "media/GStreamerMediaBackend.h"
#include "net/HTTPEngine.h"
#include "portal/DRQDatabase.h"
#include "portal/FCUtil.h"
#include "portal/NSString+XB.h"
#include "portal/Settings.h"
#include "program/DemoPortalProcess.h"
#include "program/TapMeasure.h"
#include "program/TerminalConsole.h"
#include "shell/AppDelegate.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQMainViewController.h"
#include "uikit/PrivateDisplay.h"
#include "uikit/UIApplication.h"
#include "uikit/UIView.h"
#include "uikit/UIWebView.h"

#ifdef ORBENTA_UBSAN_SUPPRESSIONS
// Sanitized builds: the web engine's libraries call code of the program that the
// undefined-behaviour checks cannot follow (see the file).
extern "C" __attribute__((visibility("default"))) const char* __ubsan_default_options() {
  return "suppressions=" ORBENTA_UBSAN_SUPPRESSIONS;
}
#endif

namespace {

void printUsage() {
  std::cout << "orbenta: the Lanvey news and broadcasting application in a window and a terminal.\n\n"
               "Usage: orbenta [--sandbox PATH] [--server URL] [--mute] [--headless] [--measure-startup]\n"
               "               [--measure-taps]\n"
               "  --sandbox PATH     where the application keeps its data between runs\n"
               "                     (default: $ORBENTA_HOME, else ~/.orbenta)\n"
               "  --server URL       the portal's server root, an http or https address (default:\n"
               "                     the setting \"serverRoot\" of ORBENTA_SERVER_ROOT or settings.json\n"
               "                     in the sandbox; with none, the bundled demo portal is started\n"
               "                     on 127.0.0.1)\n"
               "  --mute             play radio and TV without sound (video still shows)\n"
               "  --headless         no window: the terminal only (also without a desktop display);\n"
               "                     with a window, the mouse is a finger (click, drag, wheel), typing\n"
               "                     goes to the field being edited, Tab and Shift+Tab move it to the\n"
               "                     next or previous field, Escape does what `back` does\n"
               "  --measure-startup  start, wait for the home tab and its banner and rows, print\n"
               "                     the times it took and the peak memory, and quit\n"
               "  --measure-taps     once the home tab shows its content, sign up a new account,\n"
               "                     tap 资讯 and send a comment on its first article, print the\n"
               "                     time from each tap to its content laid out (and how much of\n"
               "                     it the portal's replies took), and quit\n"
               "  --help             this text\n\n"
            << TerminalConsole::helpText();
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Whether the home page shows in the window.
bool homeShown() {
  auto app = AppDelegate::sharedDelegate();
  if (!app || !app->mainvc()) return false;
  auto page = std::dynamic_pointer_cast<VQMainViewController>(app->mainvc()->pageViewController()->visibleController());
  return page && page->isViewLoaded() && page->view()->window();
}

long long epochMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

long peakMemoryKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The home page's content: its banner and the first rows of its sections laid
// out from the portal's replies.
bool homeContentShown() {
  auto app = AppDelegate::sharedDelegate();
  if (!app || !app->mainvc()) return false;
  auto page = std::dynamic_pointer_cast<VQMainViewController>(app->mainvc()->pageViewController()->visibleController());
  if (!page || !page->isViewLoaded() || !page->view()->window() || page->banners().empty()) return false;
  auto table = page->tableView();
  return table && !table->needsLayout() && !table->visibleCells().empty();
}

// Prints the time from main() to the home tab, and to its content (and the
// wall-clock moments of each, so that a script can add the time from exec to
// main()), then stops.
void waitForHome(std::chrono::steady_clock::time_point start, long long mainEpochUs, double shownMs,
                 long long shownEpochUs) {
  if (shownMs < 0 && homeShown()) {
    shownMs = millisecondsSince(start);
    shownEpochUs = epochMicroseconds();
  }
  if (shownMs >= 0 && homeContentShown()) {
    const double ms = millisecondsSince(start);
    const double pauseMs = AppDelegate::kLaunchPause * 1000;
    std::printf(
        "home_shown_ms=%.1f launch_pause_ms=%.0f beyond_pause_ms=%.1f peak_rss_kb=%ld main_epoch_us=%lld "
        "home_shown_epoch_us=%lld content_shown_ms=%.1f content_beyond_pause_ms=%.1f "
        "content_shown_epoch_us=%lld content_portal_ms=%.1f\n",
        shownMs, pauseMs, shownMs - pauseMs, peakMemoryKilobytes(), mainEpochUs, shownEpochUs, ms, ms - pauseMs,
        epochMicroseconds(), TapMeasure::portalWaitMilliseconds(start, std::chrono::steady_clock::now()));
    std::fflush(stdout);
    RunLoop::main().stop();
    return;
  }
  RunLoop::main().dispatchAfter(0.001, [=] { waitForHome(start, mainEpochUs, shownMs, shownEpochUs); });
}

// The launch screen's pause, which the application sleeps through, prepares
// what the launch and the first screens would otherwise make after it, each
// tens of milliseconds the first time: the local database with its tables
// (created if missing, as the launch then finds them: a first start waits on
// the disk for each table made), the pictures of the first-run guide and of
// the home tab (found and read into the named-picture cache; each decodes when
// first drawn, so the guide's pages not seen never do) and the text face at the sizes
// the tabs use; on a thread beside them, the HTTP library is loaded. `first`
// runs before the rest (it must, however long it takes). Each later step
// starts only while the pause lasts; the rest of it is slept, so the pause
// lasts as long as before.
void pauseWithWarmUp(double seconds, const std::function<void()>& first) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  auto inPause = [end] { return std::chrono::steady_clock::now() < end; };
  // The HTTP library (some thirty libraries, and its TLS library's set-up)
  // loads beside the rest, for the home tab's first requests.
  // The digest the picture caches name their files with is looked up among the
  // TLS library's providers once, then too.
  std::thread http([] {
    HTTPEngine::globalInit();
    NSString_XB::md5Hash("");
  });
  first();
  if (auto database = DatabaseQueue::databaseQueueWithPath(DRQDatabase::databasePath())) {
    database->inDatabase([](Database& db) {
      // Where the first cannot be made (the file locked by another process
      // past the wait), the second is left to the launch.
      if (db.executeUpdate(DRQDatabase::kCreateCollectionTable)) db.executeUpdate(DRQDatabase::kCreateReadTable);
    });
  }
  const auto pictures = LaunchPictures::names(FCUtil::getScreenLevel());
  for (const auto& name : pictures) {
    if (!inPause()) break;
    UIImage::imageNamed(name);
  }
  const std::string sample = "首页资讯视频互动直播活动美食论坛违章爆料挂号更多 Lanvey 0123";
  for (double size : {17.0, 16.5, 15.0, 13.5, 12.0, 10.0}) {
    if (!inPause()) break;
    TextMeasure::sizeOfText(sample, UIFont::systemFontOfSize(size));
  }
  if (inPause()) TextMeasure::sizeOfText(sample, UIFont::boldSystemFontOfSize(17));
  http.join();
  std::this_thread::sleep_until(end);
}

// Waits for the demo portal started beside the program, then points the
// application at it: its server root, its stand-ins for the grid's two
// outside sites (unless set), and its sample photos and clip for the photo
// picker beside the sandbox's album. Without it the program cannot run.
void useDemoPortal(DemoPortalProcess& demo, bool announce) {
  std::string error;
  if (!demo.waitUntilServing(60, &error)) {
    std::cerr << "orbenta: the demo portal could not start: " << error << "\n";
    std::_Exit(1);
  }
  Settings::setServerRoot(demo.serverRoot());
  if (!Settings::value(Settings::kTrafficSiteURL)) Settings::setValue(Settings::kTrafficSiteURL, demo.trafficSiteURL());
  if (!Settings::value(Settings::kHospitalSiteURL))
    Settings::setValue(Settings::kHospitalSiteURL, demo.hospitalSiteURL());
  std::vector<std::string> pickable{PhotoAlbum::albumDirectory()};
  for (const auto& folder : demo.pickableFolders()) pickable.push_back(folder);
  UIImagePickerController::setLibraryFolders(std::move(pickable));
  if (announce) std::cout << "demo portal on " << demo.serverRoot() << "\n" << std::flush;
}

}  // namespace

int main(int argc, char* argv[]) {
  const auto start = std::chrono::steady_clock::now();
  // Decoded pictures and page snapshots are blocks of a megabyte or so. Each
  // gets a mapping of its own, so that one let go returns its memory at once
  // (by default the threshold rises after the first such block is freed, and
  // later ones stay in the heap), and the threads share two heaps rather than
  // keeping one each.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_ARENA_MAX, 2);
  const long long mainEpochUs = epochMicroseconds();
  std::string sandbox;
  std::optional<std::string> server;
  bool measure = false;
  bool measureTaps = false;
  bool mute = false;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    } else if (arg == "--sandbox" && i + 1 < argc) {
      sandbox = argv[++i];
    } else if (arg == "--server" && i + 1 < argc) {
      server = argv[++i];
    } else if (arg == "--mute") {
      mute = true;
    } else if (arg == "--headless") {
      headless = true;
    } else if (arg == "--measure-startup") {
      measure = true;
    } else if (arg == "--measure-taps") {
      measureTaps = true;
    } else {
      std::cerr << "orbenta: unknown argument " << arg << " (--help lists them)\n";
      return 2;
    }
  }

  if (measureTaps) {
    if (measure) {
      std::cerr << "orbenta: --measure-startup and --measure-taps are measured in separate runs\n";
      return 2;
    }
    measure = true;
  }
  // The measures tell the time requests waited on the portal apart.
  if (measure) TapMeasure::recordTransfers();

  Sandbox::setRoot(sandbox.empty() ? Sandbox::root() : sandbox);
  if (server) {
    Settings::setServerRoot(*server);
    // An address the program cannot use is refused, not replaced by the demo portal.
    if (!Settings::hasConfiguredServerRoot()) {
      std::cerr << "orbenta: --server \"" << *server << "\" is not an http or https address\n";
      return 2;
    }
  } else if (auto configured = Settings::value("serverRoot"); configured && !Settings::hasConfiguredServerRoot()) {
    // A setting made earlier is said once, and the demo portal serves.
    std::cerr << "orbenta: the setting serverRoot \"" << *configured
              << "\" is not an http or https address; the demo portal serves in its place\n";
  }
  // Being told to end (a kill's SIGTERM, Ctrl-C, a closed terminal) ends the
  // program as `quit` does, so that it leaves nothing of its own behind.
  TerminationSignals::install([](int) { RunLoop::main().stop(); });

  // The players play through GStreamer; its module loads when the first stream opens.
  MediaBackend::setShared(std::make_shared<GStreamerMediaBackend>(GStreamerMediaBackend::Options{mute}));
  // Video stills come from a helper program: FFmpeg's libraries never load into this process for one.
  VideoStill::setUsesHelper(true);

  // The demo portal, with no portal set, starts in a process of its own and
  // comes up while the program starts; the launch's pause waits for it.
  std::unique_ptr<DemoPortalProcess> demo;
  if (!Settings::hasConfiguredServerRoot()) {
    std::string error;
    // The demo keeps the accounts, comments and tips it accepts in the
    // sandbox, so they last from one run to the next as a portal's do.
    demo = DemoPortalProcess::start(&error, FileUtil::join(Sandbox::root(), "Library/DemoPortal"));
    if (!demo) {
      std::cerr << "orbenta: the demo portal could not start: " << error << "\n";
      return 1;
    }
  } else {
    UIImagePickerController::setLibraryFolders({PhotoAlbum::albumDirectory()});
  }

  AppDelegate::setLaunchPauseHandler([demo = demo.get(), measure](double seconds) {
    pauseWithWarmUp(seconds, [demo, measure] {
      if (demo) useDemoPortal(*demo, !measure);
    });
  });

  // Web pages are real: the web engine is loaded when the first one shows.
  UIWebView::setUsesWebEngine(true);

  // With a desktop (checked before the web engine may start a display of its own), the screen
  // shows in a window as well; the terminal's commands work beside it.
  const bool windowed = !headless && !measure && DesktopDisplay::desktopAvailable();
  std::unique_ptr<DesktopDisplay> display;
  std::unique_ptr<TerminalConsole> console;
  if (measureTaps) {
    TapMeasure::start([] { return homeShown() && homeContentShown(); });
  } else if (measure) {
    RunLoop::main().post([start, mainEpochUs] { waitForHome(start, mainEpochUs, -1, 0); });
  } else {
    std::cout << "sandbox " << Sandbox::root() << " (help lists the commands)\n";
    console = std::make_unique<TerminalConsole>(std::cin, std::cout);
    // The window opens and commands start once the launch (posted by UIApplicationMain) has run.
    TerminalConsole* terminal = console.get();
    auto start = [terminal, windowed, &display] {
      if (windowed) {
        std::string error;
        DesktopDisplay::Options options;
        // Escape closes what is in front as the terminal's "back" does.
        options.onEscape = [terminal] { terminal->back(); };
        display = DesktopDisplay::open(options, &error);
        if (!display) std::cout << "no window: " << error << "\n" << std::flush;
        // With a window, the end of the terminal's input leaves it open; closing it quits.
        terminal->setQuitsAtEndOfInput(!display);
      }
      terminal->start();
    };
    RunLoop::main().post([start] { RunLoop::main().post(start); });
  }
  const int status = UIApplicationMain(argc, argv, [] { return std::make_shared<AppDelegate>(); });
  // The console's reader thread may still wait on the terminal: the console is
  // left alive until the process ends rather than destroyed under it.
  (void)console.release();
  // The window goes with the process too (its module's libraries keep their own exit handlers).
  (void)display.release();
  // The demo portal keeps nothing on disk: it ends when the program's end
  // closes its input, without waiting for the connections the program kept open.
  (void)demo.release();
  // The private display of the web engine, and its cookie file in the
  // sandbox, end here: the exit below runs no exit handler. Pictures picked
  // for an upload are not wanted after the run either.
  PrivateDisplay::end();
  IMPhotoPickerController::removeLeftoverPickedFiles();
  if (measure && !measureTaps) std::printf("exit_peak_rss_kb=%ld\n", peakMemoryKilobytes());
  std::fflush(stdout);
  // The reader thread may still wait on the terminal: leave without unwinding it.
  std::_Exit(status);
}
