/*
 * Lists the stored favourites of one type from the app database and keeps data_ and the table in
 * step. viewDidLoad registers the row class, listens for the removal notification that
 * GWebViewController posts, and reads the rows. A swipe delete removes the row from the database
 * first, and only then from data_ and the table. A tap opens the favourite's page in a
 * GWebViewController, passing the record and the type so that page can show and change its
 * favourite state.
 */
#include "news/VQCollectionViewController.h"

#include <algorithm>

#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "kits/DatabaseQueue.h"
#include "news/GWebViewController.h"
#include "news/VQCollectCell.h"
#include "portal/DRQDatabase.h"
#include "portal/FCUtil.h"
#include "portal/VQCollectObj.h"
#include "shell/AppDelegate.h"
#include "uikit/UINavigationController.h"

namespace {
// Returns null when there is no app delegate; callers then read or delete nothing.
std::shared_ptr<DatabaseQueue> collectionListQueue() {
  auto app = AppDelegate::sharedDelegate();
  return app ? app->dbqueue() : nullptr;
}
}  // namespace

void VQCollectionViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQCollectCell>(kCellIdentifier);
  table->setRowHeight(kRowHeight);

  auto weak = weakSelf<VQCollectionViewController>();
  // The weak capture means the observer does not keep the list alive; a notification that comes
  // after the list is gone is dropped.
  disableObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
      "disableCollecitonItem", [weak](const NSNotification& notification) {
        if (auto list = weak.lock()) list->disableCollecitonItem(notification);
      });
  requestDb();
}

void VQCollectionViewController::viewWillDisappear(bool animated) {
  KDTableBaseViewController::viewWillDisappear(animated);
  // Ends any swipe-delete edit state as the screen goes away, without animation.
  tableView()->setEditing_animated(false, false);
}

void VQCollectionViewController::requestDb() {
  auto queue = collectionListQueue();
  if (!queue) return;
  bool read = false;
  // The block captures by reference, and read is checked right after the call, so the code relies
  // on the block having run by then.
  queue->inDatabase([&](Database& db) {
    auto rows = DRQDatabase::collectionsOfType(db, type_);
    // A failed query leaves data_ as it was.
    if (!rows) return;
    read = true;
    // Each successful read starts a fresh list in place of the rows from the last read.
    data_.emplace();
    for (const auto& row : *rows) {
      auto record = std::make_shared<VQCollectObj>();
      record->setItemId(row.itemid);
      record->type = static_cast<std::int32_t>(row.itemtype);
      record->name = row.itemname;
      record->basepicurl = row.picurl;
      record->collecttime = row.collecttime;
      data_->push_back(std::move(record));
    }
  });
  // The table is reloaded only when the read returned at least one row.
  if (read && !data_->empty()) tableView()->reloadData();
}

std::shared_ptr<VQCollectObj> VQCollectionViewController::recordAtIndex(long row) const {
  // A negative row, a row past the end, or any row before the first read gives nullptr.
  if (!data_ || row < 0 || row >= static_cast<long>(data_->size())) return nullptr;
  return (*data_)[static_cast<std::size_t>(row)];
}

void VQCollectionViewController::DisableCollectItem(const NSIndexPath& indexPath) {
  auto record = recordAtIndex(indexPath.row);
  auto table = tableView();
  if (!record) {
    // Nothing to delete: show the rows the list holds.
    table->reloadData();
    return;
  }
  auto queue = collectionListQueue();
  bool deleted = false;
  if (queue) {
    const std::string itemId = VQCollectObj::itemIdOf(record.get()).value_or("");
    queue->inDatabase([&](Database& db) { deleted = DRQDatabase::deleteCollection(db, itemId); });
  }
  // Without a queue, or when the delete fails, the row stays and only the failure message is
  // shown.
  if (!deleted) {
    FCUtil::showTopInfo("删除失败");
    return;
  }
  FCUtil::showTopInfo("删除成功");
  // data_ shrinks before deleteRows, so the row count the table asks for afterwards is already one
  // less.
  data_->erase(data_->begin() + indexPath.row);
  table->deleteRowsAtIndexPaths_withRowAnimation({indexPath}, UITableViewRowAnimationLeft);
}

void VQCollectionViewController::disableCollecitonItem(const NSNotification& notification) {
  // The row of the removed item: the same favourites id (a vote topic and an
  // article of the same number are two favourites).
  const auto removed = VQCollectObj::itemIdOf(dynamic_cast<const RUVKModel*>(notification.object().get()));
  // removed is empty when the object is not a RUVKModel or has no id; then no row is erased, but
  // the table is still reloaded.
  if (data_ && removed) {
    // Erases every row with that id, so duplicates go as well.
    std::erase_if(*data_, [&](const std::shared_ptr<VQCollectObj>& record) {
      return VQCollectObj::itemIdOf(record.get()) == removed;
    });
  }
  // Before the view loads there is no table to redraw; data_ is already current, and the rows will
  // be read when the table loads.
  if (isViewLoaded()) tableView()->reloadData();
}

long VQCollectionViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return data_ ? static_cast<long>(data_->size()) : 0;
}

std::shared_ptr<UITableViewCell> VQCollectionViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<VQCollectCell>(
      table->dequeueReusableCellWithIdentifier_forIndexPath(kCellIdentifier, indexPath));
  // For a row past the list, the dequeued cell is returned unfilled.
  if (auto record = recordAtIndex(indexPath.row)) cell->setCollectObj(record);
  return cell;
}

void VQCollectionViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                   const NSIndexPath& indexPath) {
  table->deselectRowAtIndexPath_animated(indexPath, true);
  auto record = recordAtIndex(indexPath.row);
  if (!record) return;
  auto keep = self<VQCollectionViewController>();
  auto page = std::make_shared<GWebViewController>();
  page->setDataObj(record);
  page->setCollectionType(type_);
  // A vote topic reopens on its vote page.
  page->setURL(NSURL::URLWithString(record->voteTopic ? FCUtil::activeVoteWebUrlStringWithID(record->mid)
                                                      : FCUtil::webUrlStringWithID(record->mid)));
  if (auto nav = navigationController()) nav->pushViewController_animated(page, true);
}

void VQCollectionViewController::tableView_commitEditingStyle_forRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                UITableViewCellEditingStyle style,
                                                                                const NSIndexPath& indexPath) {
  // Only the delete style is acted on; other editing styles do nothing.
  if (style == UITableViewCellEditingStyleDelete) DisableCollectItem(indexPath);
}
