#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"
#include "uikit/UIWebView.h"

class NSURL;

// The plain web-page screen: a white web view loading an HTML text or else a
// web address, titled with curtitle each time it is about to show. The page
// plays its media in line, switches the network-activity indicator on while
// it loads, and follows only web links.
class LiveWebViewPlayerViewController : public KDBaseViewController, public UIWebViewDelegate {
 public:
  LiveWebViewPlayerViewController() = default;

  const std::shared_ptr<NSURL>& URL() const { return URL_; }
  void setURL(std::shared_ptr<NSURL> url) { URL_ = std::move(url); }
  const std::optional<std::string>& curtitle() const { return curtitle_; }
  void setCurtitle(std::optional<std::string> title) { curtitle_ = std::move(title); }
  const std::optional<std::string>& html() const { return html_; }
  void setHtml(std::optional<std::string> html) { html_ = std::move(html); }
  const std::shared_ptr<UIWebView>& webView() const { return webView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // UIWebViewDelegate:
  // Only http, https and the page's own "about:blank" load.
  bool webView_shouldStartLoadWithRequest_navigationType(const std::shared_ptr<UIWebView>& webView,
                                                         const std::shared_ptr<NSURLRequest>& request,
                                                         UIWebViewNavigationType navigationType) override;
  void webViewDidStartLoad(const std::shared_ptr<UIWebView>& webView) override;
  void webViewDidFinishLoad(const std::shared_ptr<UIWebView>& webView) override;
  void webView_didFailLoadWithError(const std::shared_ptr<UIWebView>& webView,
                                    const std::shared_ptr<NSError>& error) override;

 private:
  std::shared_ptr<NSURL> URL_;
  std::optional<std::string> curtitle_;
  std::optional<std::string> html_;
  std::shared_ptr<UIWebView> webView_;
};
