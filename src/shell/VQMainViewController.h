#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDTableBaseViewController.h"
#include "framework/AdView.h"

class ChangeIndexDelegate;
class NSError;
class NSObject;
class VQImageObj;
class VQIndexModel;
class XBListFetcher;

// The home page, tab 0 of the root tab container: a header with the home
// banners and the eight-item service grid, then one section per home section
// of "index.php" (a large picture row, then small rows). Rows and banners
// open the article page; grid items switch tabs or open their screens.
// Pull-to-refresh reloads banners and sections; a failed section load shows
// the load-failure image, whose tap loads again.
class VQMainViewController : public KDTableBaseViewController, public AdViewDelegate {
 public:
  VQMainViewController() = default;

  // The container that switches tabs for the home page.
  std::shared_ptr<ChangeIndexDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChangeIndexDelegate> delegate) { delegate_ = std::move(delegate); }

  // The loader of the home sections (made on first use): "index.php" of the
  // API base, page size 30, never any parameter.
  std::shared_ptr<XBListFetcher> listFetcher();
  // Height of the banner and of each section's first row: width × 9 ÷ 16.
  double firstCellHeight() const { return firstCellHeight_; }
  // False until the first section reply without an error.
  bool isGetData() const { return isGetData_; }
  // The banners of the last successful banner reply.
  const std::vector<std::shared_ptr<VQImageObj>>& banners() const { return banners_; }
  const std::shared_ptr<AdView>& adView() const { return adView_; }

  void viewDidLoad() override;
  // The banner and the service grid (built once).
  std::shared_ptr<UIView> tableHeaderView() override;
  // The load-failure image was tapped: highlighted, then freshList.
  void refreshAction(const std::shared_ptr<NSObject>& sender) override;

  // Banners, then sections.
  void freshList();
  // Loads the banners; a failure keeps the ones shown.
  void requestWeb();
  // The action of a service-grid item, by its tag (1 to 8).
  void itemAction(const std::shared_ptr<NSObject>& sender);
  // Writes the item's read mark; on success the item is read and the table
  // reloads, otherwise nothing changes.
  void ReadItem(const std::shared_ptr<VQImageObj>& item);

  // The section record and the item at a place of the sections shown (the
  // list of the last successful reply); nullptr where they hold none.
  std::shared_ptr<VQIndexModel> sectionModelAtIndex(long section);
  std::shared_ptr<VQImageObj> itemAtIndexPath(const NSIndexPath& indexPath);

  // AdViewDelegate:
  std::size_t numberOfImagesInAdView(const std::shared_ptr<AdView>& adView) override;
  AdViewItem imageForAdViewe_atIndex(const std::shared_ptr<AdView>& adView, std::size_t index) override;
  void adView_clickedAtIndex(const std::shared_ptr<AdView>& adView, std::size_t index) override;
  std::optional<std::string> adView_infoTextForIndex(const std::shared_ptr<AdView>& adView, std::size_t index) override;

  // UITableViewDataSource and UITableViewDelegate:
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView, long section) override;
  std::optional<std::string> tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                               long section) override;
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::optional<double> tableView_heightForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UIView> tableView_viewForHeaderInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tableView,
                                                           long section) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;
  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>& scrollView) override;

  // The reuse identifiers of the two row cells.
  static constexpr const char* kLargeCellIdentifier = "mainlargecell";
  static constexpr const char* kSmallCellIdentifier = "mainsmallcell";

 private:
  void dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore, const std::shared_ptr<NSError>& error);
  // Keeps the load-failure image over the visible part of the table, in front.
  void pinFailureImage();
  // Pushes the article page of a row or banner record.
  void openArticle(const std::shared_ptr<VQImageObj>& item);
  void pushController(const std::shared_ptr<UIViewController>& controller, bool animated);
  void changeIndex(long index);
  void openForum();
  void openOutsideSite(const char* settingKey, const std::string& title);

  std::weak_ptr<ChangeIndexDelegate> delegate_;
  std::shared_ptr<XBListFetcher> listFetcher_;
  double firstCellHeight_ = 0;
  bool isGetData_ = false;
  std::vector<std::shared_ptr<VQImageObj>> banners_;
  std::shared_ptr<AdView> adView_;
  std::shared_ptr<UIView> header_;
  std::vector<std::shared_ptr<VQIndexModel>> shownSections_;
};
