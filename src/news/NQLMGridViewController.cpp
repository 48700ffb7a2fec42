/*
 * Shows the sub-columns of column "42" as a grid of tiles, two across, loaded by a fetcher of
 * LMObject records that is made on first use. viewDidLoad fixes the tile size from the view's
 * width, wires the refresh and status views, binds dataChanged and starts the first load under an
 * overlay. Each reply redraws the grid and names the refresh button as the view for a failed load.
 * Tile building and taps read records by index from the fetcher's current list.
 */
#include "news/NQLMGridViewController.h"

#include <nlohmann/json.hpp>

#include "framework/GridTileViews.h"
#include "framework/ListScreen.h"
#include "framework/ProgressOverlay.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "news/VQNewsListViewController.h"
#include "portal/LMObject.h"
#include "portal/UIColor+QELA.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"

NQLMGridViewController::~NQLMGridViewController() { ProgressOverlay::hide(overlay_); }

std::shared_ptr<XBListFetcher> NQLMGridViewController::listFetcher() {
  return ListScreen::listFetcher(listFetcher_, "/getsublmbyid.php");
}

void NQLMGridViewController::viewDidLoad() {
  KDGridTableBaseViewController::viewDidLoad();
  // For a 320-point view the tile is 320 / 2 − 15 = 145 wide, and the picture band is 145 × 9 / 16
  // = 81.5625 high.
  itemWidth_ = view()->bounds().size.width / 2 - 15;
  itemHeight_ = itemWidth_ * 9 / 16;

  auto grid = gridView();
  auto weak = weakSelf<NQLMGridViewController>();
  ListScreen::addRefreshing(grid, weak);
  ListScreen::addStatusController(grid);
  ListScreen::loadRecords<LMObject>(*listFetcher(), weak, &NQLMGridViewController::dataChanged);
  freshList();
}

void NQLMGridViewController::freshList() {
  overlay_ = ProgressOverlay::show();
  ListScreen::loadFirstPage(*listFetcher(), {{"lmid", kParentColumn}});
}

// A tap on the refresh button reloads from the first page, as pull-to-refresh does.
void NQLMGridViewController::refreshAction(const std::shared_ptr<NSObject>&) { freshList(); }

void NQLMGridViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                         const std::shared_ptr<NSError>& error) {
  ListScreen::showReply(gridView(), fetcher, loadMore, error, {.hidesOverlays = true, .failureView = refreshBtn()});
}

std::shared_ptr<LMObject> NQLMGridViewController::itemAtIndex(long index) {
  return XBListFetcher_Records::recordAtIndex<LMObject>(*listFetcher(), index);
}

long NQLMGridViewController::numberOfItemsInGridView(const std::shared_ptr<GridView>&) {
  return ListScreen::recordCount(listFetcher());
}

CGSize NQLMGridViewController::sizeForItemsInGridView(const std::shared_ptr<GridView>&) {
  // The extra 30 points below the picture band hold the name and the mark, so the tiles in the
  // example above are 145 × 111.5625.
  return CGSizeMake(itemWidth_, itemHeight_ + 30);
}

std::shared_ptr<GridViewCell> NQLMGridViewController::gridView_cellForItemAtIndex(const std::shared_ptr<GridView>& grid,
                                                                                  long index) {
  const CGSize size = sizeForItemsInGridView(grid);
  auto cell = grid->dequeueReusableCell();
  if (!cell) {
    // The border is set only when a tile is made; reused tiles keep theirs.
    cell = std::make_shared<GridViewCell>(CGRectMake(0, 0, size.width, size.height));
    cell->layer()->setBorderWidth(0.8);
    cell->layer()->setBorderColor(UIColor_QELA::mainColor());
  }
  // Clears the views of the record the tile showed before, so a reused tile with no record at this
  // index comes back empty.
  const auto old = cell->contentView()->subviews();
  for (const auto& subview : old) subview->removeFromSuperview();
  // An index without a record keeps an empty bordered tile.
  auto record = itemAtIndex(index);
  if (!record) return cell;

  auto content = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
  cell->setContentView(content);

  auto picture = GridTileViews::addPicture(content, size, record->logo);
  // The name and the mark are placed from the picture's bottom edge, so they follow whatever
  // height addPicture gave it.
  const double bottom = picture->frame().origin.y + picture->frame().size.height;
  GridTileViews::addName(content, size, bottom, record->name.value_or(""));

  GridTileViews::addMark(content, size, bottom, "栏目");
  return cell;
}

void NQLMGridViewController::gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>&, long index) {
  auto record = itemAtIndex(index);
  if (!record) return;
  auto list = std::make_shared<VQNewsListViewController>();
  list->setModel(record);
  list->setColTitle(record->name);
  // Nothing is pushed when the screen has no navigation controller.
  if (auto nav = navigationController()) nav->pushViewController_animated(list, true);
}
