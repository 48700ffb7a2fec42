/*
 * Checks LiveWebViewPlayerViewController, a page that shows either given HTML or a web address in
 * a web view, placed in a navigation controller on a 320 × 568 window. Each test builds the page
 * through open(), which sets the address, HTML and title before the page is shown and the driver
 * runs, so the first load sees them. Pages here do not finish by themselves, so each test ends
 * loads with finishLoad or failLoad. That is what makes the network activity indicator and the
 * link rules observable. TearDown turns self-finishing pages back on before it resets the driver.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "broadcast/LiveWebViewPlayerViewController.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

// A loopback address; with self-finishing pages off, a load of it ends only when a test finishes
// or fails it.
constexpr const char* kWebPageAddress = "http://127.0.0.1:1/bbs/index.php";

// A navigation controller on a 320 × 568 window; pages wait for an answer.
class LiveWebViewPlayerViewControllerTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    // Keeps each load open until the test ends it, so the indicator can be checked while a load is
    // still running.
    UIWebView::setPagesFinishByThemselves(false);
    UIScreen::mainScreen()->setSize({320, 568});
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    UIWebView::setPagesFinishByThemselves(true);
    window.reset();
    UITestDriver::resetAll();
    OrbentaTest::TearDown();
  }
  // A null url leaves the address unset rather than setting an empty one; html and title are moved
  // in as given, including nullopt.
  std::shared_ptr<LiveWebViewPlayerViewController> open(const char* url, std::optional<std::string> html,
                                                        std::optional<std::string> title = std::nullopt) {
    auto page = std::make_shared<LiveWebViewPlayerViewController>();
    if (url) page->setURL(NSURL::URLWithString(url));
    page->setHtml(std::move(html));
    page->setCurtitle(std::move(title));
    nav = std::make_shared<UINavigationController>(page);
    window->setRootViewController(nav);
    // Lets view loading, layout and the first load start before the caller inspects the web view.
    driver.runUntilIdle();
    return page;
  }
  // Reads the application-wide indicator, so it reflects whatever the page last set on the shared
  // application.
  static bool indicator() { return UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UINavigationController> nav;
  UITestDriver driver;
};

// HTML takes precedence over an address and is recorded as a load of about:blank. Having neither,
// or an address that is not http or https, loads nothing. In every case the web view fills the
// page's 320 width and the page view's full height.
TEST_F(LiveWebViewPlayerViewControllerTest, HtmlWinsOverUrlAndNeitherLoadsNothing) {
  struct Case {
    const char* name;
    const char* url;
    std::optional<std::string> html;
    std::vector<std::string> loaded;
  };
  const std::vector<Case> cases = {
      {"url", kWebPageAddress, std::nullopt, {kWebPageAddress}},
      {"html and url", kWebPageAddress, std::string("<p>你好</p>"), {"about:blank"}},
      {"neither", nullptr, std::nullopt, {}},
      {"not a web address", "file:///etc/passwd", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open(c.url, c.html);
    EXPECT_EQ(page->webView()->loadedURLs(), c.loaded);
    // The expected height comes from the page view itself, so the check holds whatever height the
    // navigation controller leaves the page.
    EXPECT_EQ(page->webView()->frame(), CGRectMake(0, 0, 320, page->view()->frame().size.height));
    EXPECT_EQ(page->webView()->loadedHTML(), c.html);
  }
}

// Four runs (url or html, finished or failed): each load turns the indicator on at its start, and
// either way of ending turns it off.
TEST_F(LiveWebViewPlayerViewControllerTest, IndicatorFollowsEachLoad) {
  for (const bool withURL : {true, false}) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(withURL ? "url" : "html") + (fails ? ", fails" : ", finishes"));
      auto page =
          open(withURL ? kWebPageAddress : nullptr, withURL ? std::nullopt : std::optional<std::string>("<p>页</p>"));
      EXPECT_TRUE(indicator());
      EXPECT_TRUE(page->webView()->allowsInlineMediaPlayback());
      if (fails) {
        page->webView()->failLoad(NSError::withDescription(NSURLErrorDomain, -1009, "offline"));
      } else {
        page->webView()->finishLoad();
      }
      // Runs pending work so the page has reacted to the end of the load before the indicator is
      // read.
      driver.runUntilIdle();
      EXPECT_FALSE(indicator());
    }
  }
}

// Only http, https and about:blank links are followed. clickLink returns whether the navigation
// was allowed, and each allowed one adds exactly one entry to loadedURLs.
TEST_F(LiveWebViewPlayerViewControllerTest, FollowsOnlyWebLinks) {
  auto page = open(kWebPageAddress, std::nullopt);
  page->webView()->finishLoad();
  driver.runUntilIdle();
  struct Case {
    const char* link;
    bool follows;
  };
  for (const auto& c : {Case{"http://127.0.0.1:1/a", true}, Case{"https://127.0.0.1:1/b", true},
                        Case{"about:blank", true}, Case{"tel:10086", false}, Case{"javascript:alert(1)", false},
                        Case{"file:///etc/hosts", false}, Case{"weixin://dl/chat", false}}) {
    SCOPED_TRACE(c.link);
    // Counted per link, so one case's load never affects the next case's expectation.
    const auto before = page->webView()->loadedURLs().size();
    EXPECT_EQ(page->webView()->clickLink(NSURL::URLWithString(c.link)), c.follows);
    driver.runUntilIdle();
    EXPECT_EQ(page->webView()->loadedURLs().size(), before + (c.follows ? 1 : 0));
    // A followed link starts a new load; finishing it puts every case back on an idle page.
    page->webView()->finishLoad();
    driver.runUntilIdle();
  }
}

// The title is taken from curtitle when the page appears. Setting it later changes nothing until a
// pushed controller covers the page and the pop shows it again.
TEST_F(LiveWebViewPlayerViewControllerTest, TitleSetLaterShowsAtTheNextAppearance) {
  auto page = open(kWebPageAddress, std::nullopt, std::string("论坛"));
  EXPECT_EQ(page->title(), "论坛");
  page->setCurtitle(std::string("扫描结果"));
  EXPECT_EQ(page->title(), "论坛");
  nav->pushViewController_animated(std::make_shared<UIViewController>(), false);
  driver.runUntilIdle();
  nav->popViewControllerAnimated(false);
  driver.runUntilIdle();
  EXPECT_EQ(page->title(), "扫描结果");
}

// The page sits in a plain host view rather than a navigation controller, as a pager would hold
// it. The frame is set to 568 and then changed to 380 after the view is in the tree, so the check
// proves the web view follows a resize, not only the first size.
TEST_F(LiveWebViewPlayerViewControllerTest, AsAPagerPageTheWebViewFollowsTheViewHeight) {
  auto page = std::make_shared<LiveWebViewPlayerViewController>();
  page->setURL(NSURL::URLWithString(kWebPageAddress));
  auto host = std::make_shared<UIView>(CGRectMake(0, 0, 320, 400));
  window->addSubview(host);
  page->view()->setFrame(CGRectMake(0, 0, 320, 568));
  host->addSubview(page->view());
  page->view()->setFrame(CGRectMake(0, 0, 320, 380));
  page->view()->layoutIfNeeded();
  EXPECT_EQ(page->webView()->frame(), CGRectMake(0, 0, 320, 380));
}

}  // namespace
