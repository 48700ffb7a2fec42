#pragma once

// One page of the web engine: a WebKit view in a window nobody sees, whose
// loads, scripts, alerts and taps the web view drives and whose pictures it
// shows. Its work is spread over WebKitPage.cpp (life, loads, alerts, the
// web process), WebKitPage+Scripts.cpp (scripts and their answers),
// WebKitPage+Input.cpp (taps and the links they follow) and
// WebKitPage+Snapshot.cpp (pictures of the page).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/LifeToken.h"
#include "uikit/WebEngine.h"

class WebKitEngine;
struct ScriptWait;

class WebKitPage : public WebPage {
 public:
  WebKitPage(WebKitEngine& engine, WebPageClient& client, double width, double height);
  ~WebKitPage() override;
  WebKitPage(const WebKitPage&) = delete;
  WebKitPage& operator=(const WebKitPage&) = delete;

  // WebPage:
  void loadURL(const std::string& url) override;
  void loadHTML(const std::string& html, const std::string& baseURL) override;
  bool canGoBack() const override { return webkit_web_view_can_go_back(view_); }
  bool canGoForward() const override { return webkit_web_view_can_go_forward(view_); }
  void goBack() override {
    if (!mayLoad()) return;
    startedByProgramOrPerson_ = true;
    webkit_web_view_go_back(view_);
  }
  WebScriptResult evaluateScript(const std::string& script, double timeoutSeconds) override;
  void setSize(double width, double height) override;
  void setScalesPageToFit(bool scales) override { scalesToFit_ = scales; }
  void scrollTo(double x, double y) override;
  void click(double x, double y, int tapCount) override;
  bool isTakingInput() const override { return drawnInput_ < input_; }
  bool isMeasuring() const override { return sizeAsked_; }
  bool isStreaming() const override;
  int loadsStartedByThePage() const override { return loadsByThePage_; }
  bool isBusy() const override { return !dialogs_.empty() || lateScripts_ > 0 || isStreaming(); }
  bool isStartingLoad() const override { return startsAwaited_ > 0; }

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

  std::string title() const;
  // Draws the visible area on a turn of the run loop; the picture reaches
  // the client's webPageDidDraw.
  void draw();
  // A script's answer that came (the page may be gone by then).
  void scriptAnswered(bool waitedFor);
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
  // When the load under way was committed (GLib's monotonic clock, microseconds).
  gint64 committedAt_ = 0;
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
