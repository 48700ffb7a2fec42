#pragma once

#include <optional>
#include <string>

#include "broadcast/PlayBillListViewController.h"

// The per-programme schedule of a day ("playbillquistra.php"): every
// programme has its own stream; the one on air plays from the point it has
// reached, or as it is when its stream is a live one.
class VQPlayBillListViewController : public PlayBillListViewController {
 public:
  VQPlayBillListViewController() = default;

  // Whether a stream address is a live one: "live" occurs in it, but not at
  // its very start.
  static bool isLiveUrl(const std::optional<std::string>& url);

  void todayPlayBillCurrent_index_nextBill(const std::shared_ptr<VQPlayBillObj>& current, long index,
                                           const std::shared_ptr<VQPlayBillObj>& next) override;
  void playLive_index(const std::shared_ptr<VQPlayBillObj>& current, long index) override;

 protected:
  void requestDay(RUVKModelsCompletion<VQPlayBillObj> completion) override;
};
