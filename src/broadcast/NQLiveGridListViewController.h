#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDGridTableBaseViewController.h"
#include "broadcast/LivePlayerDelegate.h"
#include "foundation/Subscription.h"

class NSError;
class ProgressHUD;
class Reachability;
class VQLiveObj;

// The portal's TV channels as a grid of bordered tiles, two a row: picture,
// bold name and "播放中" on the channel playing. On Wi-Fi the first channel
// starts when the list arrives; on the cellular network only a toast says so
// and a tap starts a channel. A failed load shows the load-failure image,
// whose tap loads again.
class NQLiveGridListViewController : public KDGridTableBaseViewController {
 public:
  NQLiveGridListViewController() = default;
  // Stops the monitor and takes off the overlay of a load still running.
  ~NQLiveGridListViewController() override;

  std::shared_ptr<LivePlayerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LivePlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  double itemWidth() const { return itemWidth_; }
  double itemHeight() const { return itemHeight_; }
  // The stream of the channel marked as playing.
  const std::optional<std::string>& playUrl() const { return playUrl_; }
  bool is3G() const { return is3G_; }
  const std::shared_ptr<Reachability>& conn() const { return conn_; }

  // Loads the channels ("livelist.php") under a progress overlay.
  void requestWeb();
  void refreshAction(const std::shared_ptr<NSObject>& sender) override;
  // Reads the network: Wi-Fi clears is3G, the cellular network alone sets
  // it, no network leaves it.
  void checkNetworkState();
  void networkStateChange();

  // The channel at an index of data, or nullptr.
  std::shared_ptr<VQLiveObj> channelAtIndex(long index) const;

  void viewDidLoad() override;

  // GridViewDataSource:
  long numberOfItemsInGridView(const std::shared_ptr<GridView>& gridView) override;
  CGSize sizeForItemsInGridView(const std::shared_ptr<GridView>& gridView) override;
  std::shared_ptr<GridViewCell> gridView_cellForItemAtIndex(const std::shared_ptr<GridView>& gridView,
                                                            long index) override;
  // GridViewActionDelegate:
  void gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>& gridView, long index) override;

 private:
  void channelsArrived(std::optional<std::vector<std::shared_ptr<VQLiveObj>>> channels,
                       const std::shared_ptr<NSError>& error);
  void tellDelegate();

  std::weak_ptr<LivePlayerDelegate> delegate_;
  double itemWidth_ = 0;
  double itemHeight_ = 0;
  std::optional<std::string> playUrl_;
  bool is3G_ = false;
  std::shared_ptr<Reachability> conn_;
  Subscription networkObserver_;
  std::weak_ptr<ProgressHUD> overlay_;
};
