#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"

class NSURL;
class RUVKModel;
class UIWebView;

// The article page for one record: loads its URL in a web view. Favourites,
// comments and sharing come with the full article page.
class GWebViewController : public KDBaseViewController {
 public:
  GWebViewController() = default;

  // The record shown (its id, name and picture).
  const std::shared_ptr<RUVKModel>& dataObj() const { return dataObj_; }
  void setDataObj(std::shared_ptr<RUVKModel> record) { dataObj_ = std::move(record); }
  // The favourite type stored with the page: 1 for a video item, 0 otherwise.
  long collectionType() const { return collectionType_; }
  void setCollectionType(long type) { collectionType_ = type; }
  // The page address.
  const std::shared_ptr<NSURL>& URL() const { return URL_; }
  void setURL(std::shared_ptr<NSURL> url) { URL_ = std::move(url); }
  // An HTML text loaded instead of the URL when set.
  const std::optional<std::string>& html() const { return html_; }
  void setHtml(std::optional<std::string> html) { html_ = std::move(html); }

  // The web view (made when the view loads).
  const std::shared_ptr<UIWebView>& webView() const { return webView_; }

  void viewDidLoad() override;

 private:
  std::shared_ptr<RUVKModel> dataObj_;
  long collectionType_ = 0;
  std::shared_ptr<NSURL> URL_;
  std::optional<std::string> html_;
  std::shared_ptr<UIWebView> webView_;
};
