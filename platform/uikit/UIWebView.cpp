#include "uikit/UIWebView.h"

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UIScrollView.h"

namespace {
bool& pagesFinishByThemselves() {
  static bool v = true;
  return v;
}
}  // namespace

UIWebView::UIWebView() : UIWebView(CGRectZero) {}

UIWebView::UIWebView(const CGRect& frame) : UIView(frame) {
  scrollView_ = std::make_shared<UIScrollView>(bounds());
  scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  addSubview(scrollView_);
}

UIWebView::~UIWebView() = default;

std::shared_ptr<UIWebView> UIWebView::selfPtr() { return uikit_internal::sharedOrAlias(this); }

void UIWebView::setPagesFinishByThemselves(bool v) { pagesFinishByThemselves() = v; }

bool UIWebView::start(const std::shared_ptr<NSURLRequest>& request, UIWebViewNavigationType type) {
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->webView_shouldStartLoadWithRequest_navigationType(selfPtr(), request, type)) {
    return false;
  }
  request_ = request;
  loading_ = true;
  const unsigned long id = ++loadId_;
  loadedURLs_.push_back(request && request->URL() ? request->URL()->absoluteString() : "about:blank");
  std::weak_ptr<NSObject> weak = weak_from_this();
  UIWebView* raw = this;
  RunLoop::main().post([weak, raw, id] {
    auto self = weak.lock();
    if (!self || raw->loadId_ != id || !raw->loading_) return;
    if (auto d = raw->delegate()) d->webViewDidStartLoad(raw->selfPtr());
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
  if (start(request, UIWebViewNavigationTypeOther)) {
    html_.reset();
    history_.resize(static_cast<std::size_t>(index_ + 1));
    history_.push_back(request);
    index_ = static_cast<long>(history_.size()) - 1;
  }
}

void UIWebView::loadHTMLString_baseURL(const std::string& html, const std::shared_ptr<NSURL>& baseURL) {
  auto request = NSURLRequest::requestWithURL(baseURL);
  if (start(request, UIWebViewNavigationTypeOther)) html_ = html;
}

void UIWebView::stopLoading() {
  loading_ = false;
  ++loadId_;
}

void UIWebView::reload() {
  if (request_) start(request_, UIWebViewNavigationTypeReload);
}

void UIWebView::goBack() {
  if (!canGoBack()) return;
  if (start(history_[static_cast<std::size_t>(index_ - 1)], UIWebViewNavigationTypeBackForward)) --index_;
}

void UIWebView::goForward() {
  if (!canGoForward()) return;
  if (start(history_[static_cast<std::size_t>(index_ + 1)], UIWebViewNavigationTypeBackForward)) ++index_;
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  return scriptHandler_ ? scriptHandler_(script) : std::string();
}

void UIWebView::finishLoad() {
  if (!loading_) return;
  auto keep = weak_from_this().lock();
  loading_ = false;
  ++loadId_;
  if (auto d = delegate()) d->webViewDidFinishLoad(selfPtr());
}

void UIWebView::failLoad(const std::shared_ptr<NSError>& error) {
  if (!loading_) return;
  auto keep = weak_from_this().lock();
  loading_ = false;
  ++loadId_;
  if (auto d = delegate()) d->webView_didFailLoadWithError(selfPtr(), error);
}

bool UIWebView::clickLink(const std::shared_ptr<NSURL>& url) {
  if (!url) return false;
  auto request = NSURLRequest::requestWithURL(url);
  if (!start(request, UIWebViewNavigationTypeLinkClicked)) return false;
  html_.reset();
  history_.resize(static_cast<std::size_t>(index_ + 1));
  history_.push_back(request);
  index_ = static_cast<long>(history_.size()) - 1;
  return true;
}
