/*
 * Times scripted taps from input to the turn that shows their result, splitting each time into
 * portal waiting and the rest. HTTPEngine's transfer timer feeds recordTransfer, which appends
 * intervals to a shared list under a mutex; portalWait() merges the ones overlapping a measured
 * span. start() waits for the home screen, makes an account, pages through the guide, times the
 * news tab and then a posted comment. Each tap prints one line; the main run loop stops after the
 * last or on the first failure.
 */
#include "program/TapMeasure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/Subscription.h"
#include "framework/XBListFetcher+Records.h"
#include "framework/XBListFetcher.h"
#include "net/HTTPEngine.h"
#include "news/VQCommentListViewController.h"
#include "news/VQNewsListViewController.h"
#include "news/VQPagedNewsViewController.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCHTTPClient.h"
#include "portal/RUVKModel.h"
#include "shell/AppDelegate.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQWelcomeView.h"
#include "driver/UITestDriver.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Interval {
  Clock::time_point from;
  Clock::time_point to;
};

std::mutex gTransfersMutex;
// Heap-allocated and never deleted, so the list outlives static destruction.
std::vector<Interval>& transfers() {
  static auto* list = new std::vector<Interval>();
  return *list;
}

void recordTransfer(Clock::time_point handedOver, Clock::time_point ended) {
  std::lock_guard lock(gTransfersMutex);
  transfers().push_back({handedOver, ended});
}

// The time within [from, to] during which at least one transfer was waiting
// on the portal, and how many transfers took part.
std::pair<double, int> portalWait(Clock::time_point from, Clock::time_point to) {
  // Only transfers overlapping [from, to] are kept, clipped to it, so one begun before the tap
  // counts from the tap.
  std::vector<Interval> within;
  {
    std::lock_guard lock(gTransfersMutex);
    for (const auto& t : transfers()) {
      if (t.to > from && t.from < to) within.push_back({std::max(t.from, from), std::min(t.to, to)});
    }
  }
  // Sorted by start, one pass merges overlaps: reached marks the end of time already counted.
  std::sort(within.begin(), within.end(), [](const Interval& a, const Interval& b) { return a.from < b.from; });
  Clock::duration busy{};
  Clock::time_point reached = from;
  for (const auto& t : within) {
    // Spans 0–40 and 30–70 ms add 40, then 30 (from 40 to 70): 70 ms busy, not 80; a span ending
    // before reached adds nothing.
    const auto start = std::max(t.from, reached);
    if (t.to > start) {
      busy += t.to - start;
      reached = t.to;
    }
  }
  // The count includes transfers whose time others fully covered.
  return {std::chrono::duration<double, std::milli>(busy).count(), static_cast<int>(within.size())};
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

UITestDriver& driver() {
  static auto* shared = new UITestDriver();
  return *shared;
}

// Runs then (posted) once ready answers true at the end of a turn; the moment
// it did is handed over.
void when(std::function<bool()> ready, std::function<void(Clock::time_point)> then) {
  // The observer captures the shared subscription, keeping it alive until it cancels itself.
  auto subscription = std::make_shared<Subscription>();
  *subscription = RunLoop::main().addEndOfTurnObserver([subscription, ready, then] {
    // A cancelled or not yet assigned subscription makes the observer do nothing, so then runs
    // once.
    if (!*subscription || !ready()) return;
    // The time is taken in the turn that found it ready, before posting, so the posting delay is
    // not measured.
    const auto at = Clock::now();
    subscription->cancel();
    RunLoop::main().post([then, at] { then(at); });
  });
  // A turn that has already found it ready need not come again.
  RunLoop::main().post([] {});
}

// A null failure ends quietly; either way stdout is flushed and the run loop stops.
void finish(const char* failure) {
  if (failure) std::fprintf(stderr, "measure-taps: %s\n", failure);
  std::fflush(stdout);
  RunLoop::main().stop();
}

// beyond_reply_ms is total minus portal wait: 250 ms total with 180 ms waiting gives 70.
void report(const char* tap, Clock::time_point input, Clock::time_point shown) {
  const double total = millisecondsBetween(input, shown);
  const auto [portal, requests] = portalWait(input, shown);
  std::printf("tap=%s total_ms=%.1f portal_ms=%.1f beyond_reply_ms=%.1f requests=%d\n", tap, total, portal,
              total - portal, requests);
  std::fflush(stdout);
}

std::shared_ptr<UINavigationController> rootNavigation() {
  auto app = AppDelegate::sharedDelegate();
  return app && app->mainvc() ? app->mainvc()->navigationController() : nullptr;
}

// The first list of the news tab, once the tab shows.
std::shared_ptr<VQNewsListViewController> firstNewsList() {
  auto app = AppDelegate::sharedDelegate();
  if (!app || !app->mainvc()) return nullptr;
  // The main pager's visible tab must be the loaded news pager; its visible page is the list
  // returned.
  auto news =
      std::dynamic_pointer_cast<VQPagedNewsViewController>(app->mainvc()->pageViewController()->visibleController());
  if (!news || !news->isViewLoaded()) return nullptr;
  return std::dynamic_pointer_cast<VQNewsListViewController>(news->pageViewController()->visibleController());
}

bool rowsLaidOut(const std::shared_ptr<UITableView>& table) {
  // Rows count as shown only in a window, laid out, with at least one visible cell.
  return table && table->window() && !table->needsLayout() && !table->visibleCells().empty();
}

bool newsRowsShown() {
  auto list = firstNewsList();
  return list && list->isViewLoaded() && !list->listFetcher()->list().empty() && rowsLaidOut(list->tableView());
}

// The comment list of an article as its page opens it, settled with its
// comments; then a comment typed and 发送 tapped, to the list showing it.
void measureComment(const std::shared_ptr<RUVKModel>& article) {
  auto nav = rootNavigation();
  if (!nav) return finish("no navigation");
  auto comments = std::make_shared<VQCommentListViewController>();
  comments->setObj(article);
  nav->pushViewController_animated(comments, true);
  when(
      [comments, nav] {
        // Typing starts only once the list is on top, filled, laid out and settled.
        return nav->topViewController() == comments && !comments->listFetcher()->list().empty() &&
               rowsLaidOut(comments->tableView()) && driver().isSettled();
      },
      [comments](Clock::time_point) {
        const std::size_t before = comments->listFetcher()->list().size();
        // The clock count makes the text unique, so the search below finds this comment, not an
        // earlier one.
        const std::string text = "测量评论 " + std::to_string(Clock::now().time_since_epoch().count());
        if (!driver().typeText(comments->textField(), text)) return finish("the comment could not be typed");
        // Taken after typing, so only the 发送 tap and its result are timed.
        const auto input = Clock::now();
        if (!driver().tapText("发送")) return finish("发送 could not be tapped");
        when(
            [comments, before, text] {
              // The list must have grown past its earlier size before the new text is looked for.
              if (comments->listFetcher()->list().size() <= before || !rowsLaidOut(comments->tableView())) {
                return false;
              }
              auto shown = driver().findViewWithText(text);
              return shown && driver().isShowing(shown);
            },
            [input](Clock::time_point shown) {
              report("comment", input, shown);
              finish(nullptr);
            });
      });
}

// The news tab's first visit, once the home tab has settled; then the comment.
void measureNews() {
  when([] { return driver().isSettled(); },
       [](Clock::time_point) {
         const auto input = Clock::now();
         if (!driver().tapText("资讯")) return finish("the 资讯 tab could not be tapped");
         when(newsRowsShown, [input](Clock::time_point shown) {
           report("news", input, shown);
           // The first record of the shown list is the article whose comments are measured next.
           auto article = XBListFetcher_Records::recordAtIndex<RUVKModel>(*firstNewsList()->listFetcher(), 0);
           if (!article) return finish("the news list holds no article");
           measureComment(article);
         });
       });
}

// A first start shows the guide over the tabs: a finger pages through it and
// taps its last page, as a person does, before the taps are timed.
void closeGuide(int swipes) {
  when([] { return driver().isSettled(); },
       [swipes](Clock::time_point) {
         auto guide = driver().findViewOfClass<VQWelcomeView>();
         // No guide in a window means timing can begin.
         if (!guide || !guide->window()) return measureNews();
         // On the last page the button is tappable; after the tap the guide is looked for again.
         if (driver().checkTappable(guide->button())) {
           if (!driver().tap(guide->button())) return finish("the guide's last page could not be tapped");
           return closeGuide(swipes);
         }
         const CGRect screen = UIScreen::mainScreen()->bounds();
         // Each swipe drags 300 points left from the screen's middle; swipes run from 0 to 8, so a
         // tenth attempt fails.
         if (swipes > 8 ||
             !driver().swipeAtScreenPoint(CGPointMake(CGRectGetMidX(screen), CGRectGetMidY(screen)), {-300, 0})) {
           return finish("the guide could not be paged through");
         }
         closeGuide(swipes + 1);
       });
}

// A new account of the demo portal's, signed in, so that a comment may be sent.
void signIn() {
  std::random_device random;
  // A random name below a billion makes repeated runs unlikely to reuse an account.
  const std::string name = "measure" + std::to_string(random() % 1000000000u);
  std::string pass;
  // random() % 36 indexes the 36 letters and digits, 16 times.
  for (int i = 0; i < 16; ++i) pass += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
  FCHTTPClient_User::signinWithUserName_pass_nickname_email_sex_completion(
      *FCHTTPClient::sharedClient(), name, pass, name, name + "@example.com", std::string("1"),
      [](const std::shared_ptr<FCUser>& user, const std::shared_ptr<NSError>& error) {
        // An error or no user ends the measure; otherwise the guide is closed before timing.
        if (error || !user) return finish("the account could not be made");
        closeGuide(0);
      });
}

}  // namespace

namespace TapMeasure {

// Transfers before this call are not recorded and add nothing to portal time.
void recordTransfers() { HTTPEngine::setTransferTimer(recordTransfer); }

double portalWaitMilliseconds(Clock::time_point from, Clock::time_point to) { return portalWait(from, to).first; }

void start(std::function<bool()> homeReady) {
  // homeReady is checked at each turn's end; the chain starts once it first holds.
  when(std::move(homeReady), [](Clock::time_point) { signIn(); });
}

}  // namespace TapMeasure
