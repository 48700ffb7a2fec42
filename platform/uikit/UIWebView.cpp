/*
 * Provides a web view that works in one of two modes, fixed when it is constructed: real pages
 * drawn by a WebEngine page, or a simulated loader that only drives the delegate calls through the
 * run loop. In real mode, ensurePage makes the engine page on the first load or script. PageClient
 * then turns engine callbacks into delegate calls, content size, layer contents and alert views.
 * In simulated mode, start posts didStartLoad and, when pages finish by themselves, a later
 * finishLoad; loadId_ makes posts from a superseded load do nothing, and history_ with index_ keep
 * back and forward. A UIWebBrowserView inside the scroll view turns short taps into clicks on the
 * page.
 */
#include "uikit/UIWebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "foundation/DeviceNetwork.h"
#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITouch.h"
#include "uikit/WebEngine.h"
#include "uikit/WebEngineLoader.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"

namespace {
// Process-wide default for whether simulated loads finish on their own; a view's finishesByItself_
// overrides it.
bool& pagesFinishByThemselves() {
  static bool v = true;
  return v;
}

// A fresh application starts with pages that finish by themselves.
[[maybe_unused]] const bool pagesSwitchResets =
    (uikit_internal::addResetForTesting([] { pagesFinishByThemselves() = true; }), true);

// Read only by the constructor, so changing it affects web views made afterwards, not existing
// ones.
bool& webViewsUseWebEngine() {
  static bool v = false;
  return v;
}

// The error a delegate hears for a failed real page.
std::shared_ptr<NSError> webViewErrorOfPage(const WebPageError& error) {
  // Each engine error kind maps to an error domain and code. Other falls through to the return
  // after the switch, which carries the engine's message.
  switch (error.kind) {
    case WebPageError::Kind::Cancelled:
      return NSError::withDescription("NSURLErrorDomain", -999, "cancelled");
    case WebPageError::Kind::PolicyInterrupted:
      return NSError::withDescription("WebKitErrorDomain", 102, "Frame load interrupted");
    case WebPageError::Kind::Network:
      return NSError::withDescription("NSURLErrorDomain", -1004, error.message);
    case WebPageError::Kind::Other:
      break;
  }
  return NSError::withDescription("NSURLErrorDomain", -1, error.message);
}
}  // namespace

// The page's surface in the web view's scroll view (it scrolls with the
// content and covers all of it): a finger that touches it and lifts where it
// went down taps the page there. A finger that moves on scrolls the scroll
// view, which takes the touch away.
class UIWebBrowserView : public UIView {
 public:
  // How far a finger may move and still tap.
  static constexpr double kTapSlop = 10;

  // Only the first touch is followed. Its start is taken in the coordinates that
  // locationInView(nullptr) gives, so scrolling does not shift it.
  void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) override {
    if (touches.empty()) return;
    start_ = touches.front()->locationInView(nullptr);
    tracking_ = true;
  }
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) override {
    // An end without a matching begin, or one after a cancel, is ignored.
    if (!tracking_ || touches.empty()) return;
    tracking_ = false;
    const auto& touch = touches.front();
    const CGPoint end = touch->locationInView(nullptr);
    // For example, a start at (100,100) and an end at (106,108) is exactly 10 apart and still
    // taps; an end at (107,108), about 10.6 apart, does not.
    if (std::hypot(end.x - start_.x, end.y - start_.y) > kTapSlop) return;
    // Expects the chain browser view, then scroll view, then web view; in any other placement the
    // tap is dropped.
    UIView* scroll = superviewPtr();
    auto* webView = scroll ? dynamic_cast<UIWebView*>(scroll->superviewPtr()) : nullptr;
    if (!webView) return;
    auto keep = webView->weak_from_this().lock();
    // The point is re-read in the web view's coordinates, which are the ones clickAt passes to the
    // page.
    webView->clickAt(touch->locationInView(uikit_internal::sharedOrAlias(webView)), touch->tapCount());
  }
  void touchesCancelled_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) override { tracking_ = false; }

  // Covers every place of the scroll view's content a finger can reach.
  void fitScrollView(const UIScrollView& scroll) {
    // Reaches from the lowest offset up to the farthest visible edge. For example, with content
    // 320x1000, shown 320x480, lowest offset (0,-64) and highest (0,520), the frame is x 0, y -64,
    // width 320, height max(1000,1000)+64 = 1064.
    const CGPoint lowest = scroll.minimumContentOffset(), highest = scroll.maximumContentOffset();
    const CGSize content = scroll.contentSize(), shown = scroll.bounds().size;
    const double x = std::min(0.0, lowest.x), y = std::min(0.0, lowest.y);
    setFrame(CGRect{x, y, std::max(content.width, highest.x + shown.width) - x,
                    std::max(content.height, highest.y + shown.height) - y});
  }

 private:
  CGPoint start_{};
  bool tracking_ = false;
};

// A page's alert() shown as an alert view: its dismissal lets the page go on.
class UIWebViewScriptAlert : public UIAlertViewDelegate {
 public:
  explicit UIWebViewScriptAlert(std::function<void()> done) : done_(std::move(done)) {}
  // std::exchange empties done_, so the page is released at most once even if dismissal is
  // reported twice.
  void alertView_didDismissWithButtonIndex(const std::shared_ptr<UIAlertView>&, long) override {
    if (auto done = std::exchange(done_, nullptr)) done();
  }
  std::shared_ptr<UIAlertView> alert;

 private:
  std::function<void()> done_;
};

// Hears the real page on the run loop's turns and tells the delegate.
struct UIWebView::PageClient : WebPageClient {
  explicit PageClient(UIWebView& view) : view(view) {}
  // Visible alerts are dismissed unanimated.
  ~PageClient() override {
    // The page is gone: its alerts go with it.
    for (auto& shown : alerts) {
      if (shown->alert->isVisible()) shown->alert->dismissWithClickedButtonIndex_animated(0, false);
    }
  }

  // Returns false to stop a navigation in three cases: the address cannot become an NSURL, the
  // delegate refuses, or the device is offline and the address needs the network.
  bool webPageShouldNavigate(const std::string& url, bool linkClicked) override {
    auto keep = view.weak_from_this().lock();
    auto address = UIWebView::URLOfPageAddress(url);
    if (!address) return false;  // nothing the platform could name is opened
    auto request = NSURLRequest::requestWithURL(address);
    auto d = view.delegate();
    if (d &&
        !d->webView_shouldStartLoadWithRequest_navigationType(
            view.selfPtr(), request, linkClicked ? UIWebViewNavigationTypeLinkClicked : UIWebViewNavigationTypeOther)) {
      return false;
    }
    // Without a network the page stays as it is and the load fails.
    if (!DeviceNetwork::isConnected() && DeviceNetwork::needsNetwork(address->absoluteString())) {
      view.failOffline(request);
      return false;
    }
    return true;
  }
  // A new page scrolls back to the top and its URL is recorded in loadedURLs_ before the delegate
  // hears of it.
  void webPageDidStart(const std::string& url) override {
    auto keep = view.weak_from_this().lock();
    view.loading_ = true;
    view.lastLoadFailed_ = false;
    webPageURLDidChange(url);
    view.loadedURLs_.push_back(url);
    view.scrollView_->setContentOffset(CGPointZero);
    if (auto d = view.delegate()) d->webViewDidStartLoad(view.selfPtr());
  }
  // request_ is replaced only when the absolute string differs, so an unchanged URL keeps the
  // original request object and its settings.
  void webPageURLDidChange(const std::string& url) override {
    if (url.empty()) return;
    auto address = NSURL::URLWithString(url);
    const auto& shown = view.request_;
    if (address && !(shown && shown->URL() && shown->URL()->absoluteString() == address->absoluteString())) {
      view.request_ = NSURLRequest::requestWithURL(address);
    }
  }
  void webPageDidFinish(const std::string&) override {
    auto keep = view.weak_from_this().lock();
    view.loading_ = false;
    view.lastLoadFailed_ = false;
    // finishedLoads_ counts finished loads; webPageDidDraw stores in drawnLoads_ the count that a
    // drawing followed.
    ++view.finishedLoads_;
    if (auto d = view.delegate()) d->webViewDidFinishLoad(view.selfPtr());
  }
  void webPageDidFail(const WebPageError& error) override {
    auto keep = view.weak_from_this().lock();
    view.loading_ = false;
    view.lastLoadFailed_ = true;
    if (auto d = view.delegate()) d->webView_didFailLoadWithError(view.selfPtr(), webViewErrorOfPage(error));
  }
  void webPageTitleDidChange(const std::string& title) override { view.pageTitle_ = title; }
  void webPageContentSizeDidChange(double width, double height) override {
    view.scrollView_->setContentSize(CGSize{width, height});
  }
  void webPageDidDraw(WebPagePixels pixels) override {
    // An empty drawing is ignored, and the last image stays on the layer.
    if (pixels.width <= 0 || pixels.height <= 0) return;
    view.layer()->setContents(
        std::make_shared<UIImage>(pixels.width, pixels.height, std::move(pixels.pixels), pixels.scale));
    ++view.drawCount_;
    view.drawnLoads_ = pixels.finishedLoads;
  }
  void webPageRunAlert(const std::string& message, std::function<void()> done) override {
    // Alerts already dismissed are pruned on each new alert, so the list holds only live ones.
    std::erase_if(alerts, [](const auto& shown) { return !shown->alert->isVisible(); });
    auto shown = std::make_shared<UIWebViewScriptAlert>(std::move(done));
    // Titled with the page's host, as the phone's web view does.
    std::optional<std::string> host;
    if (view.request_ && view.request_->URL()) host = view.request_->URL()->host();
    shown->alert = std::make_shared<UIAlertView>(host, message, shown, std::string("OK"), std::vector<std::string>{});
    alerts.push_back(shown);
    shown->alert->show();
  }
  // Whether an alert of the page shows (the page waits for its answer).
  bool showsAlert() const {
    return std::any_of(alerts.begin(), alerts.end(), [](const auto& shown) { return shown->alert->isVisible(); });
  }

  UIWebView& view;
  std::vector<std::shared_ptr<UIWebViewScriptAlert>> alerts;
};

UIWebView::UIWebView() : UIWebView(CGRectZero) {}

// realPages_ captures the mode once; later calls to setUsesWebEngine do not change this view.
UIWebView::UIWebView(const CGRect& frame) : UIView(frame), realPages_(webViewsUseWebEngine()) {
  scrollView_ = std::make_shared<UIScrollView>(bounds());
  scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  addSubview(scrollView_);
  auto browser = std::make_shared<UIWebBrowserView>();
  browserView_ = browser;
  browser->fitScrollView(*scrollView_);
  scrollView_->addSubview(browser);
  std::weak_ptr<UIWebBrowserView> weakBrowser = browser;
  // The browser view is held weakly by the observer and refit only when content size or insets
  // change.
  browserSubscription_ = scrollView_->addScrollObserver([weakBrowser](UIScrollView& scroll, UIScrollEvent event) {
    if (event != UIScrollEvent::ContentSizeChanged && event != UIScrollEvent::ContentInsetChanged) return;
    if (auto browser = weakBrowser.lock()) browser->fitScrollView(scroll);
  });
}

UIWebView::~UIWebView() = default;

void UIWebView::setUsesWebEngine(bool v) { webViewsUseWebEngine() = v; }

// Returns whether a usable page exists. A non-empty lostReason means the engine lost its display;
// the page is kept but not used, and no new one is made. Simulated mode always answers false.
bool UIWebView::ensurePage() {
  if (page_ && !WebEngineLoader::lostReason().empty()) {
    // The engine lost its display: the page shown stays as it was drawn last.
    engineError_ = WebEngineLoader::lostReason();
    return false;
  }
  if (page_) return true;
  if (!realPages_) return false;
  WebEngine* engine = WebEngineLoader::engine(&engineError_);
  if (!engine) return false;
  engineError_.clear();
  pageClient_ = std::make_unique<PageClient>(*this);
  page_ = engine->makePage(*pageClient_, bounds().size.width, bounds().size.height);
  page_->setScalesPageToFit(scalesPageToFit_);
  // Scroll offsets are pushed into the page so it draws the part being shown.
  scrollSubscription_ = scrollView_->addScrollObserver([this](UIScrollView& scrollView, UIScrollEvent event) {
    if (event == UIScrollEvent::DidScroll && page_)
      page_->scrollTo(scrollView.contentOffset().x, scrollView.contentOffset().y);
  });
  return true;
}

const std::string& UIWebView::engineError() const {
  // Without an error of its own, a page reports the engine's lost reason, which may be empty.
  if (engineError_.empty() && page_) return WebEngineLoader::lostReason();
  return engineError_;
}

// The failure is posted so the delegate hears it after loadRequest or loadHTMLString_baseURL has
// returned; the weak check drops it if the view is gone by then.
void UIWebView::failWithoutEngine() {
  NSLog("web page not shown: " + engineError_);
  std::weak_ptr<NSObject> weak = weak_from_this();
  UIWebView* raw = this;
  auto error = NSError::withDescription("WebKitErrorDomain", 0, engineError_);
  RunLoop::main().post([weak, raw, error] {
    auto self = weak.lock();
    if (!self) return;
    if (auto d = raw->delegate()) d->webView_didFailLoadWithError(raw->selfPtr(), error);
  });
}

void UIWebView::boundsSizeDidChange(const CGSize&) {
  // (The scroll view has followed the size already.)
  if (auto browser = std::static_pointer_cast<UIWebBrowserView>(browserView_)) browser->fitScrollView(*scrollView_);
  // The bounds are passed on so the page lays out at the view's new size.
  if (page_) page_->setSize(bounds().size.width, bounds().size.height);
}

void UIWebView::setScalesPageToFit(bool v) {
  scalesPageToFit_ = v;
  if (page_) page_->setScalesPageToFit(v);
}

bool UIWebView::clickAt(const CGPoint& point, int tapCount) {
  if (!page_) return false;
  // A tap count below 1 is sent as 1.
  page_->click(point.x, point.y, std::max(tapCount, 1));
  return true;
}

bool UIWebView::isPageBusy() const { return page_ && page_->isBusy(); }

bool UIWebView::showsWhileArriving() const { return loading_ && page_ && page_->isStreaming(); }

// Decides in order. Simulated mode is settled when not loading. Real mode is settled with no page
// or an engine error, or a page that started two or more loads itself. It is not settled while a
// link load is starting on a page that isn't busy. Loading counts as settled only while an alert
// waits or the page streams. Otherwise it is settled if the last load failed or the finished page
// is shown.
bool UIWebView::isSettled() const {
  if (!realPages_) return !loading_;
  // Nothing was asked of a page yet, or no page can show.
  if (!page_ || !engineError().empty()) return true;
  // A page that keeps loading by itself never comes to rest.
  if (page_->loadsStartedByThePage() >= 2) return true;
  const bool waitsForAlert = pageClient_ && pageClient_->showsAlert();
  // A link followed is about to load (unless the page is too busy to tell).
  if (page_->isStartingLoad() && !page_->isBusy()) return false;
  if (loading_) return waitsForAlert || page_->isStreaming();
  if (page_->isTakingInput() && !waitsForAlert) return false;
  // A size asked after a script changed the page comes before the page can be scrolled to it.
  if (page_->isMeasuring() && !waitsForAlert) return false;
  return lastLoadFailed_ || showsFinishedPage();
}

bool UIWebView::clickLinkWithText(const std::string& text) {
  if (!page_) return false;
  std::string literal;
  try {
    // JSON encoding turns the text into a quoted script literal with quotes and backslashes
    // escaped. The script clicks the first link whose trimmed text matches exactly, or else the
    // first link that contains the text.
    literal = nlohmann::json(text).dump();
  } catch (const nlohmann::json::exception&) {
    return false;  // not UTF-8: no link has that text
  }
  const auto result = page_->evaluateScript(
      "(function(t){var l=document.links,c=null;for(var i=0;i<l.length;i++){"
      "var s=(l[i].innerText||l[i].textContent||'').trim();if(s===t){c=l[i];break;}"
      "if(!c&&s.indexOf(t)>=0)c=l[i];}if(!c)return '';c.click();return 'clicked';})(" +
          literal + ")",
      kScriptTimeout);
  return result.value == "clicked";
}

std::shared_ptr<NSURL> UIWebView::URLOfPageAddress(const std::string& address) {
  // An address that does not parse is percent-escaped and tried once more; nullptr if that also
  // fails.
  if (auto url = NSURL::URLWithString(address)) return url;
  return NSURL::URLWithString(NSURL::percentEscapeAddress(address, true));
}

std::shared_ptr<UIWebView> UIWebView::selfPtr() { return uikit_internal::sharedOrAlias(this); }

void UIWebView::setPagesFinishByThemselves(bool v) { pagesFinishByThemselves() = v; }

// Returns false only on a delegate veto, which callers take as "record no history". When offline,
// failOffline runs and the call still returns true.
bool UIWebView::start(const std::shared_ptr<NSURLRequest>& request, UIWebViewNavigationType type) {
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->webView_shouldStartLoadWithRequest_navigationType(selfPtr(), request, type)) {
    return false;
  }
  if (offline(request)) {
    failOffline(request);
    return true;
  }
  request_ = request;
  loading_ = true;
  lastLoadFailed_ = false;
  // Each pending post carries this id. A later start, finish or fail changes loadId_, and any
  // older post then does nothing.
  const unsigned long id = ++loadId_;
  // about:blank is recorded when the request has no URL.
  loadedURLs_.push_back(request && request->URL() ? request->URL()->absoluteString() : "about:blank");
  std::weak_ptr<NSObject> weak = weak_from_this();
  UIWebView* raw = this;
  RunLoop::main().post([weak, raw, id] {
    auto self = weak.lock();
    if (!self || raw->loadId_ != id || !raw->loading_) return;
    if (auto d = raw->delegate()) d->webViewDidStartLoad(raw->selfPtr());
    // Finishing takes a second post, so didStartLoad and didFinishLoad arrive on separate run loop
    // turns.
    const bool byItself = raw->finishesByItself_.value_or(pagesFinishByThemselves());
    if (byItself) {
      RunLoop::main().post([weak, raw, id] {
        auto again = weak.lock();
        if (again && raw->loadId_ == id && raw->loading_) raw->finishLoad();
      });
    }
  });
  return true;
}

void UIWebView::loadRequest(const std::shared_ptr<NSURLRequest>& request) {
  if (!request) return;
  if (realPages_) {
    if (!request->URL()) return;
    if (!ensurePage()) return failWithoutEngine();
    // Offline in real mode, the delegate is still asked first. The failure follows only if it
    // agrees; having no delegate counts as agreeing.
    if (offline(request)) {
      // Asked as the page would ask before it loads, then failed.
      auto d = delegate();
      if (!d ||
          d->webView_shouldStartLoadWithRequest_navigationType(selfPtr(), request, UIWebViewNavigationTypeOther)) {
        failOffline(request);
      }
      return;
    }
    html_.reset();
    page_->loadURL(request->URL()->absoluteString());
    return;
  }
  if (start(request, UIWebViewNavigationTypeOther)) {
    html_.reset();
    // Drops forward history. For example, history [a,b,c] at index 1 plus a load of d gives
    // [a,b,d] at index 2.
    history_.resize(static_cast<std::size_t>(index_ + 1));
    history_.push_back(request);
    index_ = static_cast<long>(history_.size()) - 1;
  }
}

bool UIWebView::offline(const std::shared_ptr<NSURLRequest>& request) {
  return !DeviceNetwork::isConnected() && request && request->URL() &&
         DeviceNetwork::needsNetwork(request->URL()->absoluteString());
}

void UIWebView::failOffline(const std::shared_ptr<NSURLRequest>& request) {
  // As a phone's web view does: the load starts, then fails with the
  // not-connected error; what the page showed stays.
  request_ = request;
  // lastLoadFailed_ is left as it was until the post actually fails the load.
  loading_ = true;
  const unsigned long id = ++loadId_;
  auto error = DeviceNetwork::notConnectedError(request && request->URL() ? request->URL()->absoluteString() : "");
  std::weak_ptr<NSObject> weak = weak_from_this();
  UIWebView* raw = this;
  RunLoop::main().post([weak, raw, id, error] {
    auto self = weak.lock();
    if (!self || raw->loadId_ != id || !raw->loading_) return;
    if (auto d = raw->delegate()) d->webViewDidStartLoad(raw->selfPtr());
    // didStartLoad may have started another load or finished this one, so the id and flag are
    // checked again.
    if (raw->loadId_ != id || !raw->loading_) return;
    raw->loading_ = false;
    raw->lastLoadFailed_ = true;
    // Bumped so any other pending post for this load does nothing.
    ++raw->loadId_;
    if (auto d = raw->delegate()) d->webView_didFailLoadWithError(raw->selfPtr(), error);
  });
}

void UIWebView::loadHTMLString_baseURL(const std::string& html, const std::shared_ptr<NSURL>& baseURL) {
  if (realPages_) {
    if (!ensurePage()) return failWithoutEngine();
    // html_ is set only after ensurePage succeeds; in simulated mode it is set only when start
    // accepts.
    html_ = html;
    page_->loadHTML(html, baseURL ? baseURL->absoluteString() : std::string());
    return;
  }
  auto request = NSURLRequest::requestWithURL(baseURL);
  if (start(request, UIWebViewNavigationTypeOther)) html_ = html;
}

bool UIWebView::canGoBack() const {
  if (realPages_) return page_ && page_->canGoBack();
  return index_ > 0;
}

bool UIWebView::canGoForward() const {
  if (realPages_) return page_ && page_->canGoForward();
  return index_ + 1 < static_cast<long>(history_.size());
}

void UIWebView::goBack() {
  if (realPages_) {
    if (page_ && page_->canGoBack()) page_->goBack();
    return;
  }
  if (!canGoBack()) return;
  // index_ moves back only after start accepts the earlier request.
  if (start(history_[static_cast<std::size_t>(index_ - 1)], UIWebViewNavigationTypeBackForward)) --index_;
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  // Every script is recorded, in either mode and whether or not it runs.
  scripts_.push_back(script);
  if (realPages_) {
    if (!ensurePage()) return "";
    auto result = page_->evaluateScript(script, kScriptTimeout);
    // A script that throws answers "" as the platform's does; a busy page runs
    // it later. Only a page that kept the caller waiting is told of.
    if (result.failure == WebScriptResult::Failure::Late) NSLog("web page script failed: " + result.error);
    return result.value;
  }
  // In simulated mode, scriptHandler_ answers if set, else the empty string.
  return scriptHandler_ ? scriptHandler_(script) : std::string();
}

void UIWebView::finishLoad() {
  // Does nothing in real mode or when no load is pending. Bumping loadId_ makes the pending finish
  // post do nothing.
  if (!loading_ || realPages_) return;
  auto keep = weak_from_this().lock();
  loading_ = false;
  ++loadId_;
  if (auto d = delegate()) d->webViewDidFinishLoad(selfPtr());
}

void UIWebView::failLoad(const std::shared_ptr<NSError>& error) {
  // Same guards as finishLoad; also marks the load failed for isSettled.
  if (!loading_ || realPages_) return;
  auto keep = weak_from_this().lock();
  loading_ = false;
  lastLoadFailed_ = true;
  ++loadId_;
  if (auto d = delegate()) d->webView_didFailLoadWithError(selfPtr(), error);
}

bool UIWebView::clickLink(const std::shared_ptr<NSURL>& url) {
  // Simulated mode only; real pages follow links through clicks on the page.
  if (!url || realPages_) return false;
  auto request = NSURLRequest::requestWithURL(url);
  if (!start(request, UIWebViewNavigationTypeLinkClicked)) return false;
  html_.reset();
  history_.resize(static_cast<std::size_t>(index_ + 1));
  history_.push_back(request);
  index_ = static_cast<long>(history_.size()) - 1;
  return true;
}
