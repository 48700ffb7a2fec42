#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Subscription.h"
#include "uikit/UIView.h"

class NSError;
class NSURL;
class NSURLRequest;
class UIScrollView;
class UIWebView;
class WebPage;

enum UIWebViewNavigationType {
  UIWebViewNavigationTypeLinkClicked = 0,
  UIWebViewNavigationTypeFormSubmitted = 1,
  UIWebViewNavigationTypeBackForward = 2,
  UIWebViewNavigationTypeReload = 3,
  UIWebViewNavigationTypeFormResubmitted = 4,
  UIWebViewNavigationTypeOther = 5,
};

// Hears a web view load. Every method is optional.
class UIWebViewDelegate {
 public:
  virtual ~UIWebViewDelegate() = default;
  virtual bool webView_shouldStartLoadWithRequest_navigationType(const std::shared_ptr<UIWebView>& webView,
                                                                 const std::shared_ptr<NSURLRequest>& request,
                                                                 UIWebViewNavigationType navigationType) {
    return true;
  }
  virtual void webViewDidStartLoad(const std::shared_ptr<UIWebView>& webView) {}
  virtual void webViewDidFinishLoad(const std::shared_ptr<UIWebView>& webView) {}
  virtual void webView_didFailLoadWithError(const std::shared_ptr<UIWebView>& webView,
                                            const std::shared_ptr<NSError>& error) {}
};

// A web page in a view, in one of two ways chosen when the view is made:
//
// Recording (the default): it shows no page. It records what it is asked
// (the requests and HTML it loads, the scripts it runs) and lets a test or a
// person answer for the page (the load finishes or fails, a link is tapped,
// a script returns a value). A load asks the delegate whether to start, then
// tells it did-start on the next run-loop turn. When pages finish by
// themselves (the default) the did-finish follows on the turn after;
// otherwise the load waits for finishLoad or failLoad.
//
// Real pages (setUsesWebEngine): the web engine loads and runs the page on
// real time. Every navigation of the page is held until the delegate answers
// on a run-loop turn (a link a person clicks as link clicked, everything
// else as other); starts, finishes and failures reach the delegate on later
// turns. The page is drawn as the view's contents after a finish, a script,
// a scroll or a tap, and whenever it changes. The scroll view scrolls the
// page; a finger's tap on the view is a tap on the page there. Nothing of a
// page holds the run loop: a page that is busy (very large or endless, in an
// alert, in a script that does not end) runs the scripts it is given when it
// gets to them. Without the engine (module or libraries missing) every load
// fails with the reason.
class UIWebView : public UIView {
 public:
  UIWebView();
  explicit UIWebView(const CGRect& frame);
  ~UIWebView() override;

  std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIWebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadRequest(const std::shared_ptr<NSURLRequest>& request);
  void loadHTMLString_baseURL(const std::string& html, const std::shared_ptr<NSURL>& baseURL);
  // The request of the page shown (or being loaded), or nullptr.
  const std::shared_ptr<NSURLRequest>& request() const { return request_; }
  // The HTML text loaded last, if the page is one.
  const std::optional<std::string>& loadedHTML() const { return html_; }
  bool isLoading() const { return loading_; }
  bool canGoBack() const;
  bool canGoForward() const;
  void goBack();

  void setScalesPageToFit(bool v);
  // Recorded only: a page's media plays in the page here (the engine has no
  // full-screen player of its own).
  bool allowsInlineMediaPlayback() const { return inlineMedia_; }
  void setAllowsInlineMediaPlayback(bool v) { inlineMedia_ = v; }
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }

  // Runs a script in the page: recorded, answered by the script handler ("" without one);
  // a real page answers itself, waiting at most kScriptTimeout ("" for undefined
  // and for a script that throws, as the platform answers; "" at once from a
  // busy page, and with a log line when the page did not answer in time).
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  static constexpr double kScriptTimeout = 5.0;
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  void setScriptHandler(std::function<std::string(const std::string&)> handler) { scriptHandler_ = std::move(handler); }

  // --- The page (tests and people) ---
  // Recording only (a real page ignores these):
  // Whether loads finish by themselves (this web view; the default follows
  // setPagesFinishByThemselves).
  void setFinishesLoadsByItself(bool v) { finishesByItself_ = v; }
  static void setPagesFinishByThemselves(bool v);
  void finishLoad();
  void failLoad(const std::shared_ptr<NSError>& error);
  // A link in the page is tapped: asks the delegate (link clicked) and
  // loads it when allowed. Answers the delegate's answer.
  bool clickLink(const std::shared_ptr<NSURL>& url);
  // The URL handed to the delegate for an address the page navigates to.
  // A page may name addresses a URL cannot hold as they are (spaces, a
  // stray "%", a second "#", brackets outside a host, non-ASCII): those
  // characters are percent-escaped, as the platform does, rather than the
  // whole navigation being dropped. nullptr for an empty address.
  static std::shared_ptr<NSURL> URLOfPageAddress(const std::string& address);
  // Every URL a load started for, in order ("about:blank" for HTML without a base).
  const std::vector<std::string>& loadedURLs() const { return loadedURLs_; }

  // --- Real pages ---
  // Whether web views made from now on show real pages (the program) or
  // record (the default).
  static void setUsesWebEngine(bool v);
  bool showsRealPages() const { return realPages_; }
  // Why this view cannot show real pages ("" while it can; also once the
  // engine lost its display).
  const std::string& engineError() const;
  // The page's title as the page sets it ("" until it has one).
  const std::string& pageTitle() const { return pageTitle_; }
  // How many times the page was drawn into the view's contents.
  unsigned long drawCount() const { return drawCount_; }
  // Whether the view's contents show the page as its last finished load left
  // it (false while a load runs and until it is drawn after finishing).
  bool showsFinishedPage() const { return !loading_ && finishedLoads_ > 0 && drawnLoads_ == finishedLoads_; }
  // Whether a real page has finished loading but is not drawn yet (its
  // scrollable size comes with that picture): to a person it still comes.
  bool isDrawingFinishedPage() const {
    return realPages_ && !loading_ && !lastLoadFailed_ && engineError().empty() && finishedLoads_ > 0 &&
           drawnLoads_ != finishedLoads_;
  }
  // Whether the last load failed (the page shows what it showed before, if anything).
  bool lastLoadFailed() const { return !loading_ && lastLoadFailed_; }
  // The page takes a tap at a point of the view, the tapCount-th of a row of
  // taps (2: a double tap). False without a page. A person's tap comes
  // through the view's touches (a tap on the view is one on the page).
  bool clickAt(const CGPoint& point, int tapCount = 1);
  // Whether a real page was made for the view (a load was asked and the engine runs).
  bool hasPage() const { return page_ != nullptr; }
  // Whether the page answers no script now: it waits for its alert, streams,
  // or has not answered a script it was waited for.
  bool isPageBusy() const;
  // Whether the page shows its document while the rest of it keeps arriving.
  bool showsWhileArriving() const;
  // Whether the page has come to rest for a person looking at it: its load
  // ended and the view shows the page as it ended, it has drawn the effect
  // of the last tap, and no navigation it was allowed is about to load. A
  // load still going on does not hold it when the page waits for its alert to
  // be answered, shows its document while the rest keeps arriving, or keeps
  // loading by itself (two loads in a row that nobody asked for). A recorded
  // page: once its load ended.
  bool isSettled() const;
  // Clicks, by script, the first link of the page whose text is `text` (else
  // the first that contains it). Answers whether the page had one.
  bool clickLinkWithText(const std::string& text);

 protected:
  void boundsSizeDidChange(const CGSize& oldSize) override;

 private:
  struct PageClient;
  friend struct PageClient;
  bool ensurePage();
  void failWithoutEngine();
  bool start(const std::shared_ptr<NSURLRequest>& request, UIWebViewNavigationType type);
  // Without a network a page from the network is not loaded: the load
  // starts and fails with the not-connected error, as on a phone.
  static bool offline(const std::shared_ptr<NSURLRequest>& request);
  void failOffline(const std::shared_ptr<NSURLRequest>& request);
  std::shared_ptr<UIWebView> selfPtr();

  std::weak_ptr<UIWebViewDelegate> delegate_;
  std::shared_ptr<NSURLRequest> request_;
  std::optional<std::string> html_;
  bool loading_ = false;
  bool lastLoadFailed_ = false;
  unsigned long loadId_ = 0;
  std::vector<std::shared_ptr<NSURLRequest>> history_;
  long index_ = -1;
  bool scalesPageToFit_ = false;
  bool inlineMedia_ = false;
  std::shared_ptr<UIScrollView> scrollView_;
  std::vector<std::string> scripts_;
  std::function<std::string(const std::string&)> scriptHandler_;
  std::optional<bool> finishesByItself_;
  std::vector<std::string> loadedURLs_;

  bool realPages_ = false;
  std::string engineError_;
  std::string pageTitle_;
  unsigned long drawCount_ = 0;
  unsigned long finishedLoads_ = 0;
  unsigned long drawnLoads_ = 0;
  std::shared_ptr<UIView> browserView_;
  Subscription scrollSubscription_;
  Subscription browserSubscription_;
  std::unique_ptr<PageClient> pageClient_;
  std::unique_ptr<WebPage> page_;  // destroyed before its client
};
