/*
 * Builds the web view when the screen's view loads and serves as that view's delegate. viewDidLoad
 * loads the HTML text when one is set, otherwise the URL if it is a web address; with neither, the
 * view stays blank. The delegate callbacks filter navigation and drive the shared network-activity
 * indicator: the start callback turns it on, and either the finish or the failure callback turns
 * it off.
 */
#include "broadcast/LiveWebViewPlayerViewController.h"

#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIApplication.h"

void LiveWebViewPlayerViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  const CGSize size = view()->frame().size;
  webView_ = std::make_shared<UIWebView>(CGRectMake(0, 0, size.width, size.height));
  // shared_from_this requires that the screen is already owned by a shared_ptr when its view
  // loads.
  webView_->setDelegate(std::dynamic_pointer_cast<UIWebViewDelegate>(shared_from_this()));
  webView_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleBottomMargin);
  webView_->setBackgroundColor(UIColor::whiteColor());
  view()->addSubview(webView_);
  // When both are set, the HTML text wins and URL_ is ignored.
  if (html_) {
    webView_->loadHTMLString_baseURL(*html_, nullptr);
  } else if (URL_ && URL_->isHTTPURL()) {
    // Scanned or configured addresses are opened only when they are web addresses.
    webView_->loadRequest(NSURLRequest::requestWithURL(URL_));
  }
}

void LiveWebViewPlayerViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  // This runs on every appearance, so a title changed while the screen was hidden shows the next
  // time it appears.
  if (curtitle_) setTitle(*curtitle_);
}

bool LiveWebViewPlayerViewController::webView_shouldStartLoadWithRequest_navigationType(
    const std::shared_ptr<UIWebView>&, const std::shared_ptr<NSURLRequest>& request, UIWebViewNavigationType) {
  // The screen's own HTML text loads without an address.
  auto url = request ? request->URL() : nullptr;
  if (!url) return true;
  // Another scheme would hand the link to the telephone, the file system or
  // another application.
  return url->isHTTPURL() || url->absoluteString() == "about:blank";
}

void LiveWebViewPlayerViewController::webViewDidStartLoad(const std::shared_ptr<UIWebView>& webView) {
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true);
  // Inline playback is set again at each load start, before the page's media begins.
  webView->setAllowsInlineMediaPlayback(true);
}

void LiveWebViewPlayerViewController::webViewDidFinishLoad(const std::shared_ptr<UIWebView>&) {
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}

void LiveWebViewPlayerViewController::webView_didFailLoadWithError(const std::shared_ptr<UIWebView>&,
                                                                   const std::shared_ptr<NSError>&) {
  // A failed load turns the indicator off too; otherwise it would stay on after the error.
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}
