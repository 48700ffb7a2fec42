/*
 * Builds the radio page's header band and station table, loads the station list from the portal,
 * and keeps the band in step with the shared CustomPlayer. viewDidLoad lays out the band,
 * subscribes to the become-active and floating-button notifications, and starts the first request.
 * The request's completion fills the table through StationRows and passes the result to the
 * player. Row taps, the play button and both notifications all end in UpdatePlayControle, which
 * reads the player's state through RadioPlayBand. curpath_ holds the index path of the last row
 * tapped and is passed to RadioPlayBand::selectCurrentStation.
 */
#include "broadcast/NQBroadcastViewController.h"

#include "broadcast/CustomPlayer.h"
#include "broadcast/RadioPlayBand.h"
#include "broadcast/StationRows.h"
#include "broadcast/VQLiveCell.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/RunLoop.h"
#include "framework/FMPAImageView.h"
#include "framework/XBTableSection.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ProgressHUD.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCHTTPClient.h"
#include "portal/FCUtil.h"
#include "portal/VQLiveObj.h"
#include "shell/AppDelegate.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"

namespace {

// The window the overlay of the list request goes on.
std::shared_ptr<UIView> broadcastPageOverlayWindow() {
  // The application delegate's window comes first, then the first of the application's windows;
  // with no window at all the result is nullptr and no overlay shows.
  if (auto app = AppDelegate::sharedDelegate(); app && app->window()) return app->window();
  auto windows = UIApplication::sharedApplication()->windows();
  return windows.empty() ? nullptr : windows.front();
}

}  // namespace

NQBroadcastViewController::~NQBroadcastViewController() {
  // Both observers are cancelled as the page goes away; their closures hold only a weak pointer,
  // so a notification that comes first finds no page and does nothing.
  becomeActiveObserver_.cancel();
  floatCloseObserver_.cancel();
}

void NQBroadcastViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  const double W = view()->bounds().size.width;
  const double H = view()->bounds().size.height;
  // The band keeps a 640:180 ratio; W = 320 gives Hh = 90.
  const double Hh = W * 180 / 640;

  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQLiveCell>(kCellIdentifier);
  table->setRowHeight(70);

  viewPlayContent_ = std::make_shared<UIView>(CGRectMake(0, 0, W, Hh));
  auto background = std::make_shared<UIImageView>(CGRectMake(0, 0, W, Hh));
  background->setImage(UIImage::imageNamed("broadcastbg.png"));
  viewPlayContent_->addSubview(background);

  // The table takes the rest below the band: H = 568 and Hh = 90 give y = 90 and height 478.
  table->setFrame(CGRectMake(0, Hh, W, H - Hh));
  view()->addSubview(viewPlayContent_);

  // The disc is Hh − 24 square, centred horizontally and 12 below the top; Hh = 90 gives a
  // 66-point disc at x = W/2 − 33, leaving 12 above and below.
  backImageView_ = std::make_shared<FMPAImageView>(CGRectMake(W / 2 - (Hh - 24) / 2, 12, Hh - 24, Hh - 24));
  viewPlayContent_->addSubview(backImageView_);

  RadioPlayBand::addTurning(backImageView_);

  playButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  // The button is 24 smaller than the disc and starts 12 further in, so it sits centred on it; Hh
  // = 90 gives 42 points at y = 24.
  playButton_->setFrame(CGRectMake(W / 2 - (Hh - 48) / 2, 24, Hh - 48, Hh - 48));
  // The pause image is only the starting state; UpdatePlayControle later sets pause or play
  // through RadioPlayBand.
  playButton_->setImage_forState(UIImage::imageNamed("video_control_btn_pause.png"), UIControlStateNormal);
  playButton_->setAlpha(0.75);
  playButton_->addTarget_action_forControlEvents(
      self<NQBroadcastViewController>(), &NQBroadcastViewController::playButtonEvent, UIControlEventTouchUpInside);
  viewPlayContent_->addSubview(playButton_);

  auto weak = weakSelf<NQBroadcastViewController>();
  auto& center = NSNotificationCenter::defaultCenter();
  becomeActiveObserver_ =
      center.addObserverForName(UIApplicationDidBecomeActiveNotification, [weak](const NSNotification& note) {
        if (auto page = weak.lock()) page->fromBack(note);
      });
  floatCloseObserver_ = center.addObserverForName(FloatButtonCloseBroadcast, [weak](const NSNotification& note) {
    if (auto page = weak.lock()) page->floatButonClosePlayer(note);
  });

  // The request starts last because its completion fills the table and uses the refresh button,
  // both of which exist by now.
  requestWeb();
}

void NQBroadcastViewController::requestWeb() {
  // The completion holds the window, so the overlay comes down even when the
  // pager dropped the page meanwhile.
  auto window = broadcastPageOverlayWindow();
  if (window) ProgressHUD::showHUDAddedTo_animated(window, true);
  auto weak = weakSelf<NQBroadcastViewController>();
  FCHTTPClient_News::broadcastListWithCompletion(
      *FCHTTPClient::sharedClient(),
      [weak, window](std::optional<RUVKModelList<VQLiveObj>> stations, std::shared_ptr<NSError> error) {
        // The overlay comes down on the same window it went up on, before the page is checked.
        if (window) ProgressHUD::hideAllHUDsForView_animated(window, true);
        auto page = weak.lock();
        if (!page) return;
        if (error) {
          FCUtil::showTopInfo("获取数据失败");
          // On failure the refresh button shows, and its refreshAction runs this request again.
          page->refreshBtn()->setHidden(false);
          return;
        }
        page->refreshBtn()->setHidden(true);
        // The list that StationRows::fill returns after filling the page becomes the player's data
        // list, so the player and the table work from the same stations.
        CustomPlayer::sharedInstance()->setDatalist(StationRows::fill(*page, stations));
      });
}

void NQBroadcastViewController::refreshAction(const std::shared_ptr<NSObject>&) { requestWeb(); }

std::shared_ptr<UITableViewCell> NQBroadcastViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  auto station = StationRows::atRow(sectionAtIndex(indexPath.section), indexPath.row);
  auto cell = std::dynamic_pointer_cast<VQLiveCell>(
      table->dequeueReusableCellWithIdentifier_forIndexPath(kCellIdentifier, indexPath));
  // A dequeued cell that is not a VQLiveCell gives a plain, empty cell.
  if (!cell) return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::nullopt);
  cell->setLivetype(1);
  cell->setLiveObj(station);
  // Each configured cell gets a new light-yellow selected background sized to its current frame.
  auto selected = std::make_shared<UIView>(cell->frame());
  selected->setBackgroundColor(UIColorRGB255(253, 222, 140));
  cell->setSelectedBackgroundView(selected);
  return cell;
}

void NQBroadcastViewController::tableView_willDisplayCell_forRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                            const std::shared_ptr<UITableViewCell>&,
                                                                            const NSIndexPath& indexPath) {
  auto visible = table->indexPathsForVisibleRows();
  // Only the row that is the last of the visible rows triggers the update; only rows are compared,
  // not sections.
  if (visible.empty() || visible.back().row != indexPath.row) return;
  auto weak = weakSelf<NQBroadcastViewController>();
  // Posting waits until the table's current pass has returned to the main loop before the band and
  // the selection are updated.
  RunLoop::main().post([weak] {
    auto page = weak.lock();
    // Nothing is shown until some station has been set on the player.
    if (!page || !CustomPlayer::sharedInstance()->playobj()) return;
    page->playButonBackImage();
    page->UpdatePlayControle();
    page->showPlayCell();
  });
}

void NQBroadcastViewController::playButonBackImage() { RadioPlayBand::showStationLogo(backImageView_); }

void NQBroadcastViewController::showPlayCell() {
  RadioPlayBand::selectCurrentStation(tableView(), sectionAtIndex(0), curpath_);
}

void NQBroadcastViewController::UpdatePlayControle() { RadioPlayBand::followPlayer(backImageView_, playButton_); }

void NQBroadcastViewController::playButtonEvent() {
  // The controls refresh only when togglePlayback reports true.
  if (RadioPlayBand::togglePlayback()) UpdatePlayControle();
}

void NQBroadcastViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                  const NSIndexPath& indexPath) {
  auto station = StationRows::atRow(sectionAtIndex(indexPath.section), indexPath.row);
  if (!station) return;
  auto player = CustomPlayer::sharedInstance();
  // A tap on the station that is already playing changes nothing; the same station while paused
  // falls through and plays again.
  if (player->isPlaying() && player->playobj() && station && station->isEqual(player->playobj().get())) return;
  // curpath_ is set before playback, so later calls to showPlayCell select the tapped row.
  curpath_ = indexPath;
  player->setPlayobj(station);
  playButonBackImage();
  player->play();
  UpdatePlayControle();
}

void NQBroadcastViewController::fromBack(const NSNotification&) {
  // Becoming active refreshes the band only once a station has been chosen.
  if (!CustomPlayer::sharedInstance()->playobj()) return;
  playButonBackImage();
  UpdatePlayControle();
  showPlayCell();
}

// The floating button has paused the radio, so only the disc and the button need to follow.
void NQBroadcastViewController::floatButonClosePlayer(const NSNotification&) { UpdatePlayControle(); }
