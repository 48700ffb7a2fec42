// The page's life: its view in a window nobody sees, its loads and what they
// tell, the alerts and requests of its scripts, and its web process's end.

#include "webkit/WebKitPage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/NumberText.h"
#include "webkit/PageScripts.h"
#include "webkit/WebKitEngine.h"

namespace {

// Where the pages' windows stand: far outside every screen (in the toolkit's
// points; the display's own coordinates stop at 32767).
constexpr int kPageWindowPosition = -10000;
// A main document announced larger than this streams from its commit: the
// web process takes its bytes as fast as they come and, behind them, draws
// and answers scripts only when it catches up (on a busy machine, not for
// minutes). No page a person reads comes near it.
constexpr gint64 kStreamingDocumentBytes = 64 * 1024 * 1024;
// A main document still coming this long after its commit streams too, drawn
// or not: a page that floods the web process may not be drawn before it ends
// (on a busy machine the process takes its bytes before it draws), and what
// an ordinary page brings has come by then.
constexpr gint64 kStreamingAfterCommitMicroseconds = 2 * G_USEC_PER_SEC;

}  // namespace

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

bool WebKitPage::isStreaming() const {
  if (!loading_ || !committed_ || !mainDocumentArriving_) return false;
  return drawnSinceCommit_ || largeDocument_ ||
         g_get_monotonic_time() - committedAt_ >= kStreamingAfterCommitMicroseconds;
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
    self->committedAt_ = g_get_monotonic_time();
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
  sendScript(kContentSizeScript, [this, again](const WebScriptResult& size) {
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

std::string WebKitPage::title() const {
  const char* title = webkit_web_view_get_title(view_);
  return title ? title : "";
}

void WebKitPage::onTitle(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitPage*>(data);
  const std::string title = self->title();
  self->post([self, title] { self->client_.webPageTitleDidChange(title); });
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
