#pragma once

// The web engine of the module (liborbenta_webkit.so): the WebKit views and
// contexts its pages share, and whether the display they need still answers.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "uikit/WebEngine.h"

class GLibEventSource;

class WebKitEngine : public WebEngine {
 public:
  WebKitEngine(WebEngineHost host, WebKitWebView* firstView, std::shared_ptr<GLibEventSource> source);
  WebKitEngine(const WebKitEngine&) = delete;
  WebKitEngine& operator=(const WebKitEngine&) = delete;

  // WebEngine:
  std::unique_ptr<WebPage> makePage(WebPageClient& client, double width, double height) override;

  // The first view of the private context, made for the first private page
  // (and again after releasePrivateView let it go); each caller releases it.
  WebKitWebView* acquirePrivateView();
  // With the last private page gone, the private context goes too, and with
  // it its web process (a private page is rare: a second web process kept
  // for the next one would hold some 150 MB for nothing).
  void releasePrivateView();

  // Whether the display still answers (asked of it: a broken connection is
  // found so); once it has gone, no page starts a web process again (one
  // started without a display ends at once, and the engine aborts the
  // process when it does).
  bool displayAlive();

  const WebEngineHost host;
  // Why the display has gone ("" while it answers).
  std::string displayLost;
  // A view that shows no page (a blank one, loaded to start the web process
  // early): every page is made related to it, so all share its settings,
  // scripts and web process.
  WebKitWebView* const firstView;
  // Turned by a page that waits for a script's answer.
  const std::shared_ptr<GLibEventSource> source;

 private:
  WebKitWebView* privateFirstView_ = nullptr;
  int privatePages_ = 0;  // the pages made in the private context that still live
};
