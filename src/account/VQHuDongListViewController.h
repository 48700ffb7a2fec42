#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Base/KDTableBaseViewController.h"
#include "framework/TextHeightCache.h"

class HDModel;
class NSError;
class NSURL;
class ProgressHUD;
class RUVKModel;
class UIButton;
class XBListFetcher;

// The posts of one community category, paged by the id of the last post
// held, with pull-to-refresh and infinite scrolling. A floating publish
// button opens the news-tip form of the category (or the log-in screen when
// nobody is logged in). A tap on a post opens its video article, plays its
// clip in a popup, or shows its picture in the photo browser.
class VQHuDongListViewController : public KDTableBaseViewController {
 public:
  VQHuDongListViewController();
  // Takes off the progress overlay of a load still running.
  ~VQHuDongListViewController() override;

  // The category: its mid is sent as "lmid" and handed to the tip form. Set
  // it before the view loads.
  const std::shared_ptr<RUVKModel>& model() const { return model_; }
  void setModel(std::shared_ptr<RUVKModel> model) { model_ = std::move(model); }

  // The loader (made on first use): "baoliao.php" of the API base, page size
  // 10 (never sent), items read as HDModel.
  std::shared_ptr<XBListFetcher> listFetcher();
  // The width post texts are measured in: the view's width − 20.
  double contentWidth() const { return contentWidth_; }
  const std::shared_ptr<UIButton>& baoliaobtn() const { return baoliaobtn_; }

  // The first page under a progress overlay.
  void freshList();
  // The next page after the last post held.
  void loadMore();
  // The load-failure image's tap: loads the first page again.
  void refreshAction(const std::shared_ptr<NSObject>& sender) override;
  // The publish button: the tip form, or the log-in screen without a user.
  void baoliao(const std::shared_ptr<NSObject>& sender);

  // The height of a row: its text measured (at most 280 points) plus room
  // for the picture, or without one for the name line.
  double getTheHeight(long row);
  // The post of a row in the loader's current list, or nullptr.
  std::shared_ptr<HDModel> itemAtIndex(long row);

  void viewDidLoad() override;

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
  // Plays a video post's clip in the popup player.
  void playClip(const std::shared_ptr<HDModel>& post, const std::shared_ptr<NSURL>& clip);
  // Shows a picture post's picture in the photo browser.
  void showPicture(const std::shared_ptr<HDModel>& post, const std::shared_ptr<NSURL>& picture);
  double measuredTextHeight(const std::string& text);
  // Measures the texts of a new page that are not known yet, spread over a
  // few threads, so the reload that follows finds every height.
  void measureTexts(const std::vector<std::shared_ptr<NSObject>>& items);

  std::shared_ptr<RUVKModel> model_;
  std::shared_ptr<XBListFetcher> listFetcher_;
  double contentWidth_ = 0;
  std::shared_ptr<UIButton> baoliaobtn_;
  std::weak_ptr<ProgressHUD> overlay_;
  // Measured text heights: every reload asks each row's height.
  TextHeightCache textHeights_;
};
