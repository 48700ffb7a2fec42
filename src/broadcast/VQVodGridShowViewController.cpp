/*
 * Shows one on-demand category as a three-column grid of picture cards, loaded page by page from
 * "/xwlist.php" and filtered by the model's id. viewDidLoad sizes the items, wires the refresh,
 * paging and status views, registers dataChanged for replies and starts the first load. The grid's
 * count and cells then read records straight from the fetcher, and a tap opens the item's web
 * page.
 */
#include "broadcast/VQVodGridShowViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/NSURL.h"
#include "framework/ListScreen.h"
#include "framework/ProgressOverlay.h"
#include "framework/SmallRowLayout.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "kits/TextAttributeBuilder.h"
#include "news/GWebViewController.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQNewsObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"

namespace {

// Room under an item's picture for its title and date.
constexpr double kVodGridTextBand = 50;

}  // namespace

// Hides the overlay left by the last freshList, whether or not a reply has already hidden it.
VQVodGridShowViewController::~VQVodGridShowViewController() { ProgressOverlay::hide(overlay_); }

std::shared_ptr<XBListFetcher> VQVodGridShowViewController::listFetcher() {
  return ListScreen::listFetcher(listFetcher_, "/xwlist.php", 10);
}

void VQVodGridShowViewController::viewDidLoad() {
  KDGridTableBaseViewController::viewDidLoad();
  const double width = view()->bounds().size.width;
  // Three items share the width less 40 points of spacing, each picture 4:3: a 320-point width
  // gives 93.3 by 70, or 93.3 by 120 with the text band.
  itemWidth_ = (width - 40) / 3;
  itemHeight_ = itemWidth_ * 3 / 4;

  auto grid = gridView();
  auto weak = weakSelf<VQVodGridShowViewController>();
  ListScreen::addRefreshing(grid, weak);
  ListScreen::addPaging(grid, weak);
  ListScreen::addStatusController(grid);
  // Registered before freshList, so the first reply reaches dataChanged.
  ListScreen::loadRecords<VQNewsObj>(*listFetcher(), weak, &VQVodGridShowViewController::dataChanged);
  freshList();
}

void VQVodGridShowViewController::viewWillAppear(bool animated) {
  KDGridTableBaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar()->setTitleTextAttributes(
        TextAttributeBuilder::attributesWithTextColor_font(UIColor_QELA::mainColor(), UIFont::systemFontOfSize(20)));
  }
  // Without a model name, the title is left as it was.
  if (model_ && model_->name) setTitle(*model_->name);
}

void VQVodGridShowViewController::freshList() {
  // Kept so the destructor can hide it.
  overlay_ = ProgressOverlay::show();
  HTTPParameters parameters;
  if (model_ && model_->mid) parameters["lmid"] = *model_->mid;
  // A refresh always sends id "0"; loadMore sends only lmid and leaves paging to the fetcher.
  parameters["id"] = "0";
  ListScreen::loadFirstPage(*listFetcher(), std::move(parameters));
}

void VQVodGridShowViewController::loadMore() {
  HTTPParameters parameters;
  if (model_ && model_->mid) parameters["lmid"] = *model_->mid;
  ListScreen::loadNextPage(*listFetcher(), std::move(parameters));
}

void VQVodGridShowViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                              const std::shared_ptr<NSError>& error) {
  // Only a reply without an error reloads: after a failed refresh the grid
  // keeps the items it showed (a tap on one the loader no longer holds opens
  // nothing).
  ListScreen::showReply(gridView(), fetcher, loadMore, error,
                        {.hidesOverlays = true, .reloadsOnFailure = false, .failureView = nullptr});
}

std::shared_ptr<VQNewsObj> VQVodGridShowViewController::itemAtIndex(long index) {
  return XBListFetcher_Records::recordAtIndex<VQNewsObj>(*listFetcher(), index);
}

long VQVodGridShowViewController::numberOfItemsInGridView(const std::shared_ptr<GridView>&) {
  return ListScreen::recordCount(listFetcher());
}

CGSize VQVodGridShowViewController::sizeForItemsInGridView(const std::shared_ptr<GridView>&) {
  return CGSizeMake(itemWidth_, itemHeight_ + kVodGridTextBand);
}

std::shared_ptr<GridViewCell> VQVodGridShowViewController::gridView_cellForItemAtIndex(
    const std::shared_ptr<GridView>& grid, long index) {
  const CGSize size = sizeForItemsInGridView(grid);
  auto cell = grid->dequeueReusableCell();
  if (!cell) cell = std::make_shared<GridViewCell>(CGRectMake(0, 0, size.width, size.height));
  // Copied before removal, so the loop does not walk a list it is changing.
  const auto old = cell->contentView()->subviews();
  for (const auto& subview : old) subview->removeFromSuperview();
  auto content = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
  // Each reuse gets a fresh content view, so nothing from the previous item stays.
  cell->setContentView(content);
  auto item = itemAtIndex(index);
  // An index the fetcher no longer holds gives an empty card.
  if (!item) return cell;

  auto picture = std::make_shared<UIImageView>(CGRectMake(0, 0, size.width, size.height - kVodGridTextBand));
  picture->setBackgroundColor(UIColor::clearColor());
  picture->setClipsToBounds(true);
  picture->layer()->setBorderWidth(1);
  picture->layer()->setBorderColor(UIColor::lightGrayColor());
  auto placeholder = UIImage::imageNamed("defaultimg");
  // Only the first image address is used; without any, the placeholder shows.
  if (item->imgURLs && !item->imgURLs->empty()) {
    ImageLoader::setImageWithURL_placeholderImage(picture, item->imgURLs->front(), placeholder);
  } else {
    picture->setImage(placeholder);
  }
  content->addSubview(picture);

  const double pictureBottom = picture->frame().origin.y + picture->frame().size.height;
  // The text band's 50 points are used exactly: a 2-point gap, a 36-point title, a 2-point gap and
  // a 10-point date. With a 70-point picture, the title spans 72 to 108 and the date 110 to 120.
  auto title = std::make_shared<UILabel>(CGRectMake(0, pictureBottom + 2, size.width, 36));
  title->setTextAlignment(NSTextAlignmentLeft);
  title->setTextColor(UIColor::blackColor());
  title->setFont(UIFont::systemFontOfSize(14));
  title->setBackgroundColor(UIColor::clearColor());
  title->setNumberOfLines(2);
  title->setText(item->name.value_or(""));
  content->addSubview(title);

  const double titleBottom = title->frame().origin.y + title->frame().size.height;
  auto date = std::make_shared<UILabel>(CGRectMake(0, titleBottom + 2, size.width, 10));
  date->setTextAlignment(NSTextAlignmentCenter);
  date->setTextColor(UIColor::grayColor());
  date->setFont(UIFont::systemFontOfSize(13));
  date->setBackgroundColor(UIColor::clearColor());
  date->setText(SmallRowLayout::dateText(item->postTime));
  content->addSubview(date);
  return cell;
}

void VQVodGridShowViewController::gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>&, long index) {
  auto item = itemAtIndex(index);
  if (!item) return;
  auto page = std::make_shared<GWebViewController>();
  page->setDataObj(item);
  // A non-empty vodid marks the page as collection type 1; anything else gives 0.
  page->setCollectionType(item->vodid && !item->vodid->empty() ? 1 : 0);
  page->setURL(NSURL::URLWithString(FCUtil::webUrlStringWithID(item->mid)));
  // Without a navigation controller, the page is made but not shown.
  if (auto navigation = navigationController()) navigation->pushViewController_animated(page, true);
}
