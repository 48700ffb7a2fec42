/*
 * Shows the portal's live channel list in a grid and tells the LivePlayerDelegate which stream to
 * play. viewDidLoad reads the network type, sizes the tiles, starts the list request and watches
 * reachability changes. channelsArrived stores the list in data and, when is3G_ is false, picks
 * the first channel. playUrl_ is the state shared by the tiles and the delegate: a tile is marked
 * when its liveurl equals it, and each change of it goes to the delegate and reloads the grid.
 * LivePlayerStreamURL decides which stream texts count as playable.
 */
#include "broadcast/NQLiveGridListViewController.h"

#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "framework/GridTileViews.h"
#include "framework/ProgressOverlay.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "net/Reachability.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCUtil.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQLiveObj.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"

std::shared_ptr<NSURL> LivePlayerStreamURL(const std::optional<std::string>& text) {
  // Missing or empty text gives nullptr without any parsing.
  if (!text || text->empty()) return nullptr;
  // An address written raw (a space, Chinese characters) is escaped as a browser would.
  auto url = NSURL::URLWithString_encodingInvalidCharacters(*text, true);
  if (!url || !url->scheme() || !url->host()) return nullptr;
  const std::string& scheme = *url->scheme();
  return scheme == "http" || scheme == "https" ? url : nullptr;
}

NQLiveGridListViewController::~NQLiveGridListViewController() {
  // conn_ is null when the view never loaded.
  if (conn_) conn_->stopNotifier();
  // overlay_ is weak, so an overlay that is already gone is simply not there to hide.
  ProgressOverlay::hide(overlay_);
}

void NQLiveGridListViewController::viewDidLoad() {
  KDGridTableBaseViewController::viewDidLoad();
  // Reset before the check because the check leaves is3G_ alone when there is no network, so that
  // case counts as not cellular.
  is3G_ = false;
  checkNetworkState();
  // Two tiles per row with 15 taken off each; W = 320 gives 145 × 81.5625, and the tile size adds
  // 30 for the name, giving a height of 111.5625.
  itemWidth_ = view()->bounds().size.width * 0.5 - 15;
  itemHeight_ = itemWidth_ * 9 / 16;
  requestWeb();
  auto weak = weakSelf<NQLiveGridListViewController>();
  networkObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(kReachabilityChangedNotification,
                                                                              [weak](const NSNotification&) {
                                                                                if (auto grid = weak.lock())
                                                                                  grid->networkStateChange();
                                                                              });
  // The observer is in place before the notifier starts.
  conn_ = Reachability::reachabilityForInternetConnection();
  conn_->startNotifier();
}

void NQLiveGridListViewController::checkNetworkState() {
  auto wifi = Reachability::reachabilityForLocalWiFi();
  auto internet = Reachability::reachabilityForInternetConnection();
  // Wi-Fi is tested first because the internet check also passes over Wi-Fi.
  if (wifi->currentReachabilityStatus() != NotReachable) {
    is3G_ = false;
  } else if (internet->currentReachabilityStatus() != NotReachable) {
    is3G_ = true;
  } else {
    // With no network only a log is written, and is3G_ keeps its previous value.
    NSLog("没有网络");
  }
}

void NQLiveGridListViewController::networkStateChange() { checkNetworkState(); }

void NQLiveGridListViewController::refreshAction(const std::shared_ptr<NSObject>&) { requestWeb(); }

void NQLiveGridListViewController::requestWeb() {
  // The overlay is kept weakly so that the destructor can hide it if the grid goes away during the
  // load.
  overlay_ = ProgressOverlay::show();
  auto weak = weakSelf<NQLiveGridListViewController>();
  FCHTTPClient_News::liveListWithCompletion(
      *FCHTTPClient::sharedClient(),
      [weak](std::optional<RUVKModelList<VQLiveObj>> channels, std::shared_ptr<NSError> error) {
        // The overlay comes down even when the grid has gone meanwhile.
        ProgressOverlay::hideAll();
        if (auto grid = weak.lock()) grid->channelsArrived(std::move(channels), error);
      });
}

void NQLiveGridListViewController::channelsArrived(std::optional<std::vector<std::shared_ptr<VQLiveObj>>> channels,
                                                   const std::shared_ptr<NSError>& error) {
  if (error) {
    FCUtil::showTopInfo("获取数据失败");
    refreshBtn()->setHidden(false);
    return;
  }
  refreshBtn()->setHidden(true);
  // data is cleared first, so a success without a list leaves the grid empty.
  data.clear();
  if (channels) data.assign(channels->begin(), channels->end());
  if (is3G_) {
    // On the cellular network neither playUrl_ nor the delegate changes; only the toast shows.
    FCUtil::showTopInfo("当前网络不是wifi，请点击频道播放");
  } else {
    auto first = channelAtIndex(0);
    // A first channel without a playable stream counts as none.
    playUrl_ = first && LivePlayerStreamURL(first->liveurl) ? first->liveurl : std::nullopt;
    // The delegate is told even when playUrl_ is empty, so it learns that there is no stream.
    tellDelegate();
  }
  gridView()->reloadData();
}

void NQLiveGridListViewController::tellDelegate() {
  // A delegate released in the meantime is told nothing.
  if (auto delegate = delegate_.lock()) delegate->play(playUrl_);
}

std::shared_ptr<VQLiveObj> NQLiveGridListViewController::channelAtIndex(long index) const {
  // A negative or past-the-end index gives nullptr, and so does an entry of data that is not a
  // VQLiveObj, through the cast.
  if (index < 0 || index >= static_cast<long>(data.size())) return nullptr;
  return std::dynamic_pointer_cast<VQLiveObj>(data[static_cast<std::size_t>(index)]);
}

long NQLiveGridListViewController::numberOfItemsInGridView(const std::shared_ptr<GridView>&) {
  return static_cast<long>(data.size());
}

CGSize NQLiveGridListViewController::sizeForItemsInGridView(const std::shared_ptr<GridView>&) {
  return CGSizeMake(itemWidth_, itemHeight_ + 30);
}

std::shared_ptr<GridViewCell> NQLiveGridListViewController::gridView_cellForItemAtIndex(
    const std::shared_ptr<GridView>& grid, long index) {
  auto channel = channelAtIndex(index);
  // An index without a channel yields no cell.
  if (!channel) return nullptr;
  const CGSize size = sizeForItemsInGridView(grid);
  auto cell = grid->dequeueReusableCell();
  // Border width and colour are set only on new cells; reused cells keep the ones they have.
  if (!cell) {
    cell = std::make_shared<GridViewCell>(CGRectMake(0, 0, size.width, size.height));
    cell->layer()->setBorderWidth(0.8);
    cell->layer()->setBorderColor(UIColor_QELA::mainColor());
  }
  const auto old = cell->contentView()->subviews();
  // The old subviews are removed and a fresh content view is set, so no picture, name or mark from
  // a previous channel stays on a reused cell.
  for (const auto& subview : old) subview->removeFromSuperview();
  auto content = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
  cell->setContentView(content);

  auto picture = GridTileViews::addPicture(content, size, channel->picURL);
  // The picture's bottom edge is where the name and the mark are placed.
  const double bottom = picture->frame().origin.y + picture->frame().size.height;
  GridTileViews::addName(content, size, bottom, channel->name.value_or(""));

  // The mark requires a set playUrl_, so channels without a liveurl never match an empty one.
  if (playUrl_ && channel->liveurl == playUrl_) {
    GridTileViews::addMark(content, size, bottom, "播放中");
  }
  return cell;
}

void NQLiveGridListViewController::gridView_didTapOnItemAtIndex(const std::shared_ptr<GridView>&, long index) {
  auto channel = channelAtIndex(index);
  // A channel without a playable stream ignores the tap and leaves playUrl_ as it is.
  if (!channel || !LivePlayerStreamURL(channel->liveurl)) return;
  // A tap on the channel already marked does not tell the delegate again.
  if (playUrl_ && playUrl_ == channel->liveurl) return;
  playUrl_ = channel->liveurl;
  tellDelegate();
  gridView()->reloadData();
}
