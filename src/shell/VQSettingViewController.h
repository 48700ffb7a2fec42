#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/Base/KDBaseViewController.h"
#include "foundation/Subscription.h"
#include "kits/ShareService.h"
#include "uikit/UIAlertView.h"
#include "uikit/UITableView.h"

class UIButton;
class UIImageView;
class UILabel;

// The personal centre, tab 4 of the root tab container: a header with the
// logged-in user's avatar and name, a favourites button, and five settings
// rows (QR page, recommend to friends, clear the image cache, version with a
// manual update check, about page). Redraws its header on every appearance
// and on "UserIconUpdate".
class VQSettingViewController : public KDBaseViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public UIAlertViewDelegate,
                                public ShareSheetDelegate {
 public:
  // Tag of the cache confirmation alert.
  static constexpr long kClearCacheAlertTag = 2;

  VQSettingViewController() = default;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Redraws the header from the logged-in user.
  void refeshUserUI();
  // The avatar button: log in, or the user's profile.
  void login(const std::shared_ptr<NSObject>& sender);
  // The favourites button.
  void mycollections(const std::shared_ptr<NSObject>& sender);
  // Pops this screen.
  void backBarButton(const std::shared_ptr<NSObject>& sender);
  // The installed version: "CFBundleShortVersionString" as a single-precision number.
  static double getInfoVersion();
  // The image loader's disk cache in megabytes, "%.1fM".
  static std::string cacheSizeText();

  // UITableViewDataSource:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<std::string> tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                               long section) override;
  // UITableViewDelegate:
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::optional<double> tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;
  // UIAlertViewDelegate: the cache confirmation.
  void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) override;
  // ShareSheetDelegate:
  void didFinishShareWithResponse(const std::shared_ptr<ShareResponse>& response) override;

  const std::shared_ptr<UIImageView>& topView() const { return topView_; }
  const std::shared_ptr<UIButton>& loginbtn() const { return loginbtn_; }
  const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<UIButton>& myCollection() const { return myCollection_; }
  const std::vector<std::string>& array() const { return array_; }
  const std::vector<std::string>& detailArray() const { return detailArray_; }
  void setDetailArray(std::vector<std::string> details) { detailArray_ = std::move(details); }
  const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

 private:
  void recommendApp();
  void askToClearCache();

  std::shared_ptr<UIImageView> topView_;
  std::shared_ptr<UIButton> loginbtn_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UIButton> myCollection_;
  std::vector<std::string> array_;
  std::vector<std::string> detailArray_;
  std::shared_ptr<UITableView> tableView_;
  Subscription userIconObserver_;
};
