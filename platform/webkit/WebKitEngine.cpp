// The web engine module (liborbenta_webkit.so): WebKitGTK behind the web
// view. Loaded with dlopen on the first page, so a process that shows no web
// page never loads GTK or WebKit. Everything runs on the main thread: the
// main run loop drives GLib's default context, and signal handlers only post
// to the run loop.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/LifeToken.h"
#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "uikit/WebEngine.h"

// Xlib's names last: its macros (None, Status...) would rename the program's.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kScriptLate = "the script did not answer in time";
constexpr const char* kScriptBusy = "the page is busy: the script runs when the page gets to it";
// The releases of the pointer a page has taken (see kTapCountScript), and how
// often a page is asked before its taps count as taken.
constexpr const char* kTapsTakenExpression = "window.__orbentaTapsTaken";
constexpr int kInputPolls = 50;
// The shortest time between two redraws of a page that keeps changing.
constexpr guint kRedrawIntervalMs = 50;
// Where the pages' windows stand: far outside every screen (in the toolkit's
// points; the display's own coordinates stop at 32767).
constexpr int kPageWindowPosition = -10000;
// A main document announced larger than this streams from its commit: the
// web process takes its bytes as fast as they come and, behind them, draws
// and answers scripts only when it catches up (on a busy machine, not for
// minutes). No page a person reads comes near it.
constexpr gint64 kStreamingDocumentBytes = 64 * 1024 * 1024;

// GLib's default context as an event source of the main run loop.
class GLibEventSource : public RunLoopEventSource {
 public:
  GLibEventSource() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~GLibEventSource() override {
    if (wakeFd_ >= 0) close(wakeFd_);
  }

  void dispatchReady() override {
    GMainContext* context = g_main_context_default();
    for (int i = 0; i < 64 && g_main_context_iteration(context, FALSE); ++i) {
    }
  }
  void waitUntil(SteadyClock::time_point deadline) override { iterate(deadline, true); }
  void waitWithDescriptors(SteadyClock::time_point deadline, pollfd* fds, std::size_t count) override {
    iterate(deadline, true, fds, count);
  }
  void wake() override {
    const std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
      // Already signalled (the counter is full): the wait returns anyway.
    }
  }

  // One iteration of the context that blocks until one of its sources is
  // ready, the deadline passes or (withWake) wake() is called.
  // The extra descriptors (the main run loop's own) end the wait too; their
  // revents are set.
  void iterate(SteadyClock::time_point deadline, bool withWake, pollfd* extra = nullptr, std::size_t extraCount = 0) {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) {
      std::this_thread::sleep_until(std::min(deadline, SteadyClock::now() + std::chrono::milliseconds(5)));
      if (extraCount > 0 && poll(extra, extraCount, 0) < 0) {
        for (std::size_t i = 0; i < extraCount; ++i) extra[i].revents = 0;
      }
      return;
    }
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint timeout = -1;
    if (fds_.size() < 16) fds_.resize(16);
    gint count = 0;
    while ((count = g_main_context_query(context, priority, &timeout, fds_.data(),
                                         static_cast<gint>(fds_.size()) - 1)) > static_cast<gint>(fds_.size()) - 1) {
      fds_.resize(static_cast<std::size_t>(count) + 1);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    const gint leftMs = static_cast<gint>(std::clamp<long long>(left, 0, INT_MAX));
    if (timeout < 0 || timeout > leftMs) timeout = leftMs;
    gint total = count;
    if (withWake) {
      fds_[static_cast<std::size_t>(count)] = GPollFD{wakeFd_, G_IO_IN, 0};
      total = count + 1;
    }
    fds_.resize(static_cast<std::size_t>(total));
    for (std::size_t i = 0; i < extraCount; ++i) {
      fds_.push_back(GPollFD{extra[i].fd, static_cast<gushort>(extra[i].events), 0});
    }
    if (g_poll(fds_.data(), static_cast<guint>(fds_.size()), timeout) < 0) {
      for (GPollFD& fd : fds_) fd.revents = 0;
    }
    for (std::size_t i = 0; i < extraCount; ++i) {
      extra[i].revents = static_cast<short>(fds_[static_cast<std::size_t>(total) + i].revents);
    }
    if (withWake && fds_[static_cast<std::size_t>(count)].revents) {
      std::uint64_t value = 0;
      if (read(wakeFd_, &value, sizeof value) < 0) {
        // Nothing to clear.
      }
    }
    if (g_main_context_check(context, priority, fds_.data(), count)) g_main_context_dispatch(context);
    g_main_context_release(context);
  }

 private:
  int wakeFd_;
  std::vector<GPollFD> fds_;
};

class WebKitEngine;
struct ScriptWait;

class WebKitPage : public WebPage {
 public:
  WebKitPage(WebKitEngine& engine, WebPageClient& client, double width, double height);
  ~WebKitPage() override;

  void loadURL(const std::string& url) override;
  void loadHTML(const std::string& html, const std::string& baseURL) override;
  void stopLoading() override { webkit_web_view_stop_loading(view_); }
  void reload() override {
    if (!mayLoad()) return;
    startedByProgramOrPerson_ = true;
    webkit_web_view_reload(view_);
  }
  bool canGoBack() const override { return webkit_web_view_can_go_back(view_); }
  bool canGoForward() const override { return webkit_web_view_can_go_forward(view_); }
  void goBack() override {
    if (!mayLoad()) return;
    startedByProgramOrPerson_ = true;
    webkit_web_view_go_back(view_);
  }
  void goForward() override {
    if (!mayLoad()) return;
    startedByProgramOrPerson_ = true;
    webkit_web_view_go_forward(view_);
  }
  std::string title() const override {
    const char* title = webkit_web_view_get_title(view_);
    return title ? title : "";
  }
  WebScriptResult evaluateScript(const std::string& script, double timeoutSeconds) override;
  void evaluateScriptLater(const std::string& script, std::function<void(WebScriptResult)> answer) override;
  void setSize(double width, double height) override;
  void setScalesPageToFit(bool scales) override { scalesToFit_ = scales; }
  void scrollTo(double x, double y) override;
  void click(double x, double y, int tapCount) override;
  bool isTakingInput() const override { return drawnInput_ < input_; }
  bool isStreaming() const override {
    return loading_ && committed_ && mainDocumentArriving_ && (drawnSinceCommit_ || largeDocument_);
  }
  int loadsStartedByThePage() const override { return loadsByThePage_; }
  bool isBusy() const override { return !dialogs_.empty() || lateScripts_ > 0 || isStreaming(); }
  bool isStartingLoad() const override { return startsAwaited_ > 0; }
  void draw() override;

  // A script's answer that came (the page may be gone by then).
  void scriptAnswered(bool waitedFor);

 private:
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
  static void onTitle(GObject* object, GParamSpec* spec, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
  static gboolean onFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer self);
  static gboolean onColorChooser(WebKitWebView* view, WebKitColorChooserRequest* request, gpointer self);
  static gboolean onAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer self);
  static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void onResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request,
                                    gpointer self);
  static void onURI(GObject* object, GParamSpec* spec, gpointer self);
  static gboolean onViewDrawn(GtkWidget* widget, cairo_t* cr, gpointer self);

  // Posts work that runs only while this page lives.
  void post(std::function<void()> work);
  void answerDecision(std::uint64_t id, const std::string& url, bool linkClicked, bool newWindow);
  void finished(const std::string& url);
  // Asks the page its scrollable size; the answer reaches the client. Unless
  // `again`, not while an earlier question is unanswered.
  void askContentSize(bool again = false);
  // Sends a script; `answer` runs (within the engine's turn) with its result.
  std::shared_ptr<ScriptWait> sendScript(const std::string& script, std::function<void(const WebScriptResult&)> answer);
  // Draws at once, in place of a draw still waiting for its turn.
  void drawNow();
  // Takes a picture of the page; while one is on its way the next waits for it.
  void snapshot();
  void snapshotDelivered();
  // The page drew itself anew: it is drawn into the view again, at most
  // every kRedrawInterval.
  void pageChanged();
  // The main document being loaded: its end is heard.
  void followMainDocument(WebKitWebResource* resource);
  void forgetMainDocument();
  void sendPointerEvent(GdkEventType type, double x, double y, guint32 time, guint button = 1);
  // Makes sure the page has taken the taps given (see click).
  void confirmInput();
  // Ends the web process when this page leaves it busy.
  void endProcessIfBusy();
  // The web process has gone: nothing it was asked will answer.
  void forgetProcess();
  // Whether a load may start: not once the display has gone (the load then
  // fails with the reason).
  bool mayLoad();
  void closeDialog(std::uint64_t id);
  // Makes the page's web view: related to the engine's first view, or to
  // its private one (a context that keeps nothing on disk).
  void makeView(bool privateData);
  // Sizes the view's window to width_ x height_.
  void applySize();
  void dropView();

  WebKitEngine& engine_;
  WebPageClient& client_;
  LifeToken alive_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::map<std::uint64_t, WebKitPolicyDecision*> held_;
  std::uint64_t nextDecision_ = 1;
  // Script alerts shown by the web view, held until answered.
  std::map<std::uint64_t, WebKitScriptDialog*> dialogs_;
  std::uint64_t nextDialog_ = 1;
  std::string approvedNewWindowURL_;
  bool loadFailed_ = false;
  bool loading_ = false;
  unsigned long finishedLoads_ = 0;
  bool scalesToFit_ = false;
  bool privateData_ = false;
  double width_ = 0;
  double height_ = 0;
  // Drawing: a draw waiting for its turn, a picture on its way, another
  // wanted once it has come, a redraw for a change of the page waiting.
  bool drawPending_ = false;
  bool snapshotting_ = false;
  bool snapshotWanted_ = false;
  guint redrawTimer_ = 0;
  // Taps given to the page, how many of them it has taken, and how many it
  // had taken when it was last drawn; taps given to its document; the page
  // being asked how many it has taken, and how often it was.
  unsigned long input_ = 0;
  unsigned long confirmedInput_ = 0;
  unsigned long drawnInput_ = 0;
  unsigned long tapsSinceCommit_ = 0;
  bool confirmingInput_ = false;
  int inputPolls_ = 0;
  // The last tap's time (the event clock, milliseconds) and place.
  guint32 lastClickTime_ = 0;
  double lastClickX_ = 0;
  double lastClickY_ = 0;
  // Scripts the page was waited for in vain and has not answered yet.
  int lateScripts_ = 0;
  // The page's size was asked and has not been answered yet.
  bool sizeAsked_ = false;
  // The size last told to the client (negative: none since the load started).
  double toldWidth_ = -1, toldHeight_ = -1;
  // The load under way: committed, drawn since, its main document still coming.
  bool committed_ = false;
  bool drawnSinceCommit_ = false;
  bool mainDocumentArriving_ = false;
  // The load's main document announced more than kStreamingDocumentBytes.
  bool largeDocument_ = false;
  WebKitWebResource* mainDocument_ = nullptr;
  // Navigations allowed whose start the page has not told yet.
  int startsAwaited_ = 0;
  // The address of the last navigation allowed (the load it starts has it).
  std::string navigatingTo_;
  // This page is ending the web process itself.
  bool endingProcess_ = false;
  // Who starts the next load: the program or a person, else the page itself.
  bool startedByProgramOrPerson_ = false;
  int loadsByThePage_ = 0;
  // The web process died under the page this many times since the program
  // or a person last started a load; the next load is the page shown again
  // in a fresh process.
  int processDeaths_ = 0;
  bool reloadingAfterDeath_ = false;
};

class WebKitEngine : public WebEngine {
 public:
  WebKitEngine(WebEngineHost host, WebKitWebView* firstView, std::shared_ptr<GLibEventSource> source)
      : host(std::move(host)), firstView(firstView), source(std::move(source)) {}

  std::unique_ptr<WebPage> makePage(WebPageClient& client, double width, double height) override {
    return std::make_unique<WebKitPage>(*this, client, width, height);
  }

  // The first view of the private context, made for the first private page
  // (and again after releasePrivateView let it go); each caller releases it.
  WebKitWebView* acquirePrivateView() {
    if (!privateFirstView) {
      WebKitWebContext* context = webkit_web_context_new_ephemeral();
      webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
      privateFirstView = WEBKIT_WEB_VIEW(
          g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", webkit_web_view_get_settings(firstView), "web-context",
                       context, "user-content-manager", webkit_web_view_get_user_content_manager(firstView), nullptr));
      g_object_ref_sink(privateFirstView);
      g_object_unref(context);
    }
    ++privatePages;
    return privateFirstView;
  }
  // With the last private page gone, the private context goes too, and with
  // it its web process (a private page is rare: a second web process kept
  // for the next one would hold some 150 MB for nothing).
  void releasePrivateView() {
    if (privatePages == 0 || --privatePages > 0 || !privateFirstView) return;
    g_object_unref(privateFirstView);
    privateFirstView = nullptr;
  }

  // Whether the display still answers (asked of it: a broken connection is
  // found so); once it has gone, no page starts a web process again (one
  // started without a display ends at once, and the engine aborts the
  // process when it does).
  bool displayAlive() {
    if (!displayLost.empty()) return false;
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) XSync(gdk_x11_display_get_xdisplay(display), False);
    return displayLost.empty();
  }

  const WebEngineHost host;
  // Why the display has gone ("" while it answers).
  std::string displayLost;
  // A view that shows no page (a blank one, loaded to start the web process
  // early): every page is made related to it, so all share its settings,
  // scripts and web process.
  WebKitWebView* const firstView;
  WebKitWebView* privateFirstView = nullptr;
  int privatePages = 0;  // the pages made in the private context that still live
  const std::shared_ptr<GLibEventSource> source;
};

// ---------------------------------------------------------------- page

WebKitPage::WebKitPage(WebKitEngine& engine, WebPageClient& client, double width, double height)
    : engine_(engine), client_(client), width_(std::max(width, 1.0)), height_(std::max(height, 1.0)) {
  makeView(false);
}

void WebKitPage::makeView(bool privateData) {
  privateData_ = privateData;
  view_ = WEBKIT_WEB_VIEW(
      webkit_web_view_new_with_related_view(privateData ? engine_.acquirePrivateView() : engine_.firstView));
  g_object_ref_sink(view_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(onTitle), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  // Nothing the page asks for opens a window or dialog of the engine's own
  // (some run a loop of their own inside ours): alerts show as the web view's
  // alert views, the rest is refused here.
  g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view_, "print",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer) -> gboolean { return TRUE; }), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(onPermissionRequest), this);
  g_signal_connect(view_, "run-file-chooser", G_CALLBACK(onFileChooser), this);
  g_signal_connect(view_, "run-color-chooser", G_CALLBACK(onColorChooser), this);
  g_signal_connect(view_, "authenticate", G_CALLBACK(onAuthenticate), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) -> gboolean { return TRUE; }),
                   this);
  g_signal_connect(view_, "show-notification",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNotification*, gpointer) -> gboolean { return TRUE; }), this);
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, gpointer) -> gboolean { return TRUE; }),
                   this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
  g_signal_connect(view_, "resource-load-started", G_CALLBACK(onResourceLoadStarted), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(onURI), this);
  g_signal_connect_after(view_, "draw", G_CALLBACK(onViewDrawn), this);
  // A window of the display that nobody sees, far off every screen: the
  // engine counts a page in an offscreen window as not shown and holds its
  // media (a <video> would never load).
  window_ = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(window_), kPageWindowPosition, kPageWindowPosition);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), FALSE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Not drawn yet: a view made for a page has nothing to show until it loads.
  applySize();
  gtk_widget_show_all(window_);
}

WebKitPage::~WebKitPage() {
  alive_.end();
  dropView();
}

void WebKitPage::dropView() {
  endProcessIfBusy();
  forgetMainDocument();
  if (redrawTimer_) g_source_remove(redrawTimer_);
  redrawTimer_ = 0;
  g_signal_handlers_disconnect_by_data(view_, this);
  for (auto& [id, decision] : held_) {
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
  }
  held_.clear();
  while (!dialogs_.empty()) closeDialog(dialogs_.begin()->first);
  gtk_widget_destroy(window_);
  g_object_unref(view_);
  window_ = nullptr;
  view_ = nullptr;
  if (privateData_) engine_.releasePrivateView();
  privateData_ = false;
}

void WebKitPage::endProcessIfBusy() {
  // The pages share one web process, which takes their work in turn: what a
  // busy page left (the rest of an endless document, a script that does not
  // end) would hold every other page, for minutes or for ever. That process
  // ends; the engine starts another for the next load, and the pages that
  // showed something in it load again (onProcessTerminated).
  if (!isStreaming() && lateScripts_ == 0) return;
  engine_.host.log("web engine: a busy page was left; the pages' process ends with it");
  endingProcess_ = true;
  webkit_web_view_terminate_web_process(view_);
  endingProcess_ = false;
  loading_ = false;
  lateScripts_ = 0;
  forgetMainDocument();
}

void WebKitPage::post(std::function<void()> work) {
  engine_.host.post([alive = alive_.weak(), work = std::move(work)] {
    if (alive) work();
  });
}

void WebKitPage::loadURL(const std::string& url) {
  if (!mayLoad()) return;
  if (!privateData_ && engine_.host.carriesCredential && engine_.host.carriesCredential(url)) {
    // A page whose address carries a password moves to the private context
    // before it loads: neither the address nor the page reaches the disk.
    dropView();
    makeView(true);
  }
  endProcessIfBusy();
  startedByProgramOrPerson_ = true;
  navigatingTo_.clear();
  webkit_web_view_load_uri(view_, url.c_str());
}

void WebKitPage::loadHTML(const std::string& html, const std::string& baseURL) {
  if (!mayLoad()) return;
  endProcessIfBusy();
  startedByProgramOrPerson_ = true;
  navigatingTo_.clear();
  webkit_web_view_load_html(view_, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void WebKitPage::setSize(double width, double height) {
  width_ = std::max(width, 1.0);
  height_ = std::max(height, 1.0);
  applySize();
  draw();
}

void WebKitPage::applySize() {
  const int w = static_cast<int>(std::lround(width_));
  const int h = static_cast<int>(std::lround(height_));
  gtk_widget_set_size_request(window_, w, h);
  gtk_window_resize(GTK_WINDOW(window_), w, h);
}

void WebKitPage::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string url = uri ? uri : "";
  if (event == WEBKIT_LOAD_STARTED) {
    self->loadFailed_ = false;
    self->loading_ = true;
    self->committed_ = false;
    self->toldWidth_ = self->toldHeight_ = -1;
    self->drawnSinceCommit_ = false;
    self->largeDocument_ = false;
    const bool pageShownAgain = std::exchange(self->reloadingAfterDeath_, false);
    if (self->startedByProgramOrPerson_) self->processDeaths_ = 0;
    self->loadsByThePage_ = self->startedByProgramOrPerson_ || pageShownAgain ? 0 : self->loadsByThePage_ + 1;
    self->startedByProgramOrPerson_ = false;
    self->forgetMainDocument();
    // The view's address is still the page before for a link the page
    // follows: the address the navigation was allowed for, else the main
    // document's (heard right after the start) is the load's own.
    const std::string allowed = std::exchange(self->navigatingTo_, std::string());
    self->post([self, allowed] {
      const char* address = self->mainDocument_ ? webkit_web_resource_get_uri(self->mainDocument_) : nullptr;
      if (!address && !allowed.empty()) address = allowed.c_str();
      if (!address) address = webkit_web_view_get_uri(self->view_);
      self->client_.webPageDidStart(address ? address : "");
    });
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    self->committed_ = true;
    self->drawnSinceCommit_ = false;
    WebKitWebResource* document = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = document ? webkit_web_resource_get_response(document) : nullptr;
    self->largeDocument_ =
        response && static_cast<gint64>(webkit_uri_response_get_content_length(response)) > kStreamingDocumentBytes;
    self->tapsSinceCommit_ = 0;
  } else if (event == WEBKIT_LOAD_FINISHED) {
    self->loading_ = false;
    self->forgetMainDocument();
    // A failed load also ends with "finished": it was reported as a failure.
    if (self->loadFailed_) return;
    ++self->finishedLoads_;
    self->post([self, url] { self->finished(url); });
  }
}

void WebKitPage::finished(const std::string& url) {
  // Nothing here waits for the page: a page busy after its load holds
  // nothing of the program. Its answers come in the order asked, the
  // picture last, so the size is known once the finished page is drawn.
  if (scalesToFit_) {
    sendScript("document.documentElement.scrollWidth", [this](const WebScriptResult& width) {
      const double pageWidth = NumberText::leading(width.value);
      webkit_web_view_set_zoom_level(view_, pageWidth > width_ ? width_ / pageWidth : 1.0);
      // Drawn and measured again at the new zoom.
      askContentSize(true);
      drawNow();
    });
  }
  const auto alive = alive_.weak();
  client_.webPageDidFinish(url);
  if (!alive || scalesToFit_) return;  // the delegate let the page go; or measured once zoomed
  askContentSize(true);
  drawNow();
}

void WebKitPage::askContentSize(bool again) {
  if (sizeAsked_ && !again) return;
  sizeAsked_ = true;
  sendScript(
      "(function(){var e=document.documentElement,b=document.body||e;"
      "return Math.max(e.scrollWidth,b.scrollWidth)+' '+Math.max(e.scrollHeight,b.scrollHeight);})()",
      [this, again](const WebScriptResult& size) {
        sizeAsked_ = false;
        // "WIDTH HEIGHT"
        std::size_t widthUsed = 0, heightUsed = 0;
        const double width = NumberText::leading(size.value, &widthUsed);
        const double height =
            widthUsed ? NumberText::leading(std::string_view(size.value).substr(widthUsed), &heightUsed) : 0;
        if (!widthUsed || !heightUsed) return;
        const double zoom = webkit_web_view_get_zoom_level(view_);
        // Asked at every redraw: told again only when it changed, or when asked anew.
        if (!again && width * zoom == toldWidth_ && height * zoom == toldHeight_) return;
        toldWidth_ = width * zoom;
        toldHeight_ = height * zoom;
        post([this, width, height, zoom] { client_.webPageContentSizeDidChange(width * zoom, height * zoom); });
      });
}

gboolean WebKitPage::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  self->loadFailed_ = true;
  self->loading_ = false;
  self->forgetMainDocument();
  WebPageError failure;
  failure.url = uri ? uri : "";
  failure.message = error && error->message ? error->message : "the page could not be loaded";
  if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    failure.kind = WebPageError::Kind::Cancelled;
  } else if (error && error->domain == WEBKIT_POLICY_ERROR) {
    failure.kind = WebPageError::Kind::PolicyInterrupted;
  } else if (error && error->domain != WEBKIT_PLUGIN_ERROR && error->domain != WEBKIT_DOWNLOAD_ERROR) {
    failure.kind = WebPageError::Kind::Network;
  }
  self->post([self, failure] { self->client_.webPageDidFail(failure); });
  return TRUE;  // the engine's own error page never shows
}

void WebKitPage::onTitle(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  const std::string title = self->title();
  self->post([self, title] { self->client_.webPageTitleDidChange(title); });
}

gboolean WebKitPage::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the engine cannot show is not downloaded either.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (!newWindow && !self->approvedNewWindowURL_.empty() && url == self->approvedNewWindowURL_) {
    // A link meant for a new window, already allowed, now loading here.
    self->approvedNewWindowURL_.clear();
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  const bool linkClicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (linkClicked || webkit_navigation_action_is_user_gesture(action)) self->startedByProgramOrPerson_ = true;
  const std::uint64_t id = self->nextDecision_++;
  self->held_[id] = WEBKIT_POLICY_DECISION(g_object_ref(decision));
  self->post([self, id, url, linkClicked, newWindow] { self->answerDecision(id, url, linkClicked, newWindow); });
  return TRUE;
}

void WebKitPage::answerDecision(std::uint64_t id, const std::string& url, bool linkClicked, bool newWindow) {
  auto it = held_.find(id);
  if (it == held_.end()) return;
  WebKitPolicyDecision* decision = it->second;
  held_.erase(it);
  const auto alive = alive_.weak();
  const bool allow = client_.webPageShouldNavigate(url, linkClicked);
  if (!alive) {
    // The delegate let the page go while it answered.
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    return;
  }
  if (newWindow) {
    // The page has no other windows: an allowed link meant for one loads here.
    webkit_policy_decision_ignore(decision);
    if (allow) {
      approvedNewWindowURL_ = url;
      webkit_web_view_load_uri(view_, url.c_str());
    }
  } else if (allow && !privateData_ && engine_.host.carriesCredential && engine_.host.carriesCredential(url)) {
    // Loaded again in the private context (see loadURL).
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    approvedNewWindowURL_ = url;  // already allowed: not asked again
    loadURL(url);
    return;
  } else if (allow) {
    navigatingTo_ = url;
    webkit_policy_decision_use(decision);
    // The page starts the load as it takes the answer (and tells it before
    // answering a script sent after): until then the load is on its way.
    ++startsAwaited_;
    sendScript("0", [this](const WebScriptResult&) { --startsAwaited_; });
  } else {
    webkit_policy_decision_ignore(decision);
  }
  g_object_unref(decision);
}

gboolean WebKitPage::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: {
      // The page waits, as for any alert, until the alert view is answered.
      const std::uint64_t id = self->nextDialog_++;
      self->dialogs_[id] = webkit_script_dialog_ref(dialog);
      const char* text = webkit_script_dialog_get_message(dialog);
      const std::string message = text ? text : "";
      self->post([self, id, message] {
        self->client_.webPageRunAlert(message, [self, alive = self->alive_.weak(), id] {
          if (alive) self->closeDialog(id);
        });
      });
      break;
    }
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      // Refused: the page hears "cancel".
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // The page cannot hold a person on it.
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:
      // A prompt is refused: the page hears null.
      break;
  }
  return TRUE;
}

void WebKitPage::closeDialog(std::uint64_t id) {
  auto it = dialogs_.find(id);
  if (it == dialogs_.end()) return;
  WebKitScriptDialog* dialog = it->second;
  dialogs_.erase(it);
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
}

gboolean WebKitPage::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean WebKitPage::onFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

gboolean WebKitPage::onColorChooser(WebKitWebView*, WebKitColorChooserRequest* request, gpointer) {
  webkit_color_chooser_request_cancel(request);
  return TRUE;
}

gboolean WebKitPage::onAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
  webkit_authentication_request_cancel(request);
  return TRUE;
}

GtkWidget* WebKitPage::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // No other window: a link meant for one was already answered as a navigation.
  return nullptr;
}

void WebKitPage::onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  if (self->endingProcess_) return;
  self->forgetProcess();
  const char* uri = webkit_web_view_get_uri(view);
  const bool showsAPage = uri && *uri;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    // Ended for another page that was left busy (endProcessIfBusy): this one
    // shows its page again in the next process.
    if (showsAPage && self->mayLoad()) webkit_web_view_reload(view);
    return;
  }
  const bool wasLoading = std::exchange(self->loading_, false);
  ++self->processDeaths_;
  self->engine_.host.log(std::string("web engine: the page's process ended (") +
                         (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "over its memory limit") + ")");
  // (A process that lost its display is not started again.)
  if (self->processDeaths_ == 1 && showsAPage && self->engine_.displayAlive()) {
    // As a browser does: the page is loaded again, once, in a fresh process
    // (its picture, title and scripts went with the old one).
    self->reloadingAfterDeath_ = true;
    webkit_web_view_reload(view);
    return;
  }
  // Again without a load asked for between: the page kills its process and
  // fails, as a load that cannot finish, until it is loaded anew.
  if (!wasLoading && !showsAPage) return;
  WebPageError failure;
  failure.kind = WebPageError::Kind::Other;
  failure.url = showsAPage ? uri : "";
  if (self->engine_.displayLost.empty()) {
    failure.message = "the page's process ended";
    self->engine_.host.log("web engine: the page's process ended again: the page fails");
  } else {
    failure.message = self->engine_.displayLost;
  }
  self->post([self, failure] { self->client_.webPageDidFail(failure); });
}

bool WebKitPage::mayLoad() {
  if (engine_.displayAlive()) return true;
  WebPageError failure;
  failure.kind = WebPageError::Kind::Other;
  failure.message = engine_.displayLost;
  post([this, failure] { client_.webPageDidFail(failure); });
  return false;
}

void WebKitPage::forgetProcess() {
  // Scripts, pictures and taps on their way get their (failed) answers from
  // the engine; what the page waited for in the old process is let go.
  lateScripts_ = 0;
  committed_ = false;
  toldWidth_ = toldHeight_ = -1;
  forgetMainDocument();
  while (!dialogs_.empty()) closeDialog(dialogs_.begin()->first);
  // Taps the old process took are not waited for: the page drawn next shows them.
  confirmedInput_ = drawnInput_ = input_;
}

// A script on its way: its answer, and whether someone still waits for it.
struct ScriptWait {
  LifeToken::Weak alive;
  WebKitPage* page = nullptr;
  bool done = false;
  bool waitedInVain = false;
  std::function<void(const WebScriptResult&)> answer;
  WebScriptResult result;
};

std::shared_ptr<ScriptWait> WebKitPage::sendScript(const std::string& script,
                                                   std::function<void(const WebScriptResult&)> answer) {
  auto wait = std::make_shared<ScriptWait>();
  wait->alive = alive_.weak();
  wait->page = this;
  wait->answer = std::move(answer);
  webkit_web_view_evaluate_javascript(
      view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* object, GAsyncResult* asyncResult, gpointer data) {
        std::unique_ptr<std::shared_ptr<ScriptWait>> holder(static_cast<std::shared_ptr<ScriptWait>*>(data));
        auto& wait = **holder;
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), asyncResult, &error);
        if (!value) {
          wait.result.ok = false;
          wait.result.failure = WebScriptResult::Failure::Threw;
          wait.result.error = error && error->message ? error->message : "the script failed";
          if (error) g_error_free(error);
        } else {
          wait.result.ok = true;
          if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            char* text = jsc_value_to_string(value);
            wait.result.value = text ? text : "";
            g_free(text);
          }
          g_object_unref(value);
        }
        wait.done = true;
        if (!wait.alive) return;
        wait.page->scriptAnswered(wait.waitedInVain);
        if (wait.answer) wait.answer(wait.result);
      },
      new std::shared_ptr<ScriptWait>(wait));
  return wait;
}

void WebKitPage::scriptAnswered(bool waitedInVain) {
  if (waitedInVain && lateScripts_ > 0) --lateScripts_;
}

WebScriptResult WebKitPage::evaluateScript(const std::string& script, double timeoutSeconds) {
  if (isBusy()) {
    // Sent all the same: the page runs it when it gets to it.
    sendScript(script, [this](const WebScriptResult&) { draw(); });
    WebScriptResult busy;
    busy.failure = WebScriptResult::Failure::Busy;
    busy.error = kScriptBusy;
    return busy;
  }
  auto wait = sendScript(script, nullptr);
  const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                 std::chrono::duration<double>(std::max(timeoutSeconds, 0.0)));
  while (!wait->done && SteadyClock::now() < deadline) engine_.source->iterate(deadline, false);
  if (!wait->done) {
    // Not waited for again: the page is busy until it answers this one.
    wait->waitedInVain = true;
    ++lateScripts_;
    WebScriptResult late;
    late.failure = WebScriptResult::Failure::Late;
    late.error = kScriptLate;
    return late;
  }
  // The script may have changed the page.
  draw();
  return wait->result;
}

void WebKitPage::evaluateScriptLater(const std::string& script, std::function<void(WebScriptResult)> answer) {
  sendScript(script, [this, answer = std::move(answer)](const WebScriptResult& result) {
    draw();
    if (answer) post([answer, result] { answer(result); });
  });
}

void WebKitPage::scrollTo(double x, double y) {
  char script[96];
  std::snprintf(script, sizeof script, "window.scrollTo(%.3f,%.3f)", x, y);
  webkit_web_view_evaluate_javascript(view_, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  draw();
}

void WebKitPage::sendPointerEvent(GdkEventType type, double x, double y, guint32 time, guint button) {
  GtkWidget* widget = GTK_WIDGET(view_);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  GdkEvent* event = gdk_event_new(type);
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.send_event = TRUE;
    event->motion.time = time;
    event->motion.x = event->motion.x_root = x;
    event->motion.y = event->motion.y_root = y;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = time;
    event->button.x = event->button.x_root = x;
    event->button.y = event->button.y_root = y;
    event->button.button = button;
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  }
  gdk_event_set_device(event, pointer);
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

void WebKitPage::click(double x, double y, int tapCount) {
  // The engine counts clicks by the events' times and places: each tap gets
  // the time and place that make the engine count it as the tap it is (a
  // first tap far from the one before, a second one right after it and where
  // it was), whatever time passed between the calls.
  gint doubleClickMs = 400;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(view_)), "gtk-double-click-time", &doubleClickMs, nullptr);
  const auto now = static_cast<guint32>(g_get_monotonic_time() / 1000);
  guint32 time = 0;
  if (tapCount >= 2 && lastClickTime_ != 0) {
    time = lastClickTime_ + 1;
    x = lastClickX_;
    y = lastClickY_;
  } else {
    time = std::max(now, lastClickTime_ + static_cast<guint32>(std::max(doubleClickMs, 0)) + 1);
  }
  lastClickTime_ = time;
  lastClickX_ = x;
  lastClickY_ = y;
  sendPointerEvent(GDK_MOTION_NOTIFY, x, y, time);
  sendPointerEvent(GDK_BUTTON_PRESS, x, y, time);
  sendPointerEvent(GDK_BUTTON_RELEASE, x, y, time);
  ++input_;
  ++tapsSinceCommit_;
  inputPolls_ = 0;
  confirmInput();
}

void WebKitPage::confirmInput() {
  // The engine hands the page its pointer events one after the other, each
  // once the page has taken the one before, so a tap is taken some time after
  // the call. Every page counts the releases it has taken (kTapCountScript):
  // it is asked until it has taken as many as it was given since its document
  // came (a tap inside a frame is not counted there: asked at most kInputPolls
  // times). The picture asked then shows what the tap did.
  if (confirmingInput_) return;
  confirmingInput_ = true;
  sendScript(kTapsTakenExpression, [this](const WebScriptResult& taken) {
    confirmingInput_ = false;
    const bool counted = taken.ok && !taken.value.empty();
    if (counted && std::strtoul(taken.value.c_str(), nullptr, 10) < tapsSinceCommit_ && ++inputPolls_ < kInputPolls) {
      return confirmInput();
    }
    confirmedInput_ = input_;
    drawNow();
  });
}

void WebKitPage::draw() {
  if (drawPending_) return;
  drawPending_ = true;
  post([this] {
    if (!drawPending_) return;  // drawn meanwhile
    drawPending_ = false;
    snapshot();
  });
}

void WebKitPage::drawNow() {
  drawPending_ = false;
  snapshot();
}

void WebKitPage::pageChanged() {
  if (redrawTimer_) return;
  redrawTimer_ = g_timeout_add(
      kRedrawIntervalMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<WebKitPage*>(data);
        self->redrawTimer_ = 0;
        // A page grows while it loads, and after it too (a script adds to
        // it, its text is made larger): what it holds can be scrolled to.
        if (self->committed_) self->askContentSize();
        self->draw();
        return G_SOURCE_REMOVE;
      },
      this);
}

gboolean WebKitPage::onViewDrawn(GtkWidget*, cairo_t*, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  if (self->committed_) self->drawnSinceCommit_ = true;
  self->pageChanged();
  return FALSE;
}

void WebKitPage::onURI(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  const char* uri = webkit_web_view_get_uri(self->view_);
  const std::string url = uri ? uri : "";
  self->post([self, url] { self->client_.webPageURLDidChange(url); });
}

void WebKitPage::onResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest*,
                                       gpointer data) {
  if (!resource || webkit_web_view_get_main_resource(view) != resource) return;
  auto* self = static_cast<WebKitPage*>(data);
  self->followMainDocument(resource);
  const char* uri = webkit_web_resource_get_uri(resource);
  const std::string url = uri ? uri : "";
  self->post([self, url] { self->client_.webPageURLDidChange(url); });
}

void WebKitPage::followMainDocument(WebKitWebResource* resource) {
  forgetMainDocument();
  mainDocument_ = WEBKIT_WEB_RESOURCE(g_object_ref(resource));
  mainDocumentArriving_ = true;
  auto ended = +[](WebKitWebResource*, gpointer self) { static_cast<WebKitPage*>(self)->forgetMainDocument(); };
  g_signal_connect(resource, "finished", G_CALLBACK(ended), this);
  g_signal_connect(resource, "failed", G_CALLBACK(+[](WebKitWebResource* r, GError*, gpointer self) {
                     static_cast<WebKitPage*>(self)->forgetMainDocument();
                   }),
                   this);
}

void WebKitPage::forgetMainDocument() {
  mainDocumentArriving_ = false;
  if (!mainDocument_) return;
  g_signal_handlers_disconnect_by_data(mainDocument_, this);
  g_object_unref(mainDocument_);
  mainDocument_ = nullptr;
}

namespace {
struct SnapshotRequest {
  LifeToken::Weak alive;
  WebKitPage* page;
  unsigned long finishedLoads;
  unsigned long input;
  std::function<void(WebPagePixels, unsigned long)> deliver;
};
}  // namespace

void WebKitPage::snapshot() {
  if (snapshotting_) {
    // Asked again once the picture on its way has come.
    snapshotWanted_ = true;
    return;
  }
  snapshotting_ = true;
  snapshotWanted_ = false;
  auto* request = new SnapshotRequest{alive_.weak(), this, finishedLoads_, confirmedInput_,
                                      [this](WebPagePixels pixels, unsigned long input) {
                                        drawnInput_ = std::max(drawnInput_, input);
                                        client_.webPageDidDraw(std::move(pixels));
                                      }};
  webkit_web_view_get_snapshot(
      view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<SnapshotRequest> request(static_cast<SnapshotRequest*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, &error);
        if (error) g_error_free(error);
        if (!request->alive) {
          if (surface) cairo_surface_destroy(surface);
          return;
        }
        request->page->snapshotDelivered();
        if (!surface) return;
        WebPagePixels pixels;
        pixels.finishedLoads = request->finishedLoads;
        double scaleX = 1, scaleY = 1;
        cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
        cairo_surface_t* image = surface;
        if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
          // Redrawn into an image of the same pixel size.
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          cairo_t* probe = cairo_create(surface);
          cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
          cairo_destroy(probe);
          const int w = static_cast<int>(std::lround((x2 - x1) * scaleX));
          const int h = static_cast<int>(std::lround((y2 - y1) * scaleY));
          image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
          cairo_t* cr = cairo_create(image);
          cairo_scale(cr, scaleX, scaleY);
          cairo_set_source_surface(cr, surface, 0, 0);
          cairo_paint(cr);
          cairo_destroy(cr);
        }
        cairo_surface_flush(image);
        pixels.width = cairo_image_surface_get_width(image);
        pixels.height = cairo_image_surface_get_height(image);
        pixels.scale = scaleX > 0 ? scaleX : 1;
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data8 = cairo_image_surface_get_data(image);
        // Copied in one pass, with no zero-filling first.
        const auto width = static_cast<std::size_t>(pixels.width);
        const auto height = static_cast<std::size_t>(pixels.height);
        if (static_cast<std::size_t>(stride) == width * sizeof(std::uint32_t)) {
          const auto* first = reinterpret_cast<const std::uint32_t*>(data8);
          pixels.pixels.assign(first, first + width * height);
        } else {
          pixels.pixels.reserve(width * height);
          for (std::size_t row = 0; row < height; ++row) {
            const auto* start = reinterpret_cast<const std::uint32_t*>(data8 + row * static_cast<std::size_t>(stride));
            pixels.pixels.insert(pixels.pixels.end(), start, start + width);
          }
        }
        if (image != surface) cairo_surface_destroy(image);
        cairo_surface_destroy(surface);
        // Reaches the web view on a turn of the run loop.
        auto deliver = request->deliver;
        const unsigned long input = request->input;
        request->page->post(
            [deliver, input, pixels = std::move(pixels)]() mutable { deliver(std::move(pixels), input); });
      },
      request);
}

void WebKitPage::snapshotDelivered() {
  snapshotting_ = false;
  if (snapshotWanted_) snapshot();
}

// ---------------------------------------------------------------- start

// The phone's web view honours an element's -webkit-text-size-adjust (a
// percentage scales the text inside it, not its pictures); this engine does
// not, so every page gets this script first: setting the property on an
// element's style scales the font size of the element and everything in it
// from their own sizes, and 100% gives them back.
constexpr const char* kTextSizeAdjustScript = R"JS(
(function(){
  var proto = CSSStyleDeclaration.prototype, owners = new WeakMap(), original = new WeakMap();
  var styleProperty = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'style');
  if (!styleProperty || !styleProperty.get) return;
  Object.defineProperty(HTMLElement.prototype, 'style', {
    configurable: true, enumerable: styleProperty.enumerable,
    get: function() { var s = styleProperty.get.call(this); owners.set(s, this); return s; },
    set: styleProperty.set
  });
  var values = new WeakMap();
  function adjust(element, value) {
    var match = /^\s*([0-9.]+)%\s*$/.exec(String(value));
    var factor = match ? parseFloat(match[1]) / 100 : 1;
    if (!(factor > 0)) factor = 1;
    var all = [element].concat(Array.prototype.slice.call(element.querySelectorAll('*')));
    all.forEach(function(e) {
      if (!original.has(e)) original.set(e, {size: parseFloat(getComputedStyle(e).fontSize), inline: styleProperty.get.call(e).fontSize});
    });
    all.forEach(function(e) {
      var o = original.get(e), style = styleProperty.get.call(e);
      style.fontSize = factor === 1 ? o.inline : (o.size * factor) + 'px';
    });
  }
  Object.defineProperty(proto, 'webkitTextSizeAdjust', {
    configurable: true,
    get: function() { return values.has(this) ? values.get(this) : ''; },
    set: function(value) {
      values.set(this, String(value));
      var element = owners.get(this);
      if (element) adjust(element, value);
    }
  });
})();
)JS";

// Every page counts the releases of the pointer it takes, before any of its
// own handlers can stop them (see WebKitPage::confirmInput).
constexpr const char* kTapCountScript = R"JS(
(function(){
  var taken = 0;
  window.addEventListener('mouseup', function() { taken++; }, true);
  Object.defineProperty(window, '__orbentaTapsTaken', { get: function() { return taken; } });
})();
)JS";

std::string webEngineJoin(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool webEngineMakeFolder(const std::string& path) { return g_mkdir_with_parents(path.c_str(), 0700) == 0; }

// This process only takes the pages' pictures as snapshots and never draws
// with OpenGL, yet the toolkit (a GLX probe when the display opens) and the
// engine (an EGL display made with the first web view) would each load the
// software GL driver with its compiler (some 50 MB and two threads) into it.
// The toolkit's probe is switched off; the EGL dispatcher of this process is
// made to read an empty list of drivers once, and the environment is given
// back, so that the engine's web process, started later, keeps its own.
void keepGLDriversOutOfThisProcess() {
  g_setenv("GDK_GL", "disable", TRUE);
  void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!egl) return;
  using QueryString = const char* (*)(void*, int);
  auto query = reinterpret_cast<QueryString>(dlsym(egl, "eglQueryString"));
  if (query) {
    constexpr const char* kVendorList = "__EGL_VENDOR_LIBRARY_FILENAMES";
    const char* before = g_getenv(kVendorList);
    const std::string kept = before ? before : "";
    g_setenv(kVendorList, "/dev/null", TRUE);
    constexpr int kEGLExtensions = 0x3055;
    query(nullptr, kEGLExtensions);  // loads the (empty) list of drivers, once for the process
    if (before) {
      g_setenv(kVendorList, kept.c_str(), TRUE);
    } else {
      g_unsetenv(kVendorList);
    }
  }
  dlclose(egl);
}

// The engine, for the display's loss (it lives as long as the process).
WebKitEngine* webEngineOfProcess = nullptr;

// The display's connection broke (its server ended). The toolkit's own
// handler would end the whole process at once, and Xlib's after it; this one
// returns, so the program runs on without pages: from now on the broken
// connection answers every call of the toolkit with nothing, and its
// descriptor, made one that never becomes ready, no longer wakes the run loop.
void webEngineDisplayLost(Display* display, void*) {
  const int connection = ConnectionNumber(display);
  const int quiet = eventfd(0, EFD_CLOEXEC);
  if (quiet >= 0) {
    dup3(quiet, connection, O_CLOEXEC);
    close(quiet);
  }
  if (!webEngineOfProcess || !webEngineOfProcess->displayLost.empty()) return;
  webEngineOfProcess->displayLost = std::string("the display for web pages has gone (") + DisplayString(display) + ")";
  if (webEngineOfProcess->host.lost) webEngineOfProcess->host.lost(webEngineOfProcess->displayLost);
}

// Xlib calls the handler given for a broken connection and then ends the
// process (the toolkit's handler ends it itself): both are replaced.
int webEngineDisplayErrorReported(Display*) { return 0; }

}  // namespace

extern "C" __attribute__((visibility("default"))) WebEngine* orbenta_web_engine_start(const WebEngineHost* host,
                                                                                      std::string* error) {
  auto fail = [&](const std::string& why) -> WebEngine* {
    if (error) *error = why;
    return nullptr;
  };
  if (!host || host->interfaceVersion != kWebEngineInterfaceVersion) {
    return fail("the web engine module was built for another version of the program");
  }
  for (const auto* folder : {&host->dataDirectory, &host->cacheDirectory, &host->temporaryDirectory}) {
    if (folder->empty() || !webEngineMakeFolder(*folder)) return fail("the web engine's folder could not be made");
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return fail("there is no display for web pages");
  // The toolkit's own files stay in the engine's folders too.
  g_setenv("XDG_CACHE_HOME", webEngineJoin(host->cacheDirectory, "toolkit").c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", webEngineJoin(host->dataDirectory, "toolkit-data").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", webEngineJoin(host->dataDirectory, "toolkit-config").c_str(), TRUE);
  g_setenv("GDK_SCALE", std::to_string(std::max(host->scale, 1)).c_str(), TRUE);
  gdk_set_allowed_backends("x11");
  keepGLDriversOutOfThisProcess();
  const bool displayOpened = gtk_init_check(nullptr, nullptr);
  // The toolkit has set the whole locale from the environment; numbers keep
  // the "C" form ('.' as the decimal point) for the rest of the process.
  std::setlocale(LC_NUMERIC, "C");
  if (!displayOpened) return fail("the display could not be opened for web pages");
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(gdkDisplay)) {
    XSetIOErrorHandler(webEngineDisplayErrorReported);
    XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(gdkDisplay), webEngineDisplayLost, nullptr);
  }

  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", host->dataDirectory.c_str(), "base-cache-directory",
                                      host->cacheDirectory.c_str(), nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               webEngineJoin(host->dataDirectory, "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* textSizeAdjust =
      webkit_user_script_new(kTextSizeAdjustScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, textSizeAdjust);
  webkit_user_script_unref(textSizeAdjust);
  WebKitUserScript* tapCount = webkit_user_script_new(kTapCountScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, tapCount);
  webkit_user_script_unref(tapCount);

  // The pages' scripts run; what would let web content reach local files or
  // debug the page stays off. Media in a page plays after a tap on it, as by
  // default on the phone.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
      "allow-universal-access-from-file-urls", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-write-console-messages-to-stdout", FALSE, "media-playback-requires-user-gesture", TRUE,
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
  auto* firstView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "web-context", context,
                                                 "user-content-manager", content, nullptr));
  g_object_ref_sink(firstView);
  g_object_unref(settings);
  // The pages' web process starts now, while the first page is being made.
  webkit_web_view_load_uri(firstView, "about:blank");

  auto source = std::make_shared<GLibEventSource>();
  host->installEventSource(source);
  auto* engine = new WebKitEngine(*host, firstView, source);
  webEngineOfProcess = engine;
  return engine;
}
