/*
 * Shows the portal's TV channels as station rows and opens a channel's player screen on tap. Each
 * request either hides the refresh button and refills the single section, or shows a toast and the
 * refresh button while the old rows stay. The refresh button calls the same request again.
 */
#include "broadcast/VQLiveListViewController.h"

#include "broadcast/VQLiveCell.h"
#include "broadcast/VQLivePlayerViewController.h"
#include "broadcast/StationRows.h"
#include "framework/XBTableSection.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCHTTPClient.h"
#include "portal/FCUtil.h"
#include "portal/VQLiveObj.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"

void VQLiveListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQLiveCell>(kCellIdentifier);
  // Rows are 70 points high, as in the radio list.
  table->setRowHeight(70);
  requestWeb();
}

void VQLiveListViewController::requestWeb() {
  auto weak = weakSelf<VQLiveListViewController>();
  FCHTTPClient_News::liveListWithCompletion(
      *FCHTTPClient::sharedClient(),
      [weak](std::optional<RUVKModelList<VQLiveObj>> channels, std::shared_ptr<NSError> error) {
        auto list = weak.lock();
        // A list that no longer exists ignores the answer.
        if (!list) return;
        if (error) {
          FCUtil::showTopInfo("获取数据失败");
          // The earlier rows are kept, and the now-visible refresh button leads back through
          // refreshAction.
          list->refreshBtn()->setHidden(false);
          return;
        }
        list->refreshBtn()->setHidden(true);
        // The stations fill returns are not needed here, since no player keeps a list of channels.
        StationRows::fill(*list, channels);
      });
}

void VQLiveListViewController::refreshAction(const std::shared_ptr<NSObject>&) { requestWeb(); }

std::shared_ptr<UITableViewCell> VQLiveListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  auto channel = StationRows::atRow(sectionAtIndex(indexPath.section), indexPath.row);
  auto cell = std::dynamic_pointer_cast<VQLiveCell>(
      table->dequeueReusableCellWithIdentifier_forIndexPath(kCellIdentifier, indexPath));
  if (!cell) return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::nullopt);
  // Livetype 0 clears the radio indicator images on reused cells.
  cell->setLivetype(0);
  cell->setLiveObj(channel);
  return cell;
}

void VQLiveListViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                 const NSIndexPath& indexPath) {
  // The row is deselected at once, so none stays selected after returning.
  table->deselectRowAtIndexPath_animated(indexPath, true);
  auto channel = StationRows::atRow(sectionAtIndex(indexPath.section), indexPath.row);
  if (!channel) return;
  // Each tap makes a new player screen; channeltype 0 selects the live schedule pages.
  auto player = std::make_shared<VQLivePlayerViewController>();
  player->setLiveObj(channel);
  player->setChanneltype(0);
  // Outside a navigation controller the tap does nothing more.
  if (auto navigation = navigationController()) navigation->pushViewController_animated(player, true);
}
