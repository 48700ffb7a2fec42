// Pages that never rest: very large, endless, stuck in an alert, reloading
// themselves. None of them holds the program: the web view settles with
// them, and scripts given to such a page are not waited for. (The program's
// screens on such pages: tests/journeys/BusyPageJourneys.cpp.)

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIWebView.h"
#include "support/Watchdog.h"

namespace {

constexpr std::size_t kBusyMegabyte = 1024 * 1024;
// Far more than any test waits for: these pages end only when the client goes.
constexpr std::size_t kBusyNeverEnds = std::size_t{64} * 1024 * kBusyMegabyte;

constexpr const char* kBusyHead =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>巨型页面</title></head>"
    "<body><div id='contentShow'>";
constexpr const char* kBusyParagraph = "<p>兰维新闻　记者从市有关部门获悉，各项进展顺利，市民反响良好。</p>\n";

// How a busy page is made by the test portal.
struct BusyPage {
  const char* name;
  // An announced length the page never reaches, else chunked without an end.
  std::optional<std::size_t> announcedLength;
};

const BusyPage kBusyPages[] = {
    {"a page of 1.2 GB", std::size_t{1200} * kBusyMegabyte},
    {"a page that never ends", std::nullopt},
};

class BusyPageEngineTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    webView = std::make_shared<UIWebView>(CGRect{0, 0, 320, 480});
  }
  void TearDown() override {
    webView.reset();
    for (auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex_animated(0, false);
    OrbentaTest::TearDown();
  }
  void load(const std::string& url) { webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url))); }
  std::string script(const std::string& text) { return webView->stringByEvaluatingJavaScriptFromString(text); }

  TestPortal portal;
  std::shared_ptr<UIWebView> webView;
};

// A page that streams is shown while it comes: the view settles with it still
// loading, and a script given to it meanwhile is not waited for (nothing says
// the page kept the caller waiting).
TEST_F(BusyPageEngineTest, AStreamingPageDoesNotHoldTheCaller) {
  for (const auto& page : kBusyPages) {
    SCOPED_TRACE(page.name);
    portal.replyEndlessPage("/busy.html", kBusyHead, kBusyParagraph, 64 * 1024, kBusyNeverEnds, page.announcedLength);
    webView = std::make_shared<UIWebView>(CGRect{0, 0, 320, 480});
    load(portal.url("/busy.html"));
    ASSERT_TRUE(waitFor([&] { return webView->isLoading() && webView->isSettled(); }, kWatchdogSeconds));
    EXPECT_TRUE(waitFor([&] { return webView->pageTitle() == "巨型页面"; }, kWatchdogSeconds)) << webView->pageTitle();
    // Well into the page: 8 MB of it have gone.
    ASSERT_TRUE(waitFor([&] { return portal.streamedBytes("/busy.html") >= 8 * kBusyMegabyte; }, kWatchdogSeconds));
    Log::beginCapture();
    for (double scale : {150.0, 75.0, 100.0}) {
      char adjust[128];
      std::snprintf(adjust, sizeof adjust, "document.getElementById('contentShow').style.webkitTextSizeAdjust= '%f%%'",
                    scale);
      EXPECT_EQ(script(adjust), "");
    }
    const auto lines = Log::endCapture();
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_TRUE(webView->isLoading()) << "the page is still coming";
    EXPECT_TRUE(webView->isPageBusy());
  }
}

// A page in its alert waits for a person: the view settles, and a script is
// not waited for; the page runs it once the alert is answered.
TEST_F(BusyPageEngineTest, APageInItsAlertRunsScriptsOnceAnswered) {
  portal.replyJSON("/alert.html",
                   "<html><head><title>提示</title></head><body>"
                   "<script>alert('投票已截止');</script><p>after</p></body></html>",
                   "text/html; charset=utf-8");
  load(portal.url("/alert.html"));
  ASSERT_TRUE(waitFor([&] { return !UIAlertView::visibleAlerts().empty(); }, kWatchdogSeconds));
  ASSERT_TRUE(waitFor([&] { return webView->isSettled(); }, kWatchdogSeconds));
  Log::beginCapture();
  EXPECT_EQ(script("document.title = 'ran'"), "");
  const auto lines = Log::endCapture();
  EXPECT_TRUE(lines.empty()) << lines.front();
  EXPECT_TRUE(webView->isPageBusy());
  UIAlertView::visibleAlerts().back()->clickButtonAtIndex(0);
  EXPECT_TRUE(waitFor([&] { return webView->pageTitle() == "ran"; }, kWatchdogSeconds)) << webView->pageTitle();
  EXPECT_TRUE(waitFor([&] { return !webView->isPageBusy() && webView->isSettled(); }, kWatchdogSeconds));
  EXPECT_EQ(script("document.body.innerText.trim()"), "after");
}

// A page that reloads itself again and again settles as it goes on.
TEST_F(BusyPageEngineTest, APageThatReloadsItselfSettles) {
  portal.replyJSON("/again.html", "<html><body><p>again</p><script>location.reload();</script></body></html>",
                   "text/html; charset=utf-8");
  load(portal.url("/again.html"));
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/again.html") >= 4; }, kWatchdogSeconds));
  EXPECT_TRUE(waitFor([&] { return webView->isSettled(); }, kWatchdogSeconds));
  // Settled, it goes on reloading, and stays settled as it does.
  const std::size_t settledAt = portal.requestCount("/again.html");
  EXPECT_TRUE(waitFor([&] { return portal.requestCount("/again.html") >= settledAt + 2; }, kWatchdogSeconds));
  EXPECT_TRUE(waitFor([&] { return webView->isSettled(); }, kWatchdogSeconds));
}

}  // namespace
