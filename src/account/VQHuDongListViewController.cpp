/*
 * Shows the community posts of one category as a paged list of VQHuDongCell rows. An XBListFetcher
 * loads the pages with the category's lmid. Its list block turns each reply into HDModel records
 * and, for large pages, measures the post texts in parallel before the rows ask for them. Each
 * row's height is the text height, cached per text and width in textHeights_, plus a fixed room
 * for the name line and an optional picture. A floating button opens the tip form or the login
 * screen, and tapping a row opens the post's web page, clip or picture.
 */
#include "account/VQHuDongListViewController.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "account/VQBLViewController.h"
#include "account/VQHuDongCell.h"
#include "account/VQLoginViewController.h"
#include "broadcast/SinglePlayerView.h"
#include "foundation/WorkerPool.h"
#include "foundation/NSURL.h"
#include "framework/ListScreen.h"
#include "framework/PopupViewAnimationSpring.h"
#include "framework/ProgressOverlay.h"
#include "framework/UIViewController+PhotoBrowser.h"
#include "framework/UIViewController+PopupViewController.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/BrowserPhoto.h"
#include "news/GWebViewController.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/HDModel.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"

namespace {

// Matches the cap on the row's text label, so a measured height never exceeds what the row shows.
constexpr double kHuDongListTextLimit = 280;
// Room beside the text: the name line, with or without the picture under the text.
constexpr double kHuDongListRoomWithPicture = 121;
// Also used for a row whose post is missing.
constexpr double kHuDongListRoomWithoutPicture = 51;
// Below this many new texts a page is measured on the main thread alone.
constexpr std::size_t kHuDongListSpreadFrom = 64;

double huDongListTextHeight(const std::string& text, double width) {
  TextStyle style;
  style.font = UIFont::fontWithName_size("Arial", 15);
  style.maxWidth = width;
  style.maxHeight = kHuDongListTextLimit;
  // The row draws the text with a line spacing of 4: measured the same way,
  // the row is as high as what it shows.
  style.lineSpacing = 4;
  // The result never exceeds 280 points.
  return std::min(TextMeasure::layoutText(text, style).size.height, kHuDongListTextLimit);
}

}  // namespace

// The height cache measures any text it lacks with huDongListTextHeight.
VQHuDongListViewController::VQHuDongListViewController() : textHeights_(huDongListTextHeight) {}

// The overlay is hidden when the screen is destroyed, so it cannot outlive the screen.
VQHuDongListViewController::~VQHuDongListViewController() { ProgressOverlay::hide(overlay_); }

std::shared_ptr<XBListFetcher> VQHuDongListViewController::listFetcher() {
  return ListScreen::listFetcher(listFetcher_, "/baoliao.php", 10);
}

void VQHuDongListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  const CGSize size = view()->bounds().size;
  // The row's text label is inset 10 points on each side, so the text is measured 20 points
  // narrower than the view.
  contentWidth_ = size.width - 20;

  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQHuDongCell>(VQHuDongCell::kCellIdentifier);
  // Only a fallback; tableView_heightForRowAtIndexPath supplies each row's real height.
  table->setRowHeight(70);
  table->setFrame(CGRectMake(0, 0, size.width, size.height));

  auto weak = weakSelf<VQHuDongListViewController>();
  ListScreen::addRefreshing(table, weak);
  ListScreen::addPaging(table, weak);
  ListScreen::addStatusController(table);

  auto fetcher = listFetcher();
  fetcher->setDataChangedBlock(
      XBListFetcher_Records::dataChangedCalling(weak, &VQHuDongListViewController::dataChanged));
  // The reply's records are measured before they are returned, so their heights are already cached
  // when the table asks for them.
  fetcher->setGenerateListBlock([weak, records = XBListFetcher_Records::generateListOfRecords<HDModel>()](
                                    const std::shared_ptr<XBListFetcher>& loader, const nlohmann::json& reply) {
    auto items = records(loader, reply);
    if (auto list = weak.lock(); list && items) list->measureTexts(*items);
    return items;
  });

  // The button floats over the list: it belongs to the view, not the table.
  baoliaobtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
  // Screens taller than 600 points get a 60-point button placed 75 points from the right; smaller
  // screens get a 40-point button placed 48 points from the right.
  if (UIScreen::mainScreen()->bounds().size.height > 600) {
    baoliaobtn_->setFrame(CGRectMake(size.width - 75, size.height - 229, 60, 60));
  } else {
    baoliaobtn_->setFrame(CGRectMake(size.width - 48, size.height - 199, 40, 40));
  }
  baoliaobtn_->setContentMode(UIViewContentModeScaleToFill);
  baoliaobtn_->setImage_forState(UIImage::imageNamed("publish.png"), UIControlStateNormal);
  baoliaobtn_->addTarget_action_forControlEvents(self<VQHuDongListViewController>(),
                                                 &VQHuDongListViewController::baoliao, UIControlEventTouchUpInside);
  view()->addSubview(baoliaobtn_);

  freshList();
}

// --- Loading ---

void VQHuDongListViewController::freshList() {
  // The overlay of an earlier load is hidden first, so this screen never shows more than one.
  ProgressOverlay::hide(overlay_);
  overlay_ = ProgressOverlay::show();
  refreshBtn()->setHidden(true);
  HTTPParameters parameters;
  // Without a category model or its mid, the list is loaded unfiltered.
  if (model_ && model_->mid) parameters["lmid"] = *model_->mid;
  ListScreen::loadFirstPage(*listFetcher(), std::move(parameters));
}

void VQHuDongListViewController::loadMore() {
  HTTPParameters parameters;
  // The next page carries the same lmid as the first, so pages never mix categories.
  if (model_ && model_->mid) parameters["lmid"] = *model_->mid;
  ListScreen::loadNextPage(*listFetcher(), std::move(parameters));
}

void VQHuDongListViewController::refreshAction(const std::shared_ptr<NSObject>&) { freshList(); }

void VQHuDongListViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                             const std::shared_ptr<NSError>& error) {
  // Both outcomes remove the overlay; refreshBtn is the view shown when loading fails.
  ListScreen::showReply(tableView(), fetcher, loadMore, error, {.hidesOverlays = true, .failureView = refreshBtn()});
}

// --- Publishing ---

void VQHuDongListViewController::baoliao(const std::shared_ptr<NSObject>&) {
  auto nav = navigationController();
  if (FCUser::currentUser()) {
    auto form = std::make_shared<VQBLViewController>();
    // The form gets this screen's category, or none.
    form->setBlLMID(model_ ? model_->mid : std::nullopt);
    if (nav) nav->pushViewController_animated(form, true);
    return;
  }
  // A guest gets a toast and the login screen instead of the form.
  FCUtil::showTopInfo("请登录之后再发布");
  auto login = std::make_shared<VQLoginViewController>();
  if (nav) nav->pushViewController_animated(login, true);
}

// --- Rows ---

std::shared_ptr<HDModel> VQHuDongListViewController::itemAtIndex(long row) {
  return XBListFetcher_Records::recordAtIndex<HDModel>(*listFetcher(), row);
}

double VQHuDongListViewController::measuredTextHeight(const std::string& text) {
  return textHeights_.heightOf(text, contentWidth_);
}

void VQHuDongListViewController::measureTexts(const std::vector<std::shared_ptr<NSObject>>& items) {
  // Nothing is measured before viewDidLoad sets the width, because heights are cached per width.
  if (contentWidth_ <= 0) return;
  std::vector<const std::string*> texts;
  // The views point into the posts' own strings, which items keeps alive for the whole call; equal
  // texts are measured only once.
  std::unordered_set<std::string_view> seen;
  for (const auto& item : items) {
    auto post = std::dynamic_pointer_cast<HDModel>(item);
    // Texts that are missing, empty or already cached at this width are skipped.
    if (!post || !post->desc || post->desc->empty() || textHeights_.contains(*post->desc, contentWidth_)) continue;
    if (seen.insert(*post->desc).second) texts.push_back(&*post->desc);
  }
  if (texts.size() < kHuDongListSpreadFrom) return;  // measured as the rows ask
  // Text measurement is safe from any thread; each index writes its own slot.
  std::vector<double> heights(texts.size());
  const double width = contentWidth_;
  WorkerPool::shared().apply(
      texts.size(), [&texts, &heights, width](std::size_t i) { heights[i] = huDongListTextHeight(*texts[i], width); });
  // The whole page enters the cache in one call, with text i paired with height i.
  textHeights_.add(texts, heights, width);
}

double VQHuDongListViewController::getTheHeight(long row) {
  auto post = itemAtIndex(row);
  // A row with no post gets the height of an empty row without a picture.
  if (!post) return kHuDongListRoomWithoutPicture;
  // The room for a picture depends on basepicurl. With a text 40 points high and a basepicurl, the
  // row is 40 + 121 = 161 points; without one it is 40 + 51 = 91.
  const bool picture = post->basepicurl && !post->basepicurl->empty();
  return measuredTextHeight(post->desc.value_or("")) +
         (picture ? kHuDongListRoomWithPicture : kHuDongListRoomWithoutPicture);
}

long VQHuDongListViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return ListScreen::recordCount(listFetcher());
}

std::shared_ptr<UITableViewCell> VQHuDongListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  return ListScreen::recordRow<VQHuDongCell>(
      *table, VQHuDongCell::kCellIdentifier, indexPath, itemAtIndex(indexPath.row),
      [](VQHuDongCell& cell, const auto& post) { cell.setObj(post); }, ListScreen::MissingRecord::EmptyCell);
}

std::optional<double> VQHuDongListViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                    const NSIndexPath& indexPath) {
  return getTheHeight(indexPath.row);
}

void VQHuDongListViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                   const NSIndexPath& indexPath) {
  auto post = itemAtIndex(indexPath.row);
  // The push or popup may take this screen off; keep it for the handler.
  auto keep = self<VQHuDongListViewController>();
  // A post with a vodid opens its web page. Otherwise the first picture URL decides, and a post
  // with neither only has its row deselected.
  if (post && post->vodid && !post->vodid->empty()) {
    auto page = std::make_shared<GWebViewController>();
    page->setDataObj(post);
    page->setCollectionType(1);
    page->setURL(NSURL::URLWithString(FCUtil::webUrlStringWithID(post->mid)));
    if (auto nav = navigationController()) nav->pushViewController_animated(page, true);
  } else if (post && post->imgURLs && !post->imgURLs->empty() && post->imgURLs->front()) {
    const auto& first = post->imgURLs->front();
    // A post of type "vod" plays the first URL as a clip; any other type shows it as a picture.
    if (post->type == "vod") {
      playClip(post, first);
    } else {
      showPicture(post, first);
    }
  }
  // Runs on every path, so the tapped row never stays selected.
  table->deselectRowAtIndexPath_animated(indexPath, true);
}

void VQHuDongListViewController::playClip(const std::shared_ptr<HDModel>& post, const std::shared_ptr<NSURL>& clip) {
  // Only web clips are played; a clip of any other scheme opens nothing.
  if (!clip->isHTTPURL()) return;
  const double width = view()->frame().size.width;
  // The player is 40 points narrower than the view and three quarters of the view's width high:
  // for a 320-point view, 280 by 240.
  auto player = SinglePlayerView::initWithFrame(CGRectMake(0, 0, width - 40, width * 3 * 0.25));
  player->setParentVC(weakSelf<VQHuDongListViewController>());
  player->setPlayurl(clip->absoluteString());
  player->setTitle(post->desc.value_or(""));
  // The callback keeps the player until the popup has gone, then stops it.
  UIViewController_PopupViewController::my_presentPopupView_animation_dismissed(
      self<VQHuDongListViewController>(), player, std::make_shared<PopupViewAnimationSpring>(),
      [player] { player->stopplay(); });
}

void VQHuDongListViewController::showPicture(const std::shared_ptr<HDModel>& post,
                                             const std::shared_ptr<NSURL>& picture) {
  auto photo = BrowserPhoto::photoWithURL(picture);
  photo->caption = BrowserPhoto::captionWithText(post->desc);
  // The browser is given a single photo whose caption is the post's text.
  UIViewController_PhotoBrowser::setPhotosForBrowser(*this, UIViewController_PhotoBrowser::PhotoList{photo});
  UIViewController_PhotoBrowser::presentPhotoBrowserSingle(self<VQHuDongListViewController>());
}
