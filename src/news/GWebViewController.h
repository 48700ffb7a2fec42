#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "framework/PanelInFront.h"
#include "kits/ShareService.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIWebView.h"

class CustomBarItem;
class NSURL;
class RUVKModel;
class UITapGestureRecognizer;
class UIView;
class ValuePopupSlider;

// The article page for one portal item: the portal's page in a web view over
// a bar of four icon buttons (share, comments, favourite, font size). A tap
// on a picture of the page shows all the page's pictures in the photo
// browser. The page sets no title of its own.
class GWebViewController : public KDBaseViewController,
                           public UIWebViewDelegate,
                           public UIGestureRecognizerDelegate,
                           public ShareSheetDelegate,
                           public PanelInFront {
 public:
  // User-defaults key of the font scale last chosen (1.0: the page's own size).
  static constexpr const char* kShowFontSizeKey = "showfontsize";
  // Posted (object: the record) once the item has left the favourites.
  static constexpr const char* kDisableCollectionItemNotification = "disableCollecitonItem";
  // The scheme of the requests a tapped picture makes.
  static constexpr const char* kImagePreviewScheme = "image-preview";
  static constexpr const char* kImageSeparator = "@;@@";

  GWebViewController() = default;

  // --- Set by the creator before the view loads ---
  const std::shared_ptr<RUVKModel>& dataObj() const { return dataObj_; }
  void setDataObj(std::shared_ptr<RUVKModel> record) { dataObj_ = std::move(record); }
  // The favourite type stored with the item (0 news, 1 video, 4 to 7 by column kind).
  long collectionType() const { return collectionType_; }
  void setCollectionType(long type) { collectionType_ = type; }
  const std::shared_ptr<NSURL>& URL() const { return URL_; }
  void setURL(std::shared_ptr<NSURL> url) { URL_ = std::move(url); }
  // An HTML text loaded instead of the URL when set.
  const std::optional<std::string>& html() const { return html_; }
  void setHtml(std::optional<std::string> html) { html_ = std::move(html); }

  // --- Made when the view loads ---
  const std::shared_ptr<UIWebView>& webView() const { return webView_; }
  const std::shared_ptr<UIView>& ctabBar() const { return ctabBar_; }
  const std::shared_ptr<CustomBarItem>& shareBtn() const { return shareBtn_; }
  const std::shared_ptr<CustomBarItem>& commentBtn() const { return commentBtn_; }
  const std::shared_ptr<CustomBarItem>& favorBtn() const { return favorBtn_; }
  const std::shared_ptr<CustomBarItem>& fontBtn() const { return fontBtn_; }
  const std::shared_ptr<UIView>& fontSetting() const { return fontSetting_; }
  const std::shared_ptr<ValuePopupSlider>& slider() const { return slider_; }
  int clickTimes() const { return clickTimes_; }
  bool isCollected() const { return isCollected_; }

  // --- Actions ---
  // The four bar buttons, by the sender's tag (1 share, 2 comments, 3 favourite, 4 font).
  void itemAction(const std::shared_ptr<NSObject>& sender);
  void itemCollected(const std::shared_ptr<NSObject>& sender);
  void CollectItem(const std::shared_ptr<NSObject>& sender);
  void DisableCollectItem(const std::shared_ptr<NSObject>& sender);
  // Hides the font panel when it shows, storing the chosen scale.
  void hideFontSet();
  // Applies the slider's scale to the page's text.
  void fontAdjust();
  // The font panel, when it shows, closed as a touch on the page closes it.
  bool closePanelInFront() override;

  void viewDidLoad() override;

  // --- Web view ---
  bool webView_shouldStartLoadWithRequest_navigationType(const std::shared_ptr<UIWebView>& webView,
                                                         const std::shared_ptr<NSURLRequest>& request,
                                                         UIWebViewNavigationType navigationType) override;
  void webViewDidStartLoad(const std::shared_ptr<UIWebView>& webView) override;
  void webViewDidFinishLoad(const std::shared_ptr<UIWebView>& webView) override;
  void webView_didFailLoadWithError(const std::shared_ptr<UIWebView>& webView,
                                    const std::shared_ptr<NSError>& error) override;
  // Every touch on the page closes the font panel; the recognizer takes none.
  bool gestureRecognizer_shouldReceiveTouch(const std::shared_ptr<UIGestureRecognizer>& recognizer,
                                            const std::shared_ptr<UITouch>& touch) override;
  void didFinishShareWithResponse(const std::shared_ptr<ShareResponse>& response) override;

  // --- Helpers of the page (public for their tests) ---
  // The script that makes every picture of the page report the list of
  // pictures and itself through an "image-preview:" request.
  static const std::string& imagePreviewScript();
  // The "%f%%" text-size script of a scale.
  static std::string fontAdjustScript(float scale);
  // Escapes what cannot stand in a URL; complete %XX escapes are kept.
  static std::string escapeForURL(const std::string& text);
  // The photos of an "image-preview:" address (http and https pictures, in
  // order) and the index of the tapped one (its last occurrence, else 0).
  struct ImagePreview {
    std::vector<std::string> pictures;
    unsigned long index = 0;
  };
  static ImagePreview imagePreviewOfURL(const std::string& absoluteURL);
  // The address shared for the item: the link with "username" and
  // "password" query items left out, followed by "&flag=1".
  static std::string shareLinkForURL(const std::string& absoluteURL);

 private:
  void showShareSheet();
  void showComments();
  void showImagePreview(const std::string& absoluteURL);
  void moveFontPanel(double y);
  std::shared_ptr<GWebViewController> selfPtr();

  std::shared_ptr<RUVKModel> dataObj_;
  long collectionType_ = 0;
  std::shared_ptr<NSURL> URL_;
  std::optional<std::string> html_;
  std::shared_ptr<UIWebView> webView_;
  std::shared_ptr<UIView> ctabBar_;
  std::shared_ptr<CustomBarItem> shareBtn_, commentBtn_, favorBtn_, fontBtn_;
  std::shared_ptr<UIView> fontSetting_;
  std::shared_ptr<ValuePopupSlider> slider_;
  std::shared_ptr<UITapGestureRecognizer> tapRecognizer_;
  int clickTimes_ = 0;
  bool isCollected_ = false;
};
