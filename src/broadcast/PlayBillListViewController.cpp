/*
 * Shows one day of a channel's programmes in a single table section and keeps each row's
 * currentPlay and currentLive flags in step with a weakly held player. requestWeb sends the
 * subclass's requestDay, builds the section from the reply, runs parsPlayBillList over it and
 * reloads. The first successful reply also scrolls to the row being played and sets isScolled_;
 * after that viewWillAppear re-runs the flags on the held section. On today's page
 * parsPlayBillList hands the programme on air and the next one to the subclass, which can call
 * scheduleNextBill so that NextBill asks for the day again when that programme is due. Taps move
 * the play mark and drive the player.
 */
#include "broadcast/PlayBillListViewController.h"

#include <algorithm>
#include <cmath>

#include "broadcast/VQLivePlayerViewController.h"
#include "broadcast/VQPlayBillCell.h"
#include "foundation/NSDateFormatter.h"
#include "foundation/NSLocale.h"
#include "foundation/RunLoop.h"
#include "framework/XBTableSection.h"
#include "portal/VQDateObj.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImageView.h"

PlayBillListViewController::~PlayBillListViewController() {
  if (nextBillTimer_) nextBillTimer_->invalidate();
}

void PlayBillListViewController::viewDidLoad() {
  KDTableBaseViewController::viewDidLoad();
  const double W = view()->bounds().size.width;
  const double H = view()->bounds().size.height;
  tableView()->registerClass_forCellReuseIdentifier<VQPlayBillCell>(kCellIdentifier);
  // The retry button fills the height below a 24-point top margin: a 320 × 568 view gives 568 −
  // 240 − 44 − 24 = 260 points.
  refreshBtn()->setFrame(CGRectMake(0, 24, W, H - W * 3 / 4 - 44 - 24));
  // Cleared so the first reply after loading scrolls to the row being played.
  isScolled_ = false;
  requestWeb();
}

void PlayBillListViewController::viewWillAppear(bool animated) {
  KDTableBaseViewController::viewWillAppear(animated);
  // Before the first reply there is no section to re-check; afterwards the flags are recomputed
  // from the player's current state and the table redrawn.
  if (!isScolled_) return;
  parsPlayBillList(sectionAtIndex(0));
  tableView()->reloadData();
}

// --- Loading ---

void PlayBillListViewController::requestWeb() {
  if (auto app = UIApplication::sharedApplication()) app->setNetworkActivityIndicatorVisible(true);
  auto weak = weakSelf<PlayBillListViewController>();
  // The reply holds the list weakly, so a list gone before the reply arrives ignores it.
  requestDay([weak](std::optional<RUVKModelList<VQPlayBillObj>> programmes, std::shared_ptr<NSError> error) {
    auto list = weak.lock();
    if (!list) return;
    list->refreshBtn()->setHighlighted(false);
    if (auto app = UIApplication::sharedApplication()) app->setNetworkActivityIndicatorVisible(false);
    // On error the held section and table stay as they were and the retry button shows.
    if (error) {
      list->refreshBtn()->setHidden(false);
      return;
    }
    list->refreshBtn()->setHidden(true);
    XBTableRows rows;
    // A reply without a list gives an empty section, for which parsPlayBillList changes nothing.
    if (programmes) rows.assign(programmes->begin(), programmes->end());
    auto section = XBTableSection::sectionWithRows(rows);
    list->parsPlayBillList(section);
    list->sections = {section};
    auto table = list->tableView();
    table->reloadData();
    // Scrolls only on the first reply, and only when the player plays this day at a row that
    // exists: a playIndex of 7 with 5 rows does not scroll.
    if (!list->isScolled_) {
      auto player = list->player();
      if (player && list->playsThisDay(*player) && list->programmeAtRow(player->playIndex())) {
        table->scrollToRowAtIndexPath_atScrollPosition_animated(
            NSIndexPath::indexPathForRow_inSection(player->playIndex(), 0), UITableViewScrollPositionTop, false);
      }
    }
    // Set even when nothing was scrolled, so later replies from the timer or the retry button
    // never move the table.
    list->isScolled_ = true;
  });
}

void PlayBillListViewController::refreshAction(const std::shared_ptr<NSObject>&) {
  refreshBtn()->setHighlighted(true);
  requestWeb();
}

void PlayBillListViewController::NextBill(const std::shared_ptr<NSObject>&) { requestWeb(); }

void PlayBillListViewController::scheduleNextBill(double seconds) {
  // One request waits at a time; it holds the list weakly and goes with it.
  // A schedule whose next programme stays under a second away would be
  // asked again at once, reply after reply: a second passes between two.
  seconds = std::max(seconds, kMinimumSecondsBetweenRequests);
  if (nextBillTimer_) nextBillTimer_->invalidate();
  auto weak = weakSelf<PlayBillListViewController>();
  nextBillTimer_ = RunLoop::main().dispatchAfter(seconds, [weak] {
    if (auto list = weak.lock()) {
      // Cleared before NextBill, so no pending request is reported while the new reply is awaited;
      // the subclass may schedule again from that reply.
      list->nextBillTimer_.reset();
      list->NextBill(nullptr);
    }
  });
}

// --- The day's programmes ---

std::optional<NSDate> PlayBillListViewController::startOfProgramme(const VQPlayBillObj& programme) const {
  if (!date_ || !date_->value || !programme.time) return std::nullopt;
  NSDateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
  // The POSIX locale keeps the fixed pattern from being altered by the user's calendar or
  // 12/24-hour setting.
  formatter.setLocale(NSLocale::localeWithLocaleIdentifier("en_US_POSIX"));
  return formatter.dateFromString(*date_->value + " " + *programme.time);
}

double PlayBillListViewController::secondsUntil(const VQPlayBillObj& programme) const {
  auto start = startOfProgramme(programme);
  // An unreadable start gives 0, which scheduleNextBill raises to its one-second minimum.
  return start ? start->timeIntervalSinceNow() : 0;
}

bool PlayBillListViewController::playsThisDay(const VQLivePlayerViewController& player) const {
  // Compares the date values, not the objects; a player without a date never matches.
  return player.playdate() && date_ && player.playdate()->value == date_->value;
}

std::shared_ptr<VQPlayBillObj> PlayBillListViewController::programmeAtRow(long row) const {
  auto section = sectionAtIndex(0);
  // An out-of-range row, including -1, or a row that is not a programme gives nullptr, so callers
  // can pass playIndex unchecked.
  if (!section || row < 0 || row >= static_cast<long>(section->rows.size())) return nullptr;
  return std::dynamic_pointer_cast<VQPlayBillObj>(section->rows[static_cast<std::size_t>(row)]);
}

void PlayBillListViewController::takeAsPlayedLive(VQLivePlayerViewController& player,
                                                  const std::shared_ptr<VQPlayBillObj>& programme, long index) {
  programme->currentPlay = true;
  player.setPlaydate(date_);
  player.setPlayIndex(index);
  player.setIsPlayLive(true);
}

void PlayBillListViewController::parsPlayBillList(const std::shared_ptr<XBTableSection>& section) {
  // No rows or no date leave every flag as it was; a single row that is not a programme also stops
  // the pass before any flag changes.
  if (!section || section->rows.empty() || !date_) return;
  std::vector<std::shared_ptr<VQPlayBillObj>> rows;
  for (const auto& row : section->rows) {
    auto programme = std::dynamic_pointer_cast<VQPlayBillObj>(row);
    if (!programme) return;
    rows.push_back(programme);
  }
  const long n = static_cast<long>(rows.size());
  auto player = this->player();

  // Pages of other days never start playback: they clear every mark when the player is on another
  // day, or mark its row when it plays this day.
  if (!date_->today) {
    if (!player || !player->playdate()) return;
    if (!playsThisDay(*player)) {
      for (const auto& programme : rows) programme->currentPlay = false;
    } else if (player->playIndex() >= 0 && player->playIndex() < n) {
      rows[static_cast<std::size_t>(player->playIndex())]->currentPlay = true;
    }
    return;
  }

  // Walks the leading run of enabled (started) programmes; i ends at the first one not started, or
  // at n when all have started.
  long i = 0;
  for (; i < n && rows[static_cast<std::size_t>(i)]->enabled; ++i) {
    const auto& programme = rows[static_cast<std::size_t>(i)];
    const bool last = i == n - 1;
    // With no player, no chosen programme, or the player following live, the started rows are left
    // alone except the day's final row, which is on air once everything has started.
    if (!player || !player->playdate() || player->isPlayLive()) {
      if (!last) continue;
      programme->currentLive = true;
      if (player && player->isPlayLive() && playsThisDay(*player) && player->playIndex() == i) {
        // Already on air here: going on is not starting again.
        programme->currentPlay = true;
      } else if (player) {
        // Reached when the player is not already live on this row, for instance when it has chosen
        // no day yet; with no player the row is only marked.
        playLive_index(programme, i);
      }
    } else {
      // A recorded programme is playing: only its row on this day keeps the mark, every other
      // started row is cleared.
      programme->currentPlay = playsThisDay(*player) && i == player->playIndex();
      if (last) programme->currentLive = true;
    }
  }
  // When every row had started the last was handled in the loop; when none had, nothing is on air.
  // Otherwise the last started row is on air: rows 0–3 started and row 4 not gives i = 4, current
  // row 3, next row 4.
  if (i == n || i == 0) return;
  const auto& current = rows[static_cast<std::size_t>(i - 1)];
  current->currentLive = true;
  todayPlayBillCurrent_index_nextBill(current, i - 1, rows[static_cast<std::size_t>(i)]);
}

// --- Table ---

std::shared_ptr<UITableViewCell> PlayBillListViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  // Cells come from the class registered in viewDidLoad; a plain cell is returned only when the
  // dequeued one is of another type.
  auto cell = std::dynamic_pointer_cast<VQPlayBillCell>(
      table->dequeueReusableCellWithIdentifier_forIndexPath(kCellIdentifier, indexPath));
  if (!cell) return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, std::nullopt);
  // Rows outside section 0 or past the list get no programme.
  cell->setPlayBillObj(indexPath.section == 0 ? programmeAtRow(indexPath.row) : nullptr);
  return cell;
}

std::optional<double> PlayBillListViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                    const NSIndexPath&) {
  return VQPlayBillCell::kRowHeight;
}

void PlayBillListViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                   const NSIndexPath& indexPath) {
  table->deselectRowAtIndexPath_animated(indexPath, true);
  auto programme = indexPath.section == 0 ? programmeAtRow(indexPath.row) : nullptr;
  auto player = this->player();
  // A tap on a missing, not-started or already-playing programme, or with no player, does nothing.
  if (!programme || !programme->enabled || programme->currentPlay || !player) return;
  // The old mark is cleared only when it lies on this day; a mark on another day's page is left
  // for that page's own pass.
  if (playsThisDay(*player)) {
    if (auto played = programmeAtRow(player->playIndex())) played->currentPlay = false;
  }
  // The programme on air goes to the subclass's live playback; any earlier one plays as a
  // recording with live mode off.
  if (programme->currentLive) {
    playLive_index(programme, indexPath.row);
  } else {
    programme->currentPlay = true;
    player->setPlaydate(date_);
    player->setPlayIndex(indexPath.row);
    player->setIsPlayLive(false);
    player->play(programme->playurl);
  }
  // Reloading shows both the cleared and the new mark.
  table->reloadData();
}
