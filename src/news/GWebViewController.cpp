#include "news/GWebViewController.h"

#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "portal/RUVKModel.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIWebView.h"

void GWebViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  if (dataObj_ && dataObj_->name) setTitle(*dataObj_->name);
  webView_ = std::make_shared<UIWebView>(view()->bounds());
  webView_->setBackgroundColor(UIColor::whiteColor());
  webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  view()->addSubview(webView_);
  if (html_) {
    webView_->loadHTMLString_baseURL(*html_, nullptr);
  } else if (URL_ && URL_->isHTTPURL()) {
    // Only web addresses are opened: a pushed id cannot make this a file or script URL.
    webView_->loadRequest(NSURLRequest::requestWithURL(URL_));
  }
}
