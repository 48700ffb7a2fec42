#pragma once

#include "broadcast/PlayBillListViewController.h"

// The live schedule of a day ("playbill.php"): the programme on air plays
// through the channel's own live stream.
class VQLivePlayBillListViewController : public PlayBillListViewController {
 public:
  VQLivePlayBillListViewController() = default;

  void todayPlayBillCurrent_index_nextBill(const std::shared_ptr<VQPlayBillObj>& current, long index,
                                           const std::shared_ptr<VQPlayBillObj>& next) override;
  void playLive_index(const std::shared_ptr<VQPlayBillObj>& current, long index) override;

 protected:
  void requestDay(RUVKModelsCompletion<VQPlayBillObj> completion) override;
};
