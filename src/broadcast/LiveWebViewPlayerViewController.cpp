#include "broadcast/LiveWebViewPlayerViewController.h"

#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIApplication.h"

void LiveWebViewPlayerViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  webView_ = std::make_shared<UIWebView>(view()->bounds());
  webView_->setBackgroundColor(UIColor::whiteColor());
  webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  webView_->setDelegate(std::dynamic_pointer_cast<UIWebViewDelegate>(shared_from_this()));
  view()->addSubview(webView_);
  if (html_) {
    webView_->loadHTMLString_baseURL(*html_, nullptr);
  } else if (URL_ && URL_->isHTTPURL()) {
    // Scanned or configured addresses are opened only when they are web addresses.
    webView_->loadRequest(NSURLRequest::requestWithURL(URL_));
  }
}

void LiveWebViewPlayerViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  if (curtitle_) setTitle(*curtitle_);
}

void LiveWebViewPlayerViewController::webViewDidStartLoad(const std::shared_ptr<UIWebView>&) {
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true);
}

void LiveWebViewPlayerViewController::webViewDidFinishLoad(const std::shared_ptr<UIWebView>&) {
  if (URL_) UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}

void LiveWebViewPlayerViewController::webView_didFailLoadWithError(const std::shared_ptr<UIWebView>&,
                                                                   const std::shared_ptr<NSError>&) {
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}
