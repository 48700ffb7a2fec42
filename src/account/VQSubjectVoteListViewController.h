#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDTableBaseViewController.h"
#include "framework/AdView.h"

class NSError;
class ProgressHUD;
class RUVKModel;
class VQActiveVoeteObj;
class VQActiveVoteImgObj;
class XBListFetcher;

// The activity and vote topics: a banner of featured topics over a
// cursor-paged list of topic rows. A tap opens the topic's page in the
// article page; a vote topic's page carries the logged-in user's name and
// password, and without a user the log-in screen opens instead. A row tap
// first writes the topic's read mark, which greys its title here and on the
// home page.
class VQSubjectVoteListViewController : public KDTableBaseViewController, public AdViewDelegate {
 public:
  VQSubjectVoteListViewController() = default;
  // Takes off the progress overlay of a load still running.
  ~VQSubjectVoteListViewController() override;

  static constexpr double kHeaderHeight = 170;

  // The navigation title taken each time the list is about to show; nothing
  // leaves the title as it is.
  const std::optional<std::string>& colTitle() const { return colTitle_; }
  void setColTitle(std::optional<std::string> title) { colTitle_ = std::move(title); }

  // The loader (made on first use): "waptplist.php" of the API base, items
  // read as VQActiveVoeteObj.
  std::shared_ptr<XBListFetcher> listFetcher();
  // The banner records of the last successful banner reply.
  const std::vector<std::shared_ptr<VQActiveVoteImgObj>>& banners() const { return banners_; }
  const std::shared_ptr<AdView>& adView() const { return adView_; }

  // Banners and the first page (no cursor) under a progress overlay.
  void freshList();
  // The next page after the last topic held.
  void loadMore();
  // Loads the banners ("waptpimg.php"); a failure keeps the ones shown.
  void requestWeb();
  // Writes the topic's read mark; on success the topic is read and the table
  // reloads, otherwise nothing changes. A topic without an id gets none.
  void ReadItem(const std::shared_ptr<VQActiveVoeteObj>& item);
  // The topic of a row in the loader's current list, or nullptr.
  std::shared_ptr<VQActiveVoeteObj> itemAtIndex(long row);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The banner band, W × 170 (built once).
  std::shared_ptr<UIView> tableHeaderView() override;

  // AdViewDelegate:
  std::size_t numberOfImagesInAdView(const std::shared_ptr<AdView>& adView) override;
  AdViewItem imageForAdViewe_atIndex(const std::shared_ptr<AdView>& adView, std::size_t index) override;
  void adView_clickedAtIndex(const std::shared_ptr<AdView>& adView, std::size_t index) override;
  std::optional<std::string> adView_infoTextForIndex(const std::shared_ptr<AdView>& adView, std::size_t index) override;

  // UITableViewDataSource and UITableViewDelegate:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override { return 1; }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

 private:
  void dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore, const std::shared_ptr<NSError>& error);
  // Pushes the topic's page, or for a vote topic without a user the log-in.
  void openTopic(const std::shared_ptr<RUVKModel>& record, long long ifvote, const std::optional<std::string>& vodid);

  std::optional<std::string> colTitle_;
  std::shared_ptr<XBListFetcher> listFetcher_;
  std::weak_ptr<ProgressHUD> overlay_;
  std::vector<std::shared_ptr<VQActiveVoteImgObj>> banners_;
  std::shared_ptr<AdView> adView_;
  std::shared_ptr<UIView> header_;
};
