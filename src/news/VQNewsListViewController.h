#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDTableBaseViewController.h"
#include "framework/AdView.h"
#include "portal/RUVKModel.h"

class NSError;
class ProgressHUD;
class RUVKModel;
class VQImageObj;
class VQNewsObj;
class XBListFetcher;

// A column news list: the column's banners as a 16:9 header, then its news
// rows, paged by the id of the last item held. Pull-to-refresh reloads
// banners and the first page; infinite scrolling loads the next page. A row
// or banner tap opens the article page; a row tap first writes the item's
// read mark, which greys its title here and on the home page.
//
// A subclass changes the endpoint and the banners by overriding listFetcher()
// and requestWeb(); everything else goes through them.
class VQNewsListViewController : public KDTableBaseViewController, public AdViewDelegate {
 public:
  VQNewsListViewController() = default;
  // Takes off the progress overlay of a load still running.
  ~VQNewsListViewController() override;

  static constexpr const char* kCellIdentifier = "VQNewsCell";

  // The column: its mid is sent as "lmid" and as the banner request's id. A
  // column without one loads nothing and shows an empty list.
  const std::shared_ptr<RUVKModel>& model() const { return model_; }
  void setModel(std::shared_ptr<RUVKModel> model) { model_ = std::move(model); }
  // The title taken each time the list is about to show.
  const std::optional<std::string>& colTitle() const { return colTitle_; }
  void setColTitle(std::optional<std::string> title) { colTitle_ = std::move(title); }
  // Column kind 0 to 4: chooses the favourite type handed to the article page.
  long nType() const { return nType_; }
  void setNType(long type) { nType_ = type; }

  // The loader (made on first use): "xwlist.php" of the API base, page size
  // 10 (never sent), items read as VQNewsObj.
  virtual std::shared_ptr<XBListFetcher> listFetcher();
  // Loads the column's banners ("xwimg.php"); a failure keeps the ones shown.
  virtual void requestWeb();

  // Banners and the first page ("lmid", "id" "0") under a progress overlay.
  void freshList();
  // The next page after the last item held.
  void loadMore();
  // Writes the item's read mark; on success the item is read and the table
  // reloads, otherwise nothing changes.
  void ReadItem(const std::shared_ptr<VQNewsObj>& item);

  // The favourite type of a record opened from a list of this kind.
  static long collectionTypeFor(long nType, const std::optional<std::string>& vodid);

  // The banner records of the last successful banner reply.
  const std::vector<std::shared_ptr<VQImageObj>>& banners() const { return banners_; }
  void setBanners(std::vector<std::shared_ptr<VQImageObj>> banners) { banners_ = std::move(banners); }
  const std::shared_ptr<AdView>& adView() const { return adView_; }

  // The record of a row in the loader's current list, or nullptr.
  std::shared_ptr<VQNewsObj> itemAtIndex(long row);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The banner band, W × 9 / 16 (built once).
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

 protected:
  // The completion of a banner request: the records become the banners and
  // the banner reloads; a failure keeps the ones shown.
  std::function<void(std::optional<RUVKModelList<VQImageObj>>, std::shared_ptr<NSError>)> bannersCompletion();

 private:
  void dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore, const std::shared_ptr<NSError>& error);
  // Pushes the article page of a row or banner record.
  void openArticle(const std::shared_ptr<RUVKModel>& record, const std::optional<std::string>& vodid);

  std::shared_ptr<RUVKModel> model_;
  std::optional<std::string> colTitle_;
  long nType_ = 0;
  std::shared_ptr<XBListFetcher> listFetcher_;
  std::weak_ptr<ProgressHUD> overlay_;
  std::vector<std::shared_ptr<VQImageObj>> banners_;
  std::shared_ptr<AdView> adView_;
  std::shared_ptr<UIView> header_;
};
