/*
 * Builds the schedule pager under the live player: a bar of seven day tabs over lazily made pages,
 * one schedule list per day. viewDidLoad lays out both, fills categorys_ from playDatesFrom and
 * only then reloads them, so tabs and pages read the same seven VQDateObj entries. Each page is a
 * new list of liveObj_'s channel for its day, its kind chosen by channeltype_, and it is handed
 * player_.
 */
#include "broadcast/VQPagedPlayBillViewController.h"

#include "broadcast/VQLivePlayBillListViewController.h"
#include "broadcast/VQLivePlayerViewController.h"
#include "broadcast/VQPlayBillListViewController.h"
#include "foundation/NSCalendar.h"
#include "foundation/NSDateFormatter.h"
#include "foundation/NSLocale.h"
#include "framework/SegmentPager.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "portal/UIColor+QELA.h"
#include "portal/VQDateObj.h"
#include "portal/VQLiveObj.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace {

constexpr double kPlayBillBarHeight = 30;

}  // namespace

std::shared_ptr<RUVKLazyloadPageViewController> VQPagedPlayBillViewController::pageViewController() {
  if (!pageViewController_) pageViewController_ = std::make_shared<RUVKLazyloadPageViewController>();
  return pageViewController_;
}

void VQPagedPlayBillViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  const CGSize size = view()->frame().size;
  const double playerHeight = size.width * 3 / 4;
  auto me = self<VQPagedPlayBillViewController>();
  segment_ = SegmentPager::addSegmentBar(*this, me, kPlayBillBarHeight);
  auto pages = pageViewController();
  // The player takes a 4:3 area of the full width, and the pages get the rest below it, less 64
  // points and the bar. A 320 by 568 view gives 568 - 240 - 64 - 30 = 234.
  SegmentPager::addPages(me, pages, size.height - playerHeight - 64 - kPlayBillBarHeight, me, me, kPlayBillBarHeight);

  // The days must be in categorys_ before the reloads, which read their counts and items from it.
  initPlayDate();
  segment_->reloadData();
  pages->reloadControllers();
}

void VQPagedPlayBillViewController::initPlayDate() { categorys_ = playDatesFrom(NSDate::date()); }

std::vector<std::shared_ptr<VQDateObj>> VQPagedPlayBillViewController::playDatesFrom(const NSDate& now) {
  // Calendar days, so that a daylight-saving change neither repeats nor skips
  // a date; digits as the portal reads them whatever the device's locale.
  NSDateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd");
  formatter.setLocale(NSLocale::localeWithLocaleIdentifier("en_US_POSIX"));
  NSCalendar calendar;
  // Noon is on the same calendar day and exists on every day.
  const NSDate noon = calendar.startOfDayForDate(now).dateByAddingTimeInterval(12 * 3600);
  const char* names[] = {"今天", "昨天", "前天"};
  std::vector<std::shared_ptr<VQDateObj>> days;
  // back 0 is today, the only entry flagged as today; 1 and 2 get the fixed names, and 3 to 6 show
  // their date.
  for (std::size_t back = 0; back < kDays; ++back) {
    // When the calendar gives no result, this steps back whole 86400-second days from noon
    // instead.
    const NSDate day = calendar.dateByAddingUnit_value_toDate_options(NSCalendarUnitDay, -static_cast<long>(back), noon)
                           .value_or(noon.dateByAddingTimeInterval(-86400.0 * static_cast<double>(back)));
    const std::string value = formatter.stringFromDate(day);
    // substr(5) drops the "yyyy-" of value, leaving "MM-dd".
    const std::string showName = back < 3 ? names[back] : value.substr(5);
    days.push_back(VQDateObj::InitWithShow_value_today(showName, value, back == 0));
  }
  return days;
}

// --- Segment bar ---

CGSize VQPagedPlayBillViewController::segmentControl_sizeForItemAtIndex(const std::shared_ptr<XBScrollSegmentControl>&,
                                                                        std::uint64_t) {
  // Each tab gets an equal share of the view's width, so 320 points give tabs about 45.7 wide.
  return CGSizeMake(view()->frame().size.width / static_cast<double>(kDays), kPlayBillBarHeight);
}

std::shared_ptr<UIControl> VQPagedPlayBillViewController::segmentControl_itemAtIndex(
    const std::shared_ptr<XBScrollSegmentControl>&, std::uint64_t index) {
  if (index >= categorys_.size()) return nullptr;
  // The 4-point width is only a start: sizeToFit widens the button to its title, then the height
  // is reset to the bar's.
  auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 4, kPlayBillBarHeight));
  button->setTitle_forState(categorys_[index]->showName, UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateNormal);
  button->setTitleColor_forState(UIColor_QELA::mainColor(), UIControlStateSelected);
  button->sizeToFit();
  CGRect frame = button->frame();
  frame.size.height = kPlayBillBarHeight;
  button->setFrame(frame);
  return button;
}

// --- Pages ---

std::shared_ptr<UIViewController> VQPagedPlayBillViewController::pageController_viewControllerAtIndex(
    const std::shared_ptr<RUVKLazyloadPageViewController>&, std::uint64_t index) {
  if (index >= categorys_.size()) return nullptr;
  std::shared_ptr<PlayBillListViewController> list;
  // Channel type 1 gets the per-programme schedule; any other value, the default 0 included, gets
  // the live one.
  if (channeltype_ == 1) {
    list = std::make_shared<VQPlayBillListViewController>();
  } else {
    list = std::make_shared<VQLivePlayBillListViewController>();
  }
  // Without liveObj_ the list gets no channel id.
  list->setChannelID(liveObj_ ? liveObj_->mid : std::nullopt);
  list->setDate(categorys_[index]);
  list->setPlayer(player_);
  return list;
}
