/*
 * The personal-centre screen builds a header image with a round avatar button and a name label, a
 * collections button under it, and a grouped one-section table of five settings rows. viewDidLoad
 * makes the views and fills two parallel lists: array_ holds the row titles and detailArray_ the
 * right-hand details. The user header is redrawn by refeshUserUI, which runs on every appearance,
 * on the "UserIconUpdate" notification and after a login. Each table row is matched by index to an
 * action: a push, the share sheet, the cache-clear alert or the update check. A confirmed cache
 * clear rewrites detail row 2 and reloads the table.
 */
#include "shell/VQSettingViewController.h"

#include <cstdio>

#include "account/VQLoginViewController.h"
#include "account/VQUserInfoViewController.h"
#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "news/VQPagedCollectionViewConroller.h"
#include "portal/FCUser.h"
#include "portal/Settings.h"
#include "portal/UIView+XB.h"
#include "shell/VQAboutViewController.h"
#include "shell/VQErWeiMaViewController.h"
#include "shell/YYChcker.h"
#include "uikit/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableViewCell.h"

namespace {

constexpr const char* kCellIdentifier = "Cell";

// snprintf writes at most 63 characters plus the terminator into the buffer, cutting off longer
// output; for example, ("%.2f", 1.5) gives "1.50".
std::string formatNumber(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

double VQSettingViewController::getInfoVersion() { return YYChcker::getInfoVersion(); }

std::string VQSettingViewController::cacheSizeText() {
  // The byte count is divided by 1024 twice, so 3,145,728 bytes gives 3.0 and then "3.0M", and an
  // empty cache gives "0.0M".
  const float megabytes = static_cast<float>(static_cast<double>(ImageLoader::diskCacheSize()) / 1024.0 / 1024.0);
  return formatNumber("%.1fM", megabytes);
}

void VQSettingViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  // This shared pointer to the controller is the target of both button actions and serves as the
  // table's data source and delegate.
  auto me = self<VQSettingViewController>();
  auto v = view();
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const double W = screen.width;
  const double H = screen.height;

  // The header spans the screen width and a quarter of its height, and midX and midY are read from
  // this frame. With a 375 × 667 screen the avatar is centred at (187.5, 73.4) and the name at
  // (187.5, 128.4).
  topView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, W, H / 4));
  topView_->setContentMode(UIViewContentModeScaleToFill);
  topView_->setClipsToBounds(true);
  topView_->setImage(UIImage::imageNamed("personal_bg.png"));
  topView_->setUserInteractionEnabled(true);
  v->addSubview(topView_);

  const double midX = UIView_XB::width(topView_) / 2;
  const double midY = UIView_XB::height(topView_) / 2;

  loginbtn_ = std::make_shared<UIButton>(CGRectMake(0, 0, 75, 75));
  loginbtn_->setContentMode(UIViewContentModeScaleAspectFit);
  loginbtn_->setClipsToBounds(true);
  // A corner radius of half the 75-point side makes the avatar button a circle.
  loginbtn_->layer()->setCornerRadius(75 / 2.0);
  loginbtn_->setCenter(CGPointMake(midX, midY - 10));
  loginbtn_->addTarget_action_forControlEvents(me, &VQSettingViewController::login, UIControlEventTouchUpInside);
  loginbtn_->setAccessibilityIdentifier("avatar");  // the terminal's "tapid avatar"
  topView_->addSubview(loginbtn_);

  nameLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, 75, 25));
  nameLabel_->setBackgroundColor(UIColor::clearColor());
  nameLabel_->setTextColor(UIColor::whiteColor());
  nameLabel_->setFont(UIFont::boldSystemFontOfSize(17.5));
  nameLabel_->setTextAlignment(NSTextAlignmentCenter);
  nameLabel_->setCenter(CGPointMake(midX, midY + 45));
  topView_->addSubview(nameLabel_);

  myCollection_ = std::make_shared<UIButton>(CGRectMake(0, UIView_XB::bottom(topView_), W, 50));
  myCollection_->setBackgroundColor(UIColor::whiteColor());
  myCollection_->setTitle_forState(std::string("我的收藏"), UIControlStateNormal);
  myCollection_->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
  myCollection_->setTitleColor_forState(
      UIColor::colorWithRed_green_blue_alpha(140 / 255.0, 140 / 255.0, 140 / 255.0, 1), UIControlStateHighlighted);
  myCollection_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17.5));
  myCollection_->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
  myCollection_->setTitleEdgeInsets(UIEdgeInsetsMake(0, 26, 0, 0));
  myCollection_->addTarget_action_forControlEvents(me, &VQSettingViewController::mycollections,
                                                   UIControlEventTouchUpInside);
  v->addSubview(myCollection_);

  // Titles and details are matched by row index. Detail 2 is the cache size, which is rewritten
  // after clearing, and detail 3 is the version with two decimals. Reordering these rows also
  // means reordering the details and the switch in tableView_didSelectRowAtIndexPath.
  array_ = {"  二维码", "  推荐给朋友", "  清理缓存", "  版本", "  关于"};
  setDetailArray({"", "", cacheSizeText(), formatNumber("%.2f", getInfoVersion()), ""});

  // The table starts under the collections button at H/4 + 50, and its height 0.75H − 134 puts its
  // bottom at H − 84. For H = 667 it runs from 216.75 down to 583.
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, UIView_XB::bottom(myCollection_), W, 0.75 * H - 134),
                                             UITableViewStyleGrouped);
  tableView_->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
  tableView_->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
  tableView_->setScrollEnabled(true);
  v->addSubview(tableView_);

  std::weak_ptr<VQSettingViewController> weak = me;
  // The block captures only a weak pointer, so the notification does not keep the controller
  // alive. The returned token is kept in userIconObserver_.
  userIconObserver_ =
      NSNotificationCenter::defaultCenter().addObserverForName("UserIconUpdate", [weak](const NSNotification&) {
        if (auto strong = weak.lock()) strong->refeshUserUI();
      });
}

void VQSettingViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  setTitle(std::string("个人中心"));
  // Redrawing on every appearance picks up a login or logout made on another screen.
  refeshUserUI();
}

void VQSettingViewController::refeshUserUI() {
  // The notification or a login block can run before viewDidLoad has made the views, and then this
  // method does nothing.
  if (!loginbtn_) return;
  auto user = FCUser::currentUser();
  if (!user) {
    loginbtn_->setImage_forState(UIImage::imageNamed("personal_header_unpressed.png"), UIControlStateNormal);
    nameLabel_->setText("未登录");
    return;
  }
  const std::string nickname = user->nickname.value_or("");
  // The label shows the nickname when it is non-empty, otherwise the name, and an empty string
  // when both are missing.
  nameLabel_->setText(!nickname.empty() ? nickname : user->name.value_or(""));
  const std::string icon = user->icon.value_or("");
  auto placeholder = UIImage::imageNamed("defaultuser.png");
  // With an icon URL, the image is loaded into the button with the placeholder shown meanwhile.
  // Without one, any pending load for the normal state is cancelled first so that it cannot
  // replace the placeholder later.
  if (!icon.empty()) {
    ImageLoader::setImageWithURL_forState_placeholderImage(loginbtn_, NSURL::URLWithString(icon), UIControlStateNormal,
                                                           placeholder);
  } else {
    ImageLoader::cancelImageLoadForState(loginbtn_, UIControlStateNormal);
    loginbtn_->setImage_forState(placeholder, UIControlStateNormal);
  }
}

void VQSettingViewController::login(const std::shared_ptr<NSObject>&) {
  auto nav = navigationController();
  // Without a navigation controller the tap does nothing.
  if (!nav) return;
  auto user = FCUser::currentUser();
  // A logged-out user gets the login screen, whose completion block redraws this header. A
  // logged-in user gets the info page for their mid.
  if (!user) {
    auto loginvc = std::make_shared<VQLoginViewController>();
    std::weak_ptr<VQSettingViewController> weak = self<VQSettingViewController>();
    loginvc->setLoginBlock([weak] {
      if (auto strong = weak.lock()) strong->refeshUserUI();
    });
    nav->pushViewController_animated(loginvc, true);
  } else {
    auto info = std::make_shared<VQUserInfoViewController>();
    info->setUid(user->mid);
    nav->pushViewController_animated(info, true);
  }
}

void VQSettingViewController::mycollections(const std::shared_ptr<NSObject>&) {
  if (auto nav = navigationController())
    nav->pushViewController_animated(std::make_shared<VQPagedCollectionViewConroller>(), true);
}

void VQSettingViewController::backBarButton(const std::shared_ptr<NSObject>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long VQSettingViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) { return 1; }

long VQSettingViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  // The row count comes from array_, which holds five titles.
  return static_cast<long>(array_.size());
}

std::shared_ptr<UITableViewCell> VQSettingViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, std::string(kCellIdentifier));
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The bounds checks give empty text to rows beyond either list.
  cell->textLabel()->setText(row < array_.size() ? array_[row] : "");
  cell->detailTextLabel()->setText(row < detailArray_.size() ? detailArray_[row] : "");
  cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  return cell;
}

std::optional<std::string> VQSettingViewController::tableView_titleForHeaderInSection(
    const std::shared_ptr<UITableView>&, long section) {
  // The table has one section, and only section 0 gets a title.
  return section == 0 ? "系统设置" : "";
}

std::optional<double> VQSettingViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                 const NSIndexPath&) {
  return 40;
}

std::optional<double> VQSettingViewController::tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>&,
                                                                                  long) {
  return 30;
}

std::optional<double> VQSettingViewController::tableView_heightForFooterInSection(const std::shared_ptr<UITableView>&,
                                                                                  long) {
  return 0;
}

void VQSettingViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                const NSIndexPath& indexPath) {
  tableView->deselectRowAtIndexPath_animated(indexPath, true);
  auto nav = navigationController();
  // These cases follow the order of array_: QR code, recommend, clear cache, version and about.
  switch (indexPath.row) {
    case 0:
      if (nav) nav->pushViewController_animated(std::make_shared<VQErWeiMaViewController>(), true);
      break;
    case 1:
      recommendApp();
      break;
    case 2:
      askToClearCache();
      break;
    case 3:
      YYChcker::sharedChecker()->updatecheck(1);
      break;
    case 4:
      if (nav) nav->pushViewController_animated(std::make_shared<VQAboutViewController>(), true);
      break;
    default:
      break;
  }
}

void VQSettingViewController::recommendApp() {
  // The download link is the server root followed by "apk_url.htm". The same link is set for each
  // of the four platforms before the sheet offers those same four.
  const std::string link = Settings::serverRoot() + "apk_url.htm";
  auto share = ShareService::shared();
  for (const char* platform :
       {SharePlatformWechatSession, SharePlatformWechatTimeline, SharePlatformQQ, SharePlatformQzone}) {
    share->setURL_forPlatform(link, platform);
  }
  share->presentSnsIconSheetView(
      self<VQSettingViewController>(), Settings::value(Settings::kShareAppKey).value_or(""),
      "向你推荐一款非常棒的软件.", UIImage::imageNamed("icon.png"),
      {SharePlatformWechatSession, SharePlatformWechatTimeline, SharePlatformQQ, SharePlatformQzone},
      std::static_pointer_cast<ShareSheetDelegate>(self<VQSettingViewController>()));
}

void VQSettingViewController::askToClearCache() {
  auto alert =
      std::make_shared<UIAlertView>(std::string("清理缓存"), std::string("是否清理缓存"),
                                    std::static_pointer_cast<UIAlertViewDelegate>(self<VQSettingViewController>()),
                                    std::string("确定"), std::vector<std::string>{"取消"});
  alert->setTag(kClearCacheAlertTag);
  alert->show();
}

void VQSettingViewController::alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>&, long buttonIndex) {
  // Index 0 is the button given in the cancel-title position, "确定", and only it clears the cache;
  // any other index returns.
  if (buttonIndex != 0) return;
  std::weak_ptr<VQSettingViewController> weak = self<VQSettingViewController>();
  // The block holds only a weak pointer. Once the disk cache is cleared, it rewrites detail 2 with
  // the new size and reloads the table, and it does nothing if the controller is gone.
  ImageLoader::clearDiskOnCompletion([weak] {
    auto strong = weak.lock();
    if (!strong) return;
    if (strong->detailArray_.size() > 2) strong->detailArray_[2] = cacheSizeText();
    if (strong->tableView_) strong->tableView_->reloadData();
  });
}

void VQSettingViewController::didFinishShareWithResponse(const std::shared_ptr<ShareResponse>& response) {
  // A null response or any code other than success is ignored. Otherwise the first platform name
  // is logged, with "(null)" when there is none.
  if (!response || response->responseCode != ShareResponseCodeSuccess) return;
  NSLog("share to sns name is " + response->firstPlatformName().value_or("(null)"));
}
