/*
 * Plays the streams of a per-programme schedule. requestDay fetches the day's programmes, and the
 * two overrides start the programme on air in the player, either as a live stream or from the
 * seconds it has already run.
 */
#include "broadcast/VQPlayBillListViewController.h"

#include <algorithm>
#include <cmath>

#include "broadcast/VQLivePlayerViewController.h"
#include "portal/FCHTTPClient+Live.h"
#include "portal/FCHTTPClient.h"
#include "portal/VQDateObj.h"

namespace {

// Seconds since a programme started; 0 when its start cannot be read.
double playBillSecondsSinceStart(const PlayBillListViewController& list, const VQPlayBillObj& programme) {
  auto start = list.startOfProgramme(programme);
  return start ? -start->timeIntervalSinceNow() : 0;
}

}  // namespace

bool VQPlayBillListViewController::isLiveUrl(const std::optional<std::string>& url) {
  if (!url) return false;
  const auto at = url->find("live");
  // Only the first occurrence counts: "xlive" is live, but "live…" is not, even if "live" recurs
  // later.
  return at != std::string::npos && at != 0;
}

void VQPlayBillListViewController::requestDay(RUVKModelsCompletion<VQPlayBillObj> completion) {
  FCHTTPClient_Live::getVirtualPlayBillListWithChnID_date_completion(
      *FCHTTPClient::sharedClient(), channelID(), date() ? date()->value : std::nullopt, std::move(completion));
}

void VQPlayBillListViewController::todayPlayBillCurrent_index_nextBill(const std::shared_ptr<VQPlayBillObj>& current,
                                                                       long index,
                                                                       const std::shared_ptr<VQPlayBillObj>& next) {
  // Both current and next are dereferenced, so neither may be null.
  const double elapsed = playBillSecondsSinceStart(*this, *current);
  const double untilNext = secondsUntil(*next);
  if (auto player = this->player()) {
    // With a play date set, playback is followed only when playsThisDay and isPlayLive hold: the
    // row is marked playing, and the stream is switched only when the index changes to a programme
    // with a different address.
    if (player->playdate()) {
      if (playsThisDay(*player) && player->isPlayLive()) {
        current->currentPlay = true;
        if (player->playIndex() != index) {
          player->setPlayIndex(index);
          if (player->playurl() != current->playurl) player->play(current->playurl);
        }
      }
    } else {
      takeAsPlayedLive(*player, current, index);
      if (isLiveUrl(current->playurl)) {
        player->play(current->playurl);
      } else {
        player->play_start(current->playurl, std::floor(elapsed));
      }
    }
  }
  // The next check is scheduled even without a player, and never sooner than 5 seconds: 2.7
  // seconds left gives 5, and 125.9 gives 125.
  scheduleNextBill(std::max(std::floor(untilNext), 5.0));
}

void VQPlayBillListViewController::playLive_index(const std::shared_ptr<VQPlayBillObj>& current, long index) {
  auto player = this->player();
  if (!player) return;
  takeAsPlayedLive(*player, current, index);
  if (isLiveUrl(current->playurl)) {
    player->play(current->playurl);
  } else {
    // Unlike the scheduled path, the start offset is not rounded down here.
    player->play_start(current->playurl, playBillSecondsSinceStart(*this, *current));
  }
}
