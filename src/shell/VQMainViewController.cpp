/*
 * Runs the home page, a table whose header holds the banner and the service grid and whose
 * sections come from the list loader's reply. freshList asks for banners and refreshes the list
 * separately. dataChanged copies a successful reply into shownSections_, and every table
 * data-source method reads only that copy. In each section row 0 is a large cell and the other
 * rows are small cells. Selecting a row marks it read, pauses a playing radio for videos and
 * pushes the article page. Grid items are told apart by their tags 1 to 8. A failure image lies
 * over the table.
 */
#include "shell/VQMainViewController.h"

#include <cmath>
#include <iterator>

#include <nlohmann/json.hpp>

#include "account/VQLoginViewController.h"
#include "account/VQSubjectVoteListViewController.h"
#include "broadcast/CustomPlayer.h"
#include "broadcast/LiveWebViewPlayerViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "framework/LaunchPictures.h"
#include "framework/ListScreen.h"
#include "framework/TVLayout.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/DatabaseQueue.h"
#include "news/GWebViewController.h"
#include "news/VQNewsListViewController.h"
#include "portal/DRQDatabase.h"
#include "portal/FCHTTPClient+VQHome.h"
#include "portal/FCUser.h"
#include "portal/FCUtil.h"
#include "portal/Settings.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQIndexModel.h"
#include "shell/AppDelegate.h"
#include "shell/ChangeIndexDelegate.h"
#include "shell/HomeItemView.h"
#include "shell/MainPageLargeCell.h"
#include "shell/MainPageSmallCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"

namespace {

// Header and footer heights; the footer band is omitted under the last section.
constexpr double kSectionHeaderHeight = 34;
constexpr double kSectionFooterHeight = 5;
constexpr double kSmallRowHeight = 60;


// The service grid, in order; an item's tag is its position from 1.
// Their icons are LaunchPictures::kHomeGridIcons, in the same order.
constexpr const char* kGridTitles[] = {"直播", "活动", "美食", "论坛", "违章", "爆料", "挂号", "更多"};
// Fails the build if a grid title is added or removed without its icon, which tableHeaderView
// indexes by the same position.
static_assert(std::size(kGridTitles) == LaunchPictures::kHomeGridIcons.size());

std::shared_ptr<UIColor> bandColor() { return UIColorRGB255(239, 239, 239); }

// Only a present and non-empty vodid counts as a video.
bool isVideo(const VQImageObj& item) { return item.vodid && !item.vodid->empty(); }

}  // namespace

std::shared_ptr<XBListFetcher> VQMainViewController::listFetcher() {
  // The loader kept in listFetcher_ is reached through ListScreen for the "/index.php" list.
  return ListScreen::listFetcher(listFetcher_, "/index.php", 30);
}

void VQMainViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);

  auto table = tableView();
  // These registrations are what let cellForRow cast dequeued cells to the two cell classes.
  table->registerClass_forCellReuseIdentifier<MainPageLargeCell>(kLargeCellIdentifier);
  table->registerClass_forCellReuseIdentifier<MainPageSmallCell>(kSmallCellIdentifier);
  // With no data yet the table reports zero sections, whatever is cached.
  isGetData_ = false;
  table->setBackgroundColor(UIColor::whiteColor());

  auto weak = weakSelf<VQMainViewController>();
  ListScreen::addRefreshing(table, weak);
  ListScreen::addStatusController(table);
  ListScreen::loadRecords<VQIndexModel>(*listFetcher(), weak, &VQMainViewController::dataChanged);

  // Row 0's height is set here so rows can be measured before the header is first built.
  firstCellHeight_ = view()->bounds().size.width * 9 / 16;
  freshList();
  table->setTableFooterView(std::make_shared<UIView>());
  // The load-failure image lies in the table, kept over the part of it that
  // shows: a drag on it still scrolls and pulls the page, a tap loads again.
  table->addSubview(refreshBtn());
  pinFailureImage();
}

void VQMainViewController::pinFailureImage() {
  auto table = tableView();
  auto image = refreshBtn();
  // Nothing is done once the image has been moved out of the table.
  if (image->superviewPtr() != table.get()) return;
  // A scroll view's bounds origin follows its scroll offset, so this frame covers the visible
  // part; scrolled down 300 points, the image's top is at y = 300.
  image->setFrame(table->bounds());
  // It is brought forward only while it shows, since cells added later would otherwise draw over
  // it.
  if (!image->isHidden()) table->bringSubviewToFront(image);
}

// Called on every scroll to keep the failure image over the visible part.
void VQMainViewController::scrollViewDidScroll(const std::shared_ptr<UIScrollView>&) { pinFailureImage(); }

std::shared_ptr<UIView> VQMainViewController::tableHeaderView() {
  // Built once and cached; later changes to the view's width do not rebuild it.
  if (header_) return header_;
  const double width = view()->bounds().size.width;
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  firstCellHeight_ = width * 9 / 16;

  auto container = std::make_shared<UIView>(CGRectMake(0, 0, width, firstCellHeight_));

  auto banner = std::make_shared<AdView>(CGRectMake(0, 0, width, firstCellHeight_));
  banner->setShowInfoView(true);
  banner->setDelegate(std::weak_ptr<AdViewDelegate>(self<VQMainViewController>()));
  banner->scrollView()->setPageControlPostion(2);
  banner->setDefaultImage(UIImage::imageNamed(LaunchPictures::kLargePlaceholder));
  container->addSubview(banner);

  auto grid = std::make_shared<UIView>(CGRectMake(0, firstCellHeight_, width, 120));
  auto layout = std::make_shared<TVLayout>();
  layout->setHorizontalMargin(25);
  layout->setHorizontalSpacing(35);
  // Vertical margin and spacing grow in three steps of screen height: under 600, under 700, and
  // the rest.
  if (screen.height < 600) {
    layout->setVerticalMargin(22);
    layout->setVerticalSpacing(10);
  } else if (screen.height < 700) {
    layout->setVerticalMargin(25);
    layout->setVerticalSpacing(15);
  } else {
    layout->setVerticalMargin(27);
    layout->setVerticalSpacing(15);
  }

  // 155 is the two 25-point margins plus three 35-point gaps, leaving four items per row; on a
  // 375-point screen each is floor(220 / 4) = 55 wide.
  const double itemWidth = std::floor((screen.width - 155) / 4);
  std::vector<std::shared_ptr<UIView>> items;
  long tag = 0;
  for (std::size_t i = 0; i < std::size(kGridTitles); ++i) {
    auto icon = UIImage::imageNamed(LaunchPictures::kHomeGridIcons[i]);
    // The item is 20 points taller than wide, which leaves room for the title under the square
    // icon.
    auto item = std::make_shared<HomeItemView>(CGRectMake(0, 0, itemWidth, itemWidth + 20));
    item->setNormalImage(icon);
    // Both pictures are the same icon, so a press does not change what the icon shows.
    item->setHighligthImage(icon);
    item->lb()->setText(kGridTitles[i]);
    // Puts the normal picture into the icon, which the item does only on a highlight change.
    item->setHighlighted(false);
    item->setBackgroundColor(UIColor::whiteColor());
    item->addTarget_action_forControlEvents(self<VQMainViewController>(), &VQMainViewController::itemAction,
                                            UIControlEventTouchUpInside);
    // Tags run from 1 to 8 in grid order; itemAction switches on them.
    item->setTag(++tag);
    grid->addSubview(item);
    items.push_back(item);
  }
  // The layout places the items and returns the height it used, which sets the grid's height.
  const double gridHeight = layout->horizontalLayoutViews_maxLayoutWidth(items, screen.width);
  CGRect gridFrame = grid->frame();
  gridFrame.size.height = gridHeight;
  grid->setFrame(gridFrame);
  container->addSubview(grid);

  // Banner data may not have come yet; requestWeb reloads adView_ again when its reply arrives.
  banner->reloadData();
  adView_ = banner;

  auto line = std::make_shared<UIView>(CGRectMake(0, firstCellHeight_ + gridHeight, width, 0.5));
  line->setBackgroundColor(UIColorRGB255(205, 205, 205));
  container->addSubview(line);
  auto band = std::make_shared<UIView>(CGRectMake(0, firstCellHeight_ + gridHeight + 0.5, width, 5));
  band->setBackgroundColor(bandColor());
  container->addSubview(band);

  // The height adds the 16:9 banner, the grid, the 0.5 line and the 5-point band; at a 375 width
  // that is 210.9375 + grid height + 5.5.
  container->setFrame(CGRectMake(0, 0, width, firstCellHeight_ + gridHeight + 5.5));
  header_ = container;
  return header_;
}

void VQMainViewController::refreshAction(const std::shared_ptr<NSObject>&) {
  // The image stays highlighted while loading; dataChanged clears it whatever the outcome.
  refreshBtn()->setHighlighted(true);
  freshList();
}

void VQMainViewController::freshList() {
  // Banners and list are requested independently, and either reply may come first.
  requestWeb();
  listFetcher()->refreshList();
}

void VQMainViewController::requestWeb() {
  auto weak = weakSelf<VQMainViewController>();
  FCHTTPClient_VQHome::getBannderWithCompletion(
      *FCHTTPClient::sharedClient(),
      [weak](std::optional<RUVKModelList<VQImageObj>> records, std::shared_ptr<NSError> error) {
        auto page = weak.lock();
        // A page that is gone or a failed request leaves the banners as they were.
        if (!page || error) return;
        // A reply without records empties the banner list.
        page->banners_ = records ? std::move(*records) : RUVKModelList<VQImageObj>();
        if (page->adView_) page->adView_->reloadData();
      });
}

void VQMainViewController::dataChanged(const std::shared_ptr<XBListFetcher>& fetcher, bool loadMore,
                                       const std::shared_ptr<NSError>& error) {
  auto table = tableView();
  ListScreen::showStatus(table, fetcher, loadMore);
  refreshBtn()->setHighlighted(false);
  // On failure the image shows and is pinned, while shownSections_ keeps the last good sections.
  if (error) {
    refreshBtn()->setHidden(false);
    pinFailureImage();
    return;
  }
  isGetData_ = true;
  // The table shows the sections of this reply until the next successful
  // one: a failed refresh empties the loader but leaves the page as it was.
  shownSections_.clear();
  // Entries may be null; sectionModelAtIndex's callers check for that.
  for (std::size_t i = 0; i < fetcher->list().size(); ++i)
    shownSections_.push_back(XBListFetcher_Records::recordAtIndex<VQIndexModel>(*fetcher, static_cast<long>(i)));
  refreshBtn()->setHidden(true);
  table->reloadData();
}

// --- Records of the loader's current list ---

std::shared_ptr<VQIndexModel> VQMainViewController::sectionModelAtIndex(long section) {
  // Out-of-range sections give null instead of indexing past the copy.
  if (section < 0 || section >= static_cast<long>(shownSections_.size())) return nullptr;
  return shownSections_[static_cast<std::size_t>(section)];
}

std::shared_ptr<VQImageObj> VQMainViewController::itemAtIndexPath(const NSIndexPath& indexPath) {
  auto model = sectionModelAtIndex(indexPath.section);
  if (!model || !model->contentList) return nullptr;
  const auto& items = *model->contentList;
  // Out-of-range rows give null, which becomes a blank row or an ignored tap.
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(items.size())) return nullptr;
  return items[static_cast<std::size_t>(indexPath.row)];
}

// --- Table ---

long VQMainViewController::numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) {
  return isGetData_ ? static_cast<long>(shownSections_.size()) : 0;
}

long VQMainViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long section) {
  auto model = sectionModelAtIndex(section);
  return model && model->contentList ? static_cast<long>(model->contentList->size()) : 0;
}

std::optional<std::string> VQMainViewController::tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>&,
                                                                                   long section) {
  auto model = sectionModelAtIndex(section);
  return model ? model->name : std::nullopt;
}

std::shared_ptr<UITableViewCell> VQMainViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  auto item = itemAtIndexPath(indexPath);
  // A missing item still gets a row, so the row count given earlier stays honoured.
  if (!item) return ListScreen::blankRow();
  // Row 0 takes the large cell with no selection highlight; every other row takes the small cell.
  if (indexPath.row == 0) {
    auto cell = std::dynamic_pointer_cast<MainPageLargeCell>(
        table->dequeueReusableCellWithIdentifier_forIndexPath(kLargeCellIdentifier, indexPath));
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setObj(item);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<MainPageSmallCell>(
      table->dequeueReusableCellWithIdentifier_forIndexPath(kSmallCellIdentifier, indexPath));
  cell->setObj(item);
  return cell;
}

std::optional<double> VQMainViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                              const NSIndexPath& indexPath) {
  // Row 0 uses the 16:9 height the large cell's picture is built to; other rows are 60 high.
  return indexPath.row == 0 ? firstCellHeight_ : kSmallRowHeight;
}

std::optional<double> VQMainViewController::tableView_heightForHeaderInSection(const std::shared_ptr<UITableView>&,
                                                                               long) {
  return kSectionHeaderHeight;
}

std::optional<double> VQMainViewController::tableView_heightForFooterInSection(
    const std::shared_ptr<UITableView>& table, long section) {
  // Only the last section has no footer height; with 3 sections, section 2 gets 0 and the others
  // 5.
  return section == numberOfSectionsInTableView(table) - 1 ? 0 : kSectionFooterHeight;
}

std::shared_ptr<UIView> VQMainViewController::tableView_viewForHeaderInSection(
    const std::shared_ptr<UITableView>& table, long section) {
  auto model = sectionModelAtIndex(section);
  // Sections with a missing or empty name get no header view.
  if (!model || !model->name || model->name->empty()) return nullptr;
  const double width = table->bounds().size.width;
  auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, kSectionHeaderHeight));
  header->setBackgroundColor(UIColor_QELA::bgSegmentGrayColor());
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 5, kSectionHeaderHeight));
  // The coloured side bar alternates: odd sections take the magenta value, even ones the main
  // colour.
  bar->setBackgroundColor(section % 2 == 1 ? UIColorRGB255(228, 0, 255) : UIColor_QELA::mainColor());
  header->addSubview(bar);
  auto label = std::make_shared<UILabel>(CGRectMake(10, 5, view()->bounds().size.width, 24));
  label->setBackgroundColor(UIColor::clearColor());
  label->setTextColor(UIColor_QELA::sliderGrayColor());
  label->setFont(UIFont::systemFontOfSize(17));
  label->setText(*model->name);
  header->addSubview(label);
  return header;
}

std::shared_ptr<UIView> VQMainViewController::tableView_viewForFooterInSection(
    const std::shared_ptr<UITableView>& table, long section) {
  if (section == numberOfSectionsInTableView(table) - 1) return nullptr;
  auto band = std::make_shared<UIView>(CGRectMake(0, 0, table->bounds().size.width, kSectionFooterHeight));
  band->setBackgroundColor(bandColor());
  return band;
}

void VQMainViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                             const NSIndexPath& indexPath) {
  table->deselectRowAtIndexPath_animated(indexPath, true);
  auto item = itemAtIndexPath(indexPath);
  if (!item) return;
  // An item not yet flagged read is marked before its page opens.
  if (!item->isRead) ReadItem(item);
  if (isVideo(*item)) {
    auto radio = CustomPlayer::sharedInstance();
    // A playing radio is paused and its lock-screen play cleared so it does not sound over the
    // video.
    if (radio->isPlaying()) {
      radio->pause();
      radio->clearLockPlay();
      // The radio pages still alive stop their disc and show the play image,
      // as when the player stops by itself.
      NSNotificationCenter::defaultCenter().postNotificationName(FloatButtonCloseBroadcast);
    }
  }
  openArticle(item);
}

void VQMainViewController::ReadItem(const std::shared_ptr<VQImageObj>& item) {
  // An item without an id cannot be marked, so nothing is done.
  if (!item || !item->mid) return;
  auto app = AppDelegate::sharedDelegate();
  auto queue = app ? app->dbqueue() : nullptr;
  if (!queue) return;
  bool inserted = false;
  // The block sets inserted, which is read right after the call.
  queue->inDatabase([&](Database& db) { inserted = DRQDatabase::insertReadMark(db, *item->mid); });
  // A failed write leaves the item unread and the table as it was.
  if (!inserted) return;
  item->isRead = true;
  // The reload lets the row's cell pick up the grey title.
  tableView()->reloadData();
}

void VQMainViewController::openArticle(const std::shared_ptr<VQImageObj>& item) {
  auto page = std::make_shared<GWebViewController>();
  page->setDataObj(item);
  // Collection type 1 marks a video page, 0 any other article.
  page->setCollectionType(isVideo(*item) ? 1 : 0);
  page->setURL(NSURL::URLWithString(FCUtil::webUrlStringWithID(item->mid)));
  pushController(page, true);
}

void VQMainViewController::pushController(const std::shared_ptr<UIViewController>& controller, bool animated) {
  if (auto nav = navigationController()) nav->pushViewController_animated(controller, animated);
}

// --- Banner ---

std::size_t VQMainViewController::numberOfImagesInAdView(const std::shared_ptr<AdView>&) { return banners_.size(); }

AdViewItem VQMainViewController::imageForAdViewe_atIndex(const std::shared_ptr<AdView>&, std::size_t index) {
  // Out-of-range indexes give an empty item.
  if (index >= banners_.size()) return std::monostate{};
  return std::static_pointer_cast<NSObject>(banners_[index]);
}

std::optional<std::string> VQMainViewController::adView_infoTextForIndex(const std::shared_ptr<AdView>&,
                                                                         std::size_t index) {
  if (index >= banners_.size()) return std::nullopt;
  return banners_[index]->name;
}

void VQMainViewController::adView_clickedAtIndex(const std::shared_ptr<AdView>&, std::size_t index) {
  if (index >= banners_.size()) return;
  openArticle(banners_[index]);
}

// --- Service grid ---

void VQMainViewController::itemAction(const std::shared_ptr<NSObject>& sender) {
  // The sender must be a grid item view; its tag picks the action.
  auto item = std::dynamic_pointer_cast<UIView>(sender);
  if (!item) return;
  // Tags 1, 6 and 8 switch to the pager's pages 2, 3 and 1; the others push a screen of their own.
  switch (item->tag()) {
    case 1:
      changeIndex(2);
      break;
    case 2: {
      auto votes = std::make_shared<VQSubjectVoteListViewController>();
      votes->setColTitle("活动专题");
      pushController(votes, true);
      break;
    }
    case 3: {
      auto column = std::make_shared<RUVKModel>();
      // The food list opens on a fixed column id.
      column->mid = "65";
      auto list = std::make_shared<VQNewsListViewController>();
      list->setModel(column);
      list->setColTitle("美食");
      pushController(list, true);
      break;
    }
    case 4:
      openForum();
      break;
    case 5:
      openOutsideSite(Settings::kTrafficSiteURL, "违章查询");
      break;
    case 6:
      changeIndex(3);
      break;
    case 7:
      openOutsideSite(Settings::kHospitalSiteURL, "挂号");
      break;
    case 8:
      changeIndex(1);
      break;
    default:
      break;
  }
}

void VQMainViewController::changeIndex(long index) {
  // With no delegate set, a tab change does nothing.
  if (auto container = delegate()) container->ChangeIndex(index);
}

void VQMainViewController::openForum() {
  auto user = FCUser::currentUser();
  // Without a user a top notice shows and the login screen is pushed without animation.
  if (!user) {
    FCUtil::showTopInfo("请登录");
    pushController(std::make_shared<VQLoginViewController>(), false);
    return;
  }
  // The name and password go in as encoded query values, so no character of
  // theirs can change the address; the address is never logged.
  const std::string address = Settings::serverRoot() + "bbs/discuz_login_api.php?action=login&username=" +
                              NSURL::percentEncodeQueryComponent(user->name.value_or("")) +
                              "&password=" + NSURL::percentEncodeQueryComponent(user->pwd.value_or(""));
  auto page = std::make_shared<LiveWebViewPlayerViewController>();
  page->setURL(NSURL::URLWithString(address));
  page->setCurtitle("论坛");
  pushController(page, true);
}

void VQMainViewController::openOutsideSite(const char* settingKey, const std::string& title) {
  auto page = std::make_shared<LiveWebViewPlayerViewController>();
  // A missing setting gives an empty address string.
  page->setURL(NSURL::URLWithString(Settings::value(settingKey).value_or("")));
  page->setCurtitle(title);
  pushController(page, true);
}
