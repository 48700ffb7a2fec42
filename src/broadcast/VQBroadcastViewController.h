#pragma once

#include <memory>
#include <optional>

#include "Common/Base/KDTableBaseViewController.h"
#include "foundation/Subscription.h"

class FMPAImageView;
class NSNotification;
class UIButton;
class UIView;

// The second radio list (the "电台" tab of the tabbed live screen): the
// portal's stations above a grey play band with the turning disc and the
// play/pause button, driving the one radio player. It follows the player
// each time it appears, when the application becomes active and after its
// own taps; a failed list request leaves it as it was, silently.
class VQBroadcastViewController : public KDTableBaseViewController {
 public:
  VQBroadcastViewController() = default;
  ~VQBroadcastViewController() override;

  static constexpr const char* kCellIdentifier = "VQLiveCell";

  const std::shared_ptr<UIView>& viewPlayContent() const { return viewPlayContent_; }
  const std::shared_ptr<FMPAImageView>& backImageView() const { return backImageView_; }
  const std::shared_ptr<UIButton>& playButton() const { return playButton_; }
  const std::optional<NSIndexPath>& curpath() const { return curpath_; }

  // Loads the station list (no overlay); a success replaces the radio
  // player's station list.
  void requestWeb();
  // The disc shows the current station's logo.
  void playButonBackImage();
  // The disc turns or stands still, the button shows pause or play.
  void UpdatePlayControle();
  // Selects the (lowest) row of the current station.
  void showPlayCell();
  void playButtonEvent();
  void fromBack(const NSNotification& notification);
  // The floating radio button stopped the radio: the band follows and no
  // row stays selected.
  void floatButonClosePlayer(const NSNotification& notification);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // UITableViewDataSource / UITableViewDelegate:
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

 private:
  // Brings the band and the selected row up to date when a station is current.
  void refreshFromPlayer();

  std::shared_ptr<UIView> viewPlayContent_;
  std::shared_ptr<FMPAImageView> backImageView_;
  std::shared_ptr<UIButton> playButton_;
  std::optional<NSIndexPath> curpath_;
  Subscription becomeActiveObserver_;
  Subscription floatCloseObserver_;
};
