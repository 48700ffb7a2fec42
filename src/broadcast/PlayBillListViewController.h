#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDTableBaseViewController.h"
#include "foundation/NSDate.h"
#include "portal/PortalRequest.h"
#include "portal/VQPlayBillObj.h"

class NSTimer;
class VQDateObj;
class VQLivePlayerViewController;

// One day page of a channel's schedule: the programmes with their status,
// the one being played in red. On today's page it finds the programme on air
// (the last started one before the first not started), starts it when
// nothing plays yet, and asks again when the next programme is due; a tap
// on a started programme plays it. The two kinds of schedule differ in the
// request and in what plays for the programme on air.
class PlayBillListViewController : public KDTableBaseViewController {
 public:
  PlayBillListViewController() = default;
  // Cancels the pending request for the next programme.
  ~PlayBillListViewController() override;

  static constexpr const char* kCellIdentifier = "VQPlayBillCell";
  // The shortest wait before the day is asked for again.
  static constexpr double kMinimumSecondsBetweenRequests = 1;

  // --- Set by the pager ---
  const std::optional<std::string>& channelID() const { return channelID_; }
  void setChannelID(std::optional<std::string> channelID) { channelID_ = std::move(channelID); }
  const std::shared_ptr<VQDateObj>& date() const { return date_; }
  void setDate(std::shared_ptr<VQDateObj> date) { date_ = std::move(date); }
  std::shared_ptr<VQLivePlayerViewController> player() const { return player_.lock(); }
  void setPlayer(std::weak_ptr<VQLivePlayerViewController> player) { player_ = std::move(player); }
  // Whether the first reply was shown (and the list scrolled to the
  // programme being played).
  bool isScolled() const { return isScolled_; }

  // Loads the day.
  void requestWeb();
  void refreshAction(const std::shared_ptr<NSObject>& sender) override;
  void NextBill(const std::shared_ptr<NSObject>& sender);
  // The request for the next programme waiting to be sent, or nullptr.
  const std::shared_ptr<NSTimer>& nextBillTimer() const { return nextBillTimer_; }

  // Sets the rows' on-air and playing flags and drives the player.
  void parsPlayBillList(const std::shared_ptr<XBTableSection>& section);
  // Follows or starts the programme on air (row `index`) and schedules the
  // request for `next`.
  virtual void todayPlayBillCurrent_index_nextBill(const std::shared_ptr<VQPlayBillObj>& current, long index,
                                                   const std::shared_ptr<VQPlayBillObj>& next) = 0;
  // Plays the programme on air (row `index`) in live mode.
  virtual void playLive_index(const std::shared_ptr<VQPlayBillObj>& current, long index) = 0;

  // The start of a programme of this day ("yyyy-MM-dd HH:mm:ss" in the
  // device's time zone), or nothing when its time cannot be read.
  std::optional<NSDate> startOfProgramme(const VQPlayBillObj& programme) const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // UITableViewDataSource / UITableViewDelegate:
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                   const NSIndexPath& indexPath) override;
  std::optional<double> tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                          const NSIndexPath& indexPath) override;
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                         const NSIndexPath& indexPath) override;

 protected:
  // Sends the day's request of this kind.
  virtual void requestDay(RUVKModelsCompletion<VQPlayBillObj> completion) = 0;
  // The request for the next programme, `seconds` from now, replacing any
  // earlier one.
  void scheduleNextBill(double seconds);
  // Seconds from now to a programme's start (0 when it cannot be read).
  double secondsUntil(const VQPlayBillObj& programme) const;
  // Whether the player plays this day.
  bool playsThisDay(const VQLivePlayerViewController& player) const;
  // The programme at a row of the held section, or nullptr.
  std::shared_ptr<VQPlayBillObj> programmeAtRow(long row) const;
  // Marks the programme as played live by the player (day, row, live mode).
  void takeAsPlayedLive(VQLivePlayerViewController& player, const std::shared_ptr<VQPlayBillObj>& programme,
                        long index);

 private:
  std::optional<std::string> channelID_;
  std::shared_ptr<VQDateObj> date_;
  std::weak_ptr<VQLivePlayerViewController> player_;
  bool isScolled_ = false;
  std::shared_ptr<NSTimer> nextBillTimer_;
};
