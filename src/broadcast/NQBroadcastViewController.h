#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Common/Base/KDTableBaseViewController.h"
#include "foundation/Subscription.h"

class FMPAImageView;
class NSNotification;
class UIButton;
class UIView;

// The radio page: a header band with the current station's logo on a disc
// that turns while the radio plays and a play/pause button over it, above
// the portal's station list. A row tap plays the station in the radio
// player; the playing station's row is selected. The page follows the player
// when its last visible row shows, when the application becomes active,
// after its own taps and after a tap on the floating radio button.
class NQBroadcastViewController : public KDTableBaseViewController {
 public:
  NQBroadcastViewController() = default;
  ~NQBroadcastViewController() override;

  static constexpr const char* kCellIdentifier = "VQLiveCell";

  const std::shared_ptr<UIView>& viewPlayContent() const { return viewPlayContent_; }
  const std::shared_ptr<FMPAImageView>& backImageView() const { return backImageView_; }
  const std::shared_ptr<UIButton>& playButton() const { return playButton_; }
  const std::optional<NSIndexPath>& curpath() const { return curpath_; }

  // Loads the station list under a progress overlay.
  void requestWeb();
  void refreshAction(const std::shared_ptr<NSObject>& sender) override;
  // The disc shows the current station's logo.
  void playButonBackImage();
  // The disc turns or stands still, the button shows pause or play.
  void UpdatePlayControle();
  // Selects the (lowest) row of the current station.
  void showPlayCell();
  void playButtonEvent();
  void fromBack(const NSNotification& notification);
  void floatButonClosePlayer(const NSNotification& notification);

  void viewDidLoad() override;

  // UITableViewDataSource / UITableViewDelegate:
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_willDisplayCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                   const std::shared_ptr<UITableViewCell>& cell,
                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

 private:
  std::shared_ptr<UIView> viewPlayContent_;
  std::shared_ptr<FMPAImageView> backImageView_;
  std::shared_ptr<UIButton> playButton_;
  std::optional<NSIndexPath> curpath_;
  Subscription becomeActiveObserver_;
  Subscription floatCloseObserver_;
};
