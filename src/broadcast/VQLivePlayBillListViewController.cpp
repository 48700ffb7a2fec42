/*
 * Feeds the base schedule list with one channel day's programmes and decides how the programme on
 * air plays: through the channel's live stream, with the row and day kept on the player screen. It
 * also re-arms the base class's timer for the next programme's start.
 */
#include "broadcast/VQLivePlayBillListViewController.h"

#include <cmath>

#include "broadcast/VQLivePlayerViewController.h"
#include "portal/FCHTTPClient+Live.h"
#include "portal/FCHTTPClient.h"
#include "portal/VQDateObj.h"
#include "portal/VQLiveObj.h"

void VQLivePlayBillListViewController::requestDay(RUVKModelsCompletion<VQPlayBillObj> completion) {
  // No date object, or one with no value, asks with no date.
  FCHTTPClient_Live::getLivePlayBillListWithChnID_date_completion(
      *FCHTTPClient::sharedClient(), channelID(), date() ? date()->value : std::nullopt, std::move(completion));
}

void VQLivePlayBillListViewController::todayPlayBillCurrent_index_nextBill(
    const std::shared_ptr<VQPlayBillObj>& current, long index, const std::shared_ptr<VQPlayBillObj>& next) {
  // Seconds until the next programme begins.
  const double delta = secondsUntil(*next);
  if (auto player = this->player()) {
    if (player->playdate()) {
      // Once something has played, only a live play of this same day moves the on-air mark and the
      // player's row.
      if (playsThisDay(*player) && player->isPlayLive()) {
        current->currentPlay = true;
        if (player->playIndex() != index) player->setPlayIndex(index);
      }
    } else {
      // Nothing played yet: the programme on air is taken as played live and the channel's stream
      // starts.
      takeAsPlayedLive(*player, current, index);
      player->play(player->liveObj() ? player->liveObj()->liveurl : std::nullopt);
    }
  }
  // The next check comes when the next programme starts, whole seconds: 12.7 gives 12; a start
  // already past retries in 5 seconds.
  scheduleNextBill(delta > 0 ? std::floor(delta) : 5);
}

void VQLivePlayBillListViewController::playLive_index(const std::shared_ptr<VQPlayBillObj>& current, long index) {
  auto player = this->player();
  if (!player) return;
  takeAsPlayedLive(*player, current, index);
  // A channel with no liveObj plays with no URL.
  player->play(player->liveObj() ? player->liveObj()->liveurl : std::nullopt);
}
