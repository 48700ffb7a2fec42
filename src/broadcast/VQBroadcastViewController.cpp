/*
 * Builds the radio list page: a station table, with a grey play band placed over its lower part
 * that holds the station disc and the play/pause button. Station rows come from the portal
 * request, and a success also becomes the shared radio player's station list. The band and the
 * selected row are rebuilt from that player on each appearance, on each return to the foreground,
 * after a row tap and after a play-button tap. The floating radio button's close notification
 * resets the band and clears the selected row. The work with the disc, the button and the row goes
 * through RadioPlayBand, and this page only decides when that happens.
 */
#include "broadcast/VQBroadcastViewController.h"

#include "broadcast/CustomPlayer.h"
#include "broadcast/RadioPlayBand.h"
#include "broadcast/StationRows.h"
#include "broadcast/VQLiveCell.h"
#include "foundation/NSNotificationCenter.h"
#include "framework/FMPAImageView.h"
#include "framework/XBTableSection.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "portal/FCHTTPClient+News.h"
#include "portal/FCHTTPClient.h"
#include "portal/VQLiveObj.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"

// Cancelling both subscriptions first keeps their blocks from running while the page is being torn
// down.
VQBroadcastViewController::~VQBroadcastViewController() {
  becomeActiveObserver_.cancel();
  floatCloseObserver_.cancel();
  if (auto app = UIApplication::sharedApplication()) app->setNetworkActivityIndicatorVisible(false);
}

void VQBroadcastViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  const double W = view()->bounds().size.width;
  const double H = view()->bounds().size.height;

  auto table = tableView();
  table->registerClass_forCellReuseIdentifier<VQLiveCell>(kCellIdentifier);
  table->setRowHeight(70);
  // The table stops 64 points short of the bottom: with H = 568 it is 504 high.
  table->setFrame(CGRectMake(0, 0, W, H - 64));

  // The band sits at H - 160; with H = 568 it covers y 408 to 472, inside the table's lower part.
  viewPlayContent_ = std::make_shared<UIView>(CGRectMake(0, H - 64 - 64 - 32, W, 64));
  view()->addSubview(viewPlayContent_);
  viewPlayContent_->setBackgroundColor(UIColor::grayColor());

  // The disc is 64 points square and centred; the 40-point button below sits at its middle, 12
  // points down.
  backImageView_ = std::make_shared<FMPAImageView>(CGRectMake(W / 2 - 32, 0, 64, 64));
  viewPlayContent_->addSubview(backImageView_);
  RadioPlayBand::addTurning(backImageView_);

  playButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  playButton_->setFrame(CGRectMake(W / 2 - 20, 12, 40, 40));
  playButton_->setImage_forState(UIImage::imageNamed("video_control_btn_pause.png"), UIControlStateNormal);
  playButton_->setAlpha(0.75);
  playButton_->addTarget_action_forControlEvents(
      self<VQBroadcastViewController>(), &VQBroadcastViewController::playButtonEvent, UIControlEventTouchUpInside);
  viewPlayContent_->addSubview(playButton_);

  // The observer blocks hold the page only weakly, so they never keep it alive; once the page is
  // gone they do nothing.
  auto weak = weakSelf<VQBroadcastViewController>();
  auto& center = NSNotificationCenter::defaultCenter();
  becomeActiveObserver_ =
      center.addObserverForName(UIApplicationDidBecomeActiveNotification, [weak](const NSNotification& note) {
        if (auto page = weak.lock()) page->fromBack(note);
      });
  floatCloseObserver_ = center.addObserverForName(FloatButtonCloseBroadcast, [weak](const NSNotification& note) {
    if (auto page = weak.lock()) page->floatButonClosePlayer(note);
  });

  requestWeb();
}

void VQBroadcastViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  // Every appearance brings the band and the selected row up to date, since the player may have
  // changed while the page was hidden.
  refreshFromPlayer();
}

void VQBroadcastViewController::requestWeb() {
  auto weak = weakSelf<VQBroadcastViewController>();
  FCHTTPClient_News::broadcastListWithCompletion(
      *FCHTTPClient::sharedClient(),
      [weak](std::optional<RUVKModelList<VQLiveObj>> stations, std::shared_ptr<NSError> error) {
        auto page = weak.lock();
        // A page that no longer exists, or any error, leaves both the rows and the player's list
        // untouched.
        if (!page || error) return;
        // fill answers the very stations it showed, so the player's list keeps the table's row
        // order.
        CustomPlayer::sharedInstance()->setDatalist(StationRows::fill(*page, stations));
      });
}

void VQBroadcastViewController::refreshFromPlayer() {
  // With no current station the band and the rows are left as they are.
  if (!CustomPlayer::sharedInstance()->playobj()) return;
  // The logo comes first, then the disc and button state, then the row selection.
  playButonBackImage();
  UpdatePlayControle();
  showPlayCell();
}

void VQBroadcastViewController::playButonBackImage() { RadioPlayBand::showStationLogo(backImageView_); }

void VQBroadcastViewController::UpdatePlayControle() { RadioPlayBand::followPlayer(backImageView_, playButton_); }

void VQBroadcastViewController::showPlayCell() {
  RadioPlayBand::selectCurrentStation(tableView(), sectionAtIndex(0), curpath_);
}

void VQBroadcastViewController::playButtonEvent() {
  // The band is redrawn only when togglePlayback answers true.
  if (RadioPlayBand::togglePlayback()) UpdatePlayControle();
}

void VQBroadcastViewController::fromBack(const NSNotification&) { refreshFromPlayer(); }

void VQBroadcastViewController::floatButonClosePlayer(const NSNotification&) {
  UpdatePlayControle();
  // The remembered row is deselected without animation before it is forgotten.
  if (curpath_) tableView()->deselectRowAtIndexPath_animated(*curpath_, false);
  curpath_.reset();
}

std::shared_ptr<UITableViewCell> VQBroadcastViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  // atRow gives nullptr for a row outside the section, and the cell then shows an empty name and
  // the default image.
  auto station = StationRows::atRow(sectionAtIndex(indexPath.section), indexPath.row);
  auto cell = std::dynamic_pointer_cast<VQLiveCell>(
      table->dequeueReusableCellWithIdentifier_forIndexPath(kCellIdentifier, indexPath));
  // A dequeued cell that is not a VQLiveCell is swapped for a plain empty cell.
  if (!cell) return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::nullopt);
  // The livetype is set before setLiveObj, which reads it to pick the playing indicator.
  cell->setLivetype(1);
  cell->setLiveObj(station);
  return cell;
}

void VQBroadcastViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                  const NSIndexPath& indexPath) {
  auto station = StationRows::atRow(sectionAtIndex(indexPath.section), indexPath.row);
  // Rows with no station are ignored.
  if (!station) return;
  auto player = CustomPlayer::sharedInstance();
  // The current station, playing or paused, is left to the play button.
  if (player->playobj() && station && station->isEqual(player->playobj().get())) return;
  // The row is remembered before playback starts, so a later close or refresh can deselect or
  // select it.
  curpath_ = indexPath;
  // The new station is made current and its logo shown before play, so the band shows it from the
  // start.
  player->setPlayobj(station);
  playButonBackImage();
  player->play();
  UpdatePlayControle();
}
