/*
 * Shows one article in a web view with a four-button bar below it (share, comments, favourite,
 * font size) and a font panel that slides in. viewDidLoad builds the views, reads the favourite
 * state through the app's database queue, and loads either the given HTML or an http(s) address.
 * After each load the text size is set from the slider, and a script makes a tap on any image
 * navigate to the image-preview scheme; the load filter catches that and opens a photo browser.
 * clickTimes_ is 1 while the font panel is open and 0 while it is closed. Tabs 1 to 3 and any
 * touch on the page close the panel and store the slider value.
 */
#include "news/GWebViewController.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/StringText.h"
#include "framework/CustomBarItem.h"
#include "framework/UIViewController+PhotoBrowser.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/BrowserPhoto.h"
#include "kits/DatabaseQueue.h"
#include "kits/ValuePopupSlider.h"
#include "news/VQCommentListViewController.h"
#include "portal/DRQDatabase.h"
#include "portal/FCUtil.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQActiveVoeteObj.h"
#include "portal/VQActiveVoteImgObj.h"
#include "portal/VQCollectObj.h"
#include "shell/AppDelegate.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIApplication.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITapGestureRecognizer.h"

namespace {

constexpr double kArticleBarHeight = 49;
constexpr double kArticleFontPanelHeight = 50;
constexpr double kArticleFontPanelAnimation = 0.3;
// The slider's range is 0.75 to 1.75, shown as a percentage.
constexpr float kArticleFontMinimum = 0.75f;
constexpr float kArticleFontMaximum = 1.75f;
// Upper bound for accepting a stored size when the view loads; the lower bound is the slider
// minimum.
constexpr float kArticleStoredFontLimit = 2.0f;

// An http or https address whose host is a name or an address: a host the
// page escaped (brackets or spaces in a bad address) names no server.
bool articleIsWebAddress(const std::string& text) {
  // Anything that does not parse, is not http(s), or has no host or an empty host fails here.
  auto url = NSURL::URLWithString(text);
  if (!url || !url->isHTTPURL() || !url->host() || url->host()->empty()) return false;
  const std::string& host = *url->host();
  // A bracketed host needs at least one inner character and a closing bracket. Example: "[::1]"
  // passes, while "[::1%25x]" fails on '%'.
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (std::size_t i = 1; i + 1 < host.size(); ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.') return false;
    }
    return true;
  }
  // Example: "img.cdn-1.net" passes, while "a b" or "a%20b" fails.
  for (const char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

}  // namespace

// shared_from_this requires the controller to be owned by a shared_ptr already; the cast gives the
// derived pointer that the delegate and target setters take.
std::shared_ptr<GWebViewController> GWebViewController::selfPtr() {
  return std::dynamic_pointer_cast<GWebViewController>(shared_from_this());
}

// ---------------------------------------------------------------- view

void GWebViewController::viewDidLoad() {
  // The base class runs first so that view() and its bounds are ready.
  KDBaseViewController::viewDidLoad();
  auto self = selfPtr();
  // The state is reset before itemCollected reads the database further down.
  isCollected_ = false;
  setAutomaticallyAdjustsScrollViewInsets(false);
  const CGSize size = view()->bounds().size;
  const double W = size.width;
  const double H = size.height;

  // The page fills the view except for the bottom 50 points.
  webView_ = std::make_shared<UIWebView>(CGRect{0, 0, W, H - 50});
  webView_->setDelegate(std::static_pointer_cast<UIWebViewDelegate>(self));
  // The page follows the view's height alone: with a flexible bottom margin too, the view's
  // shrinking under the navigation bar would be shared between the two and the page would run
  // under the bar at the bottom.
  webView_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
  webView_->setBackgroundColor(UIColor::whiteColor());
  view()->addSubview(webView_);
  clickTimes_ = 0;

  // The one-point line at H-114 sits directly above the bar, which starts at H-113 and is 49 high.
  auto line = std::make_shared<UIView>(CGRect{0, H - 114, W, 1});
  line->setBackgroundColor(UIColor::grayColor());
  view()->addSubview(line);

  ctabBar_ = std::make_shared<UIView>(CGRect{0, H - 113, W, kArticleBarHeight});
  ctabBar_->setBackgroundColor(UIColor_QELA::bgGrayColor());
  // Example: W = 375 gives items 93 wide at x = 0, 93, 186 and 279.
  const double itemWidth = std::floor(W * 0.25);
  // The lambda captures by reference and is used only inside this method. Each tag sets the item's
  // slot and is the value itemAction switches on.
  auto makeItem = [&](long tag, const char* normal, const char* pressed, const char* selected) {
    auto item = std::make_shared<CustomBarItem>(
        CGRect{itemWidth * static_cast<double>(tag - 1), 0, itemWidth, kArticleBarHeight}, UIImage::imageNamed(normal),
        UIImage::imageNamed(pressed), selected ? UIImage::imageNamed(selected) : nullptr, tag);
    item->setHighlighted(false);
    item->addTarget_action_forControlEvents(self, &GWebViewController::itemAction, UIControlEventTouchUpInside);
    ctabBar_->addSubview(item);
    return item;
  };
  shareBtn_ = makeItem(1, "tabbar_share", "tabbar_share_press", nullptr);
  commentBtn_ = makeItem(2, "tabbar_comment", "tabbar_comment_press", nullptr);
  favorBtn_ = makeItem(3, "tabbar_favor", "tabbar_favor_press", "tabbar_favor_selected");
  fontBtn_ = makeItem(4, "tabbar_font", "tabbar_font_press", nullptr);
  view()->addSubview(ctabBar_);

  // This call must come after favorBtn_ is created, because itemCollected updates the button only
  // when it exists.
  itemCollected(self);

  // The panel starts at H-50, right under the web view's bottom edge.
  fontSetting_ = std::make_shared<UIView>(CGRect{0, H - 50, W, kArticleFontPanelHeight});
  fontSetting_->setBackgroundColor(UIColor::grayColor());
  auto label = std::make_shared<UILabel>(CGRect{10, 10, 80, 30});
  label->setText(std::string("字体大小"));
  fontSetting_->addSubview(label);
  slider_ = std::make_shared<ValuePopupSlider>(CGRect{100, 10, W - 120, 30});
  slider_->setNumberStyle(ValuePopupNumberStylePercent);
  slider_->setFont(UIFont::fontWithName_size("Futura-CondensedExtraBold", 26));
  slider_->setPopUpViewAnimatedColors({UIColor::purpleColor(), UIColor::redColor(), UIColor::orangeColor()});
  slider_->setMinimumValue(kArticleFontMinimum);
  slider_->setMaximumValue(kArticleFontMaximum);
  const float stored = NSUserDefaults::standardUserDefaults().floatForKey(kShowFontSizeKey);
  // Example: a stored 1.25 is used as it is. A stored 0 or 3 falls outside 0.75 to 2.0 and gives
  // 1.0.
  slider_->setValue(stored >= kArticleFontMinimum && stored <= kArticleStoredFontLimit ? stored : 1.0f);
  // Each change of the slider value runs fontAdjust, which resizes the page text at once.
  slider_->addTarget_action_forControlEvents(self, &GWebViewController::fontAdjust, UIControlEventValueChanged);
  fontSetting_->addSubview(slider_);
  view()->addSubview(fontSetting_);

  // Only web addresses are opened: a pushed or stored id cannot make this a file or app URL.
  if (html_) {
    webView_->loadHTMLString_baseURL(*html_, nullptr);
  } else if (URL_ && URL_->isHTTPURL()) {
    webView_->loadRequest(NSURLRequest::requestWithURL(URL_));
  }

  // Its delegate always returns false (see gestureRecognizer_shouldReceiveTouch), so the
  // recognizer only serves to close the font panel when the page is touched.
  tapRecognizer_ = std::make_shared<UITapGestureRecognizer>();
  tapRecognizer_->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self));
  webView_->addGestureRecognizer(tapRecognizer_);
}

// ---------------------------------------------------------------- bar

void GWebViewController::itemAction(const std::shared_ptr<NSObject>& sender) {
  // Senders that are not views are ignored; the tag set in viewDidLoad chooses the action.
  auto item = std::dynamic_pointer_cast<UIView>(sender);
  if (!item) return;
  // This strong reference keeps the controller alive while a handler pushes or presents something.
  auto keep = selfPtr();
  switch (item->tag()) {
    case 1:
      hideFontSet();
      showShareSheet();
      break;
    case 2:
      hideFontSet();
      showComments();
      break;
    case 3:
      hideFontSet();
      // Which call runs depends on isCollected_, which the database checks keep up to date.
      if (!isCollected_) {
        CollectItem(keep);
      } else {
        DisableCollectItem(keep);
      }
      break;
    case 4:
      // This toggles between 0 and 1. Example: with H = 600 the panel goes to y = 500 when opened
      // and to y = 614, below the view, when closed. Closing through this tab does not store the
      // slider value.
      clickTimes_ = clickTimes_ != 1 ? 1 : 0;
      moveFontPanel(clickTimes_ == 1 ? view()->bounds().size.height - 100 : view()->bounds().size.height + 14);
      break;
    default:
      break;
  }
}

void GWebViewController::moveFontPanel(double y) {
  auto panel = fontSetting_;
  // Only y changes. The width is kept and the height stays 50.
  const CGRect frame{0, y, panel->frame().size.width, kArticleFontPanelHeight};
  // The panel and the frame are captured by value, so the animation block does not refer back to
  // the controller.
  UIView::animateWithDuration_animations(kArticleFontPanelAnimation, [panel, frame] { panel->setFrame(frame); });
}

void GWebViewController::hideFontSet() {
  // This does nothing unless the panel is open. It stores the slider value before moving the panel
  // away.
  if (clickTimes_ != 1) return;
  NSUserDefaults::standardUserDefaults().setFloat_forKey(static_cast<float>(slider_->value()), kShowFontSizeKey);
  moveFontPanel(view()->bounds().size.height + 14);
  clickTimes_ = 0;
}

bool GWebViewController::closePanelInFront() {
  // Returns true only when an open panel was closed by this call.
  if (clickTimes_ != 1) return false;
  hideFontSet();
  return true;
}

void GWebViewController::fontAdjust() {
  // Both views are null before viewDidLoad, so an early call does nothing.
  if (!webView_ || !slider_) return;
  webView_->stringByEvaluatingJavaScriptFromString(fontAdjustScript(static_cast<float>(slider_->value())));
}

std::string GWebViewController::fontAdjustScript(float scale) {
  const float percent = scale * 100.0f;
  char script[160];
  // Example: scale 1.25 gives 125, which prints as '125.000000%'; the doubled % writes a literal
  // percent sign.
  std::snprintf(script, sizeof script, "document.getElementById('contentShow').style.webkitTextSizeAdjust= '%f%%'",
                static_cast<double>(percent));
  return script;
}

// ---------------------------------------------------------------- favourites

void GWebViewController::itemCollected(const std::shared_ptr<NSObject>&) {
  // found stays false without a queue or an item id, which leaves the button unselected.
  bool found = false;
  auto delegate = AppDelegate::sharedDelegate();
  auto queue = delegate ? delegate->dbqueue() : nullptr;
  const auto key = VQCollectObj::itemIdOf(dataObj_.get());
  if (queue && key) {
    const std::string itemId = *key;
    queue->inDatabase([&](Database& db) { found = DRQDatabase::isCollected(db, itemId); });
  }
  isCollected_ = found;
  if (favorBtn_) favorBtn_->setSelected(found);
}

void GWebViewController::CollectItem(const std::shared_ptr<NSObject>&) {
  bool done = false;
  auto delegate = AppDelegate::sharedDelegate();
  auto queue = delegate ? delegate->dbqueue() : nullptr;
  // An item without an id could never be found or removed again: it is not stored.
  const auto key = VQCollectObj::itemIdOf(dataObj_.get());
  if (queue && key) {
    const std::string itemId = *key;
    // The id, name, picture and type are copied into locals before the database block runs.
    const std::string name = dataObj_->name.value_or("");
    const std::string picture = dataObj_->basepicurl.value_or("");
    const long long type = collectionType_;
    queue->inDatabase([&](Database& db) { done = DRQDatabase::insertCollection(db, itemId, type, name, picture); });
  }
  // Any failure, whether no queue, no id or a failed insert, shows the notice and leaves the state
  // and the button as they were.
  if (!done) {
    FCUtil::showTopInfo("收藏失败");
    return;
  }
  isCollected_ = true;
  favorBtn_->setSelected(true);
  FCUtil::showTopInfo("收藏成功");
}

void GWebViewController::DisableCollectItem(const std::shared_ptr<NSObject>&) {
  bool done = false;
  auto delegate = AppDelegate::sharedDelegate();
  auto queue = delegate ? delegate->dbqueue() : nullptr;
  const auto key = VQCollectObj::itemIdOf(dataObj_.get());
  if (queue && key) {
    const std::string itemId = *key;
    queue->inDatabase([&](Database& db) { done = DRQDatabase::deleteCollection(db, itemId); });
  }
  // The state is unchanged on failure, in the same way as CollectItem.
  if (!done) {
    FCUtil::showTopInfo("取消失败");
    return;
  }
  favorBtn_->setSelected(false);
  isCollected_ = false;
  // The notification is posted only after a successful delete, and carries the article object.
  NSNotificationCenter::defaultCenter().postNotificationName(kDisableCollectionItemNotification, dataObj_);
  FCUtil::showTopInfo("取消收藏");
}

// ---------------------------------------------------------------- sharing

std::string GWebViewController::shareLinkForURL(const std::string& absoluteURL) {
  // The query's "username" and "password" items never leave the device.
  std::string base = absoluteURL;
  // The fragment is split off first so that its text is never read as part of the query.
  std::string fragment;
  if (const auto hash = base.find('#'); hash != std::string::npos) {
    fragment = base.substr(hash);
    base.resize(hash);
  }
  std::string link = base;
  if (const auto question = base.find('?'); question != std::string::npos) {
    link = base.substr(0, question);
    std::string kept;
    for (const auto& item : StringText::split(base.substr(question + 1), "&")) {
      const std::string key = StringText::lowercase(NSURL::percentDecode(item.substr(0, item.find('=')), true));
      if (key == "username" || key == "password") continue;
      kept += (kept.empty() ? "" : "&") + item;
    }
    if (!kept.empty()) link += "?" + kept;
  }
  // The flag is added after the fragment even when no query is left; an empty input gives
  // "&flag=1".
  return link + fragment + "&flag=1";
}

void GWebViewController::showShareSheet() {
  auto self = selfPtr();
  // Without an article object the share text is empty.
  const std::string text = dataObj_ ? dataObj_->name.value_or("") : "";
  std::string link;
  // Both vote types build their link from the object's mid instead of the page address.
  const bool vote =
      std::dynamic_pointer_cast<VQActiveVoeteObj>(dataObj_) || std::dynamic_pointer_cast<VQActiveVoteImgObj>(dataObj_);
  if (vote) {
    link = FCUtil::activeVoteWebUrlStringWithID(dataObj_->mid) + "&flag=1";
  } else {
    link = shareLinkForURL(URL_ ? URL_->absoluteString() : "");
  }
  auto share = ShareService::shared();
  // The same link is set for four platforms; SMS is offered in the sheet but gets no URL here.
  for (const char* platform :
       {SharePlatformWechatSession, SharePlatformWechatTimeline, SharePlatformQQ, SharePlatformQzone}) {
    share->setURL_forPlatform(link, platform);
  }
  // The delegate is passed as a weak pointer, so the sheet does not keep the controller alive.
  share->presentSnsIconSheetView(
      self, Settings::value(Settings::kShareAppKey).value_or(""), text, UIImage::imageNamed("icon.png"),
      {SharePlatformWechatSession, SharePlatformWechatTimeline, SharePlatformQQ, SharePlatformQzone, SharePlatformSms},
      std::weak_ptr<ShareSheetDelegate>(self));
}

void GWebViewController::didFinishShareWithResponse(const std::shared_ptr<ShareResponse>& response) {
  // Failed or missing responses are ignored, and only success is logged.
  if (!response || response->responseCode != ShareResponseCodeSuccess) return;
  NSLog("share to sns name is " + response->firstPlatformName().value_or("(null)"));
}

// ---------------------------------------------------------------- comments

void GWebViewController::showComments() {
  auto nav = navigationController();
  // Without a navigation controller nothing is shown.
  if (!nav) return;
  auto comments = std::make_shared<VQCommentListViewController>();
  comments->setObj(dataObj_);
  nav->pushViewController_animated(comments, true);
}

// ---------------------------------------------------------------- web view

bool GWebViewController::webView_shouldStartLoadWithRequest_navigationType(const std::shared_ptr<UIWebView>&,
                                                                           const std::shared_ptr<NSURLRequest>& request,
                                                                           UIWebViewNavigationType) {
  auto url = request ? request->URL() : nullptr;
  if (!url) return true;  // HTML without a base address
  // The scheme is compared in lowercase; a URL with no scheme compares as an empty string and is
  // refused below.
  const std::string scheme = StringText::lowercase(url->scheme().value_or(""));
  if (scheme == kImagePreviewScheme) {
    showImagePreview(url->absoluteString());
    // Returning false cancels the navigation, so the article stays on screen while the browser
    // opens.
    return false;
  }
  // Pages and blank frames only: files, telephone numbers and other
  // applications are not opened from a portal page.
  return scheme == "http" || scheme == "https" || scheme == "about";
}

void GWebViewController::webViewDidStartLoad(const std::shared_ptr<UIWebView>& webView) {
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true);
  // Inline media playback is switched on again each time a load starts.
  if (webView) webView->setAllowsInlineMediaPlayback(true);
}

void GWebViewController::webViewDidFinishLoad(const std::shared_ptr<UIWebView>& webView) {
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
  // The text size is applied again after every load. It uses webView_, so it runs even when the
  // argument is null.
  fontAdjust();
  if (!webView) return;
  // The script defines and calls the tap handler setup, and the next line calls it once more.
  webView->stringByEvaluatingJavaScriptFromString(imagePreviewScript());
  webView->stringByEvaluatingJavaScriptFromString("assignImageClickAction();");
}

void GWebViewController::webView_didFailLoadWithError(const std::shared_ptr<UIWebView>&,
                                                      const std::shared_ptr<NSError>&) {
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}

bool GWebViewController::gestureRecognizer_shouldReceiveTouch(const std::shared_ptr<UIGestureRecognizer>&,
                                                              const std::shared_ptr<UITouch>&) {
  // Any touch on the page closes an open panel. Returning false keeps the touch away from the
  // recognizer, so the page receives it unchanged.
  hideFontSet();
  return false;
}

// ---------------------------------------------------------------- image preview

const std::string& GWebViewController::imagePreviewScript() {
  // The built address lists every image source, each followed by the separator, and then the
  // tapped image's source last. The string is built once and kept.
  static const std::string script =
      "function assignImageClickAction(){"
      "var imgs=document.getElementsByTagName('img');"
      "var list='';"
      "for(var i=0;i<imgs.length;i++){list+=imgs[i].src+'@;@@';}"
      "for(var i=0;i<imgs.length;i++){"
      "imgs[i].onclick=function(){window.location.href='image-preview:'+list+this.src;};"
      "}"
      "}"
      "assignImageClickAction();";
  return script;
}

std::string GWebViewController::escapeForURL(const std::string& text) {
  return NSURL::percentEscapeAddress(text, false);
}

GWebViewController::ImagePreview GWebViewController::imagePreviewOfURL(const std::string& absoluteURL) {
  ImagePreview preview;
  // The prefix is the scheme plus its colon; a shorter address gives an empty preview.
  const std::size_t prefix = std::string(kImagePreviewScheme).size() + 1;
  if (absoluteURL.size() < prefix) return preview;
  // The address is escaped before splitting, so the pieces compared below are escaped text.
  const auto pieces = StringText::split(escapeForURL(absoluteURL.substr(prefix)), kImageSeparator);
  // The last piece is the tapped source and is used only for matching.
  const std::string& tapped = pieces.back();
  // The last piece is excluded, and pieces that are not web addresses are dropped, so the index
  // counts kept pictures only. Example: pieces [a, x, b, b] with x invalid give pictures [a, b]
  // and index 1; with duplicates the later match wins.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (!articleIsWebAddress(pieces[i])) continue;
    if (pieces[i] == tapped) preview.index = preview.pictures.size();
    preview.pictures.push_back(pieces[i]);
  }
  return preview;
}

void GWebViewController::showImagePreview(const std::string& absoluteURL) {
  const auto preview = imagePreviewOfURL(absoluteURL);
  // With no valid picture the tap does nothing.
  if (preview.pictures.empty()) return;
  UIViewController_PhotoBrowser::PhotoList photos;
  // One empty caption is shared by every photo.
  const auto caption = BrowserPhoto::captionWithText(std::string());
  for (const auto& picture : preview.pictures) {
    auto photo = BrowserPhoto::photoWithURL(NSURL::URLWithString(picture));
    photo->caption = caption;
    photos.push_back(photo);
  }
  auto self = selfPtr();
  // The photos must be set before the browser is presented at the tapped index.
  UIViewController_PhotoBrowser::setPhotosForBrowser(*self, std::move(photos));
  UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(self, preview.index);
}
