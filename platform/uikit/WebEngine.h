#pragma once

// The boundary between the web view and a real web engine that lives in a
// module of its own (liborbenta_webkit.so), loaded on first use. Everything
// here is header-only: the module links none of the platform's libraries and
// reaches the run loop only through WebEngineHost.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RunLoopEventSource;

// Bumped whenever a class below changes, so a stale module is refused.
inline constexpr int kWebEngineInterfaceVersion = 7;

// What a page reports about a load that failed.
struct WebPageError {
  enum class Kind {
    Cancelled,          // another load or stop ended it
    PolicyInterrupted,  // a navigation the page was refused
    Network,            // the host could not be reached, the connection broke...
    Other,
  };
  Kind kind = Kind::Other;
  std::string url;
  std::string message;
};

// A drawn picture of the page's visible area: premultiplied 0xAARRGGBB rows.
struct WebPagePixels {
  int width = 0;
  int height = 0;
  double scale = 1;
  std::vector<std::uint32_t> pixels;
  // How many loads of the page had finished when it was drawn.
  unsigned long finishedLoads = 0;
};

// What a page tells the web view. The engine calls these on the main run
// loop's turns (never from inside its own signal handlers).
class WebPageClient {
 public:
  virtual ~WebPageClient() = default;
  // A navigation (of the page or one of its frames) wants to start: the
  // engine holds it until this answers.
  virtual bool webPageShouldNavigate(const std::string& url, bool linkClicked) = 0;
  virtual void webPageDidStart(const std::string& url) = 0;
  // The address the page shows or is going to: a navigation's own address
  // as soon as the engine has it, then each redirect's.
  virtual void webPageURLDidChange(const std::string& url) = 0;
  virtual void webPageDidFinish(const std::string& url) = 0;
  virtual void webPageDidFail(const WebPageError& error) = 0;
  virtual void webPageTitleDidChange(const std::string& title) = 0;
  // The page's scrollable size in points, after a load finished.
  virtual void webPageContentSizeDidChange(double width, double height) = 0;
  // A new picture of the page: the engine draws by itself whenever the page
  // changes (a load, a script, a tap, a scroll, a new size).
  virtual void webPageDidDraw(WebPagePixels pixels) = 0;
  // The page's script called alert(): the page waits until `done` is called
  // (once, on the main thread; it does nothing once the page is gone).
  virtual void webPageRunAlert(const std::string& message, std::function<void()> done) { done(); }
};

// The answer of a script.
struct WebScriptResult {
  enum class Failure {
    None,
    Threw,  // the script threw (error says what)
    Late,   // the page did not answer within the time given; it still runs the script
    Busy,   // the page was busy and was not waited for; it runs the script when it can
  };
  bool ok = false;  // false: it failed (failure says how)
  Failure failure = Failure::None;
  std::string value;  // "" for undefined and null
  std::string error;
};

// One page of the engine, shown by one web view. Main thread only.
// Destroying it refuses every navigation it still holds.
class WebPage {
 public:
  virtual ~WebPage() = default;
  virtual void loadURL(const std::string& url) = 0;
  virtual void loadHTML(const std::string& html, const std::string& baseURL) = 0;
  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;
  virtual void goBack() = 0;
  // Runs a script in the page and waits for its answer, at most timeoutSeconds
  // (only the engine turns meanwhile, not the run loop). A busy page is not
  // waited for at all (Busy). Scripts run in the order given.
  virtual WebScriptResult evaluateScript(const std::string& script, double timeoutSeconds) = 0;
  // Whether a script would wait in vain: the page shows an alert, has not
  // answered a script it was waited for, or streams (see isStreaming).
  virtual bool isBusy() const = 0;
  // The view's size in points.
  virtual void setSize(double width, double height) = 0;
  // Whether a page wider than the view is zoomed out to the view's width.
  virtual void setScalesPageToFit(bool scales) = 0;
  virtual void scrollTo(double x, double y) = 0;
  // A finger taps the point (points in the view): a press and release, the
  // tapCount-th of a row of taps (2: the page hears a double click).
  virtual void click(double x, double y, int tapCount) = 0;
  // Whether a tap given to the page has not yet shown its effect (the page
  // has not drawn since it took the tap).
  virtual bool isTakingInput() const = 0;
  // Whether the page's scrollable size was asked and is still to come.
  virtual bool isMeasuring() const = 0;
  // Whether a navigation the client allowed may still start a load (the
  // page has not yet told whether it did).
  virtual bool isStartingLoad() const = 0;
  // Whether the page shows its document while the rest of it still arrives:
  // its load has committed, its main document has not all come, and it has
  // drawn since, announced a size far beyond any page a person reads, or still
  // comes a while after the commit (a very large or endless page, drawn or not).
  virtual bool isStreaming() const = 0;
  // How many loads in a row the page started by itself (a script or a
  // refresh, not the program nor a person's tap) since the last one that the
  // program or a person started.
  virtual int loadsStartedByThePage() const = 0;
};

// The engine: one per process, never destroyed.
class WebEngine {
 public:
  virtual ~WebEngine() = default;
  virtual std::unique_ptr<WebPage> makePage(WebPageClient& client, double width, double height) = 0;
};

// What the process gives the engine when it starts it.
struct WebEngineHost {
  int interfaceVersion = kWebEngineInterfaceVersion;
  // Pixels per point of the screen.
  int scale = 2;
  // The engine's own folders (cookies, local storage; cache; scratch files).
  std::string dataDirectory;
  std::string cacheDirectory;
  std::string temporaryDirectory;
  // Runs work on the main run loop; safe from any thread.
  std::function<void(std::function<void()>)> post;
  // Has the main run loop drive the engine's event loop.
  std::function<void(std::shared_ptr<RunLoopEventSource>)> installEventSource;
  // A line for the log.
  std::function<void(const std::string&)> log;
  // Whether an address carries a credential (a password in its query or its
  // user information): such pages keep nothing on disk.
  std::function<bool(const std::string&)> carriesCredential;
  // The engine can show no page any more (its display has gone); called once,
  // with the reason, on the main thread from inside the engine: it only
  // records the loss. The engine's pages do nothing more that shows.
  std::function<void(const std::string&)> lost;
};

// The module's entry point: starts the engine on the calling (main) thread;
// nullptr with *error set when it cannot.
extern "C" {
using OrbentaWebEngineStart = WebEngine* (*)(const WebEngineHost* host, std::string* error);
}
inline constexpr const char* kWebEngineStartSymbol = "orbenta_web_engine_start";
