/*
 * Drives UIWebView through the test driver's turns while PageRecorder logs each delegate call as a
 * string, so each test compares the exact order of should, start, finish and fail events. The
 * fixture builds a 320x500 view with the recorder as its delegate before each test. On tear-down
 * it turns the application-wide auto-finish switch back on, so a test that holds loads open cannot
 * affect the next one. The tests cover the asynchronous load order, loads with no network, a test
 * ending a load or answering scripts itself, links the delegate refuses, escaping page addresses
 * into URLs, the reset of global state by a fresh application, and a view whose web engine module
 * cannot be found.
 */
#include <gtest/gtest.h>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "net/Reachability.h"
#include "platform/uikit/UIKitTest.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIWebView.h"
#include "uikit/WebEngineLoader.h"

namespace {

// Logs every delegate callback into events in call order, and refuses only those requests whose
// URL starts with image-preview:.
class PageRecorder : public UIWebViewDelegate {
 public:
  bool webView_shouldStartLoadWithRequest_navigationType(const std::shared_ptr<UIWebView>&,
                                                         const std::shared_ptr<NSURLRequest>& request,
                                                         UIWebViewNavigationType type) override {
    // A request without a URL is logged with an empty address instead of being dereferenced.
    const std::string url = request->URL() ? request->URL()->absoluteString() : "";
    // The navigation type is logged as its number: the tests expect 5 for loadRequest and 0 for
    // clickLink.
    events.push_back("should " + url + " " + std::to_string(type));
    // rfind from position 0 can only match at the start, so this is a prefix test: it returns
    // false, refusing the load, exactly when the URL begins with image-preview:.
    return url.rfind("image-preview:", 0) != 0;
  }
  void webViewDidStartLoad(const std::shared_ptr<UIWebView>&) override { events.push_back("start"); }
  void webViewDidFinishLoad(const std::shared_ptr<UIWebView>&) override { events.push_back("finish"); }
  void webView_didFailLoadWithError(const std::shared_ptr<UIWebView>&, const std::shared_ptr<NSError>& e) override {
    // Only the error code is kept, for example "fail -1009" with no network or "fail -1001" for
    // the timeout in the third test.
    events.push_back("fail " + std::to_string(e->code()));
  }
  std::vector<std::string> events;
};

class UIWebViewTest : public UIKitTest {
 protected:
  // Made fresh for each test, so events always starts empty.
  std::shared_ptr<PageRecorder> recorder = std::make_shared<PageRecorder>();
  std::shared_ptr<UIWebView> web = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 500));
  void SetUp() override {
    UIKitTest::SetUp();
    // Set after the base setup and before any test body runs, so every load the tests start
    // reaches the recorder.
    web->setDelegate(recorder);
  }
  void TearDown() override {
    // setPagesFinishByThemselves is static and shared by every view, so it is turned back on
    // before the base tear-down.
    UIWebView::setPagesFinishByThemselves(true);
    UIKitTest::TearDown();
  }
};

TEST_F(UIWebViewTest, LoadsAskTheDelegateThenStartAndFinishOnLaterTurns) {
  web->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString("http://portal.test/wap/showplay.php?aid=1")));
  // loadRequest asks the delegate synchronously, while start and finish wait for later turns, so
  // right after the call only the should event exists.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"should http://portal.test/wap/showplay.php?aid=1 5"}));
  EXPECT_TRUE(web->isLoading());
  // One turn delivers start; finish needs the rest of the queued work, hence runUntilIdle.
  driver.turn();
  EXPECT_EQ(recorder->events.back(), "start");
  driver.runUntilIdle();
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_FALSE(web->isLoading());
}

// Without a network a page from it starts and fails with the not-connected
// error, as a phone's web view does; a page made in place still loads.
TEST_F(UIWebViewTest, WithoutANetworkPagesFromItFailAsNotConnected) {
  // Set before the load so the load sees no network.
  Reachability::setNetworkStatus(NotReachable);
  web->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString("http://portal.test/wap/showplay.php?aid=1")));
  EXPECT_TRUE(web->isLoading());
  driver.runUntilIdle();
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"should http://portal.test/wap/showplay.php?aid=1 5", "start", "fail -1009"}));
  EXPECT_FALSE(web->isLoading());
  EXPECT_TRUE(web->lastLoadFailed());
  recorder->events.clear();
  // clickLink returns true because the delegate allows this link; the link is asked about with
  // type 0 and still fails for lack of a network.
  EXPECT_TRUE(web->clickLink(NSURL::URLWithString("https://portal.test/next")));
  driver.runUntilIdle();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"should https://portal.test/next 0", "start", "fail -1009"}));

  recorder->events.clear();
  // An HTML string needs no network, so it finishes while unreachable and resets lastLoadFailed to
  // false.
  web->loadHTMLString_baseURL("<p>hi</p>", nullptr);
  driver.runUntilIdle();
  EXPECT_EQ(recorder->events.back(), "finish");
  EXPECT_FALSE(web->lastLoadFailed());
}

TEST_F(UIWebViewTest, ATestAnswersForThePageLinksAndScripts) {
  // Turns auto-finish off for this view only, so its load stays pending until the test ends it
  // with failLoad.
  web->setFinishesLoadsByItself(false);
  web->loadHTMLString_baseURL("<p>hi</p>", nullptr);
  driver.runUntilIdle();
  EXPECT_TRUE(web->isLoading());
  // failLoad reports synchronously: the fail event is logged with no driver turn.
  web->failLoad(NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorTimedOut));
  EXPECT_EQ(recorder->events.back(), "fail -1001");
  EXPECT_EQ(web->loadedHTML(), std::optional<std::string>("<p>hi</p>"));
  // With a nil base URL the loaded address is about:blank.
  EXPECT_EQ(web->loadedURLs(), (std::vector<std::string>{"about:blank"}));

  // The recorder refuses image-preview: links, so clickLink returns false and no load starts.
  EXPECT_FALSE(web->clickLink(NSURL::URLWithString("image-preview:http://a/1.jpg@;@@http://a/1.jpg")));
  EXPECT_FALSE(web->isLoading()) << "a refused link loads nothing";
  // The handler answers every evaluated script: "document.title" gets the title text and anything
  // else an empty string. evaluatedScripts keeps one entry per call.
  web->setScriptHandler([](const std::string& script) { return script == "document.title" ? "标题" : ""; });
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "标题");
  EXPECT_EQ(web->evaluatedScripts().size(), 1u);

  // The fixture's pointer is dropped while work for this view may still be queued.
  web.reset();
  driver.runUntilIdle();  // a load of a view that is gone calls nobody
}

// A page's address becomes a URL even where it holds characters a URL cannot
// hold as they are: those are escaped, the rest is kept as it is.
TEST_F(UIWebViewTest, PageAddressesBecomeURLsWithWhatCannotStandEscaped) {
  // Each pair is an address and its expected absoluteString. A space, a % that starts no escape, a
  // [ outside a host, a second # and non-ASCII bytes are percent-escaped. A valid escape such as
  // %41, a bracketed IPv6 host, the first fragment and the image-preview: separators stay as they
  // are.
  const std::pair<std::string, std::string> cases[] = {
      {"http://portal.test/a?x=1#top", "http://portal.test/a?x=1#top"},
      {"http://[::1]:8080/a.png", "http://[::1]:8080/a.png"},
      {"http://p.test/a b.png", "http://p.test/a%20b.png"},
      {"http://p.test/100%.png?q=%41", "http://p.test/100%25.png?q=%41"},
      {"image-preview:http://[bad/x.png@;@@http://a/1.jpg#x@;@@http://a/2.jpg#y",
       "image-preview:http://%5Bbad/x.png@;@@http://a/1.jpg#x@;@@http://a/2.jpg%23y"},
      {"http://p.test/\xE5\x9B\xBE.png", "http://p.test/%E5%9B%BE.png"},
  };
  for (const auto& [address, expected] : cases) {
    auto url = UIWebView::URLOfPageAddress(address);
    // ASSERT stops the loop at the first address that yields no URL and names that address.
    ASSERT_TRUE(url) << address;
    EXPECT_EQ(url->absoluteString(), expected);
  }
  // An empty address yields no URL at all.
  EXPECT_FALSE(UIWebView::URLOfPageAddress(""));
}

// A test that holds every page until it answers leaves no trace: a fresh
// application's pages finish by themselves again.
TEST_F(UIWebViewTest, AFreshApplicationHasPagesThatFinishByThemselves) {
  // The static switch holds every view's load open until the test answers it.
  UIWebView::setPagesFinishByThemselves(false);
  web->loadHTMLString_baseURL("<p>held</p>", nullptr);
  driver.runUntilIdle();
  EXPECT_TRUE(web->isLoading());

  // resetForTesting restores the application-wide defaults, so a view made afterwards finishes its
  // page on its own again.
  UIApplication::resetForTesting();
  auto fresh = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 500));
  fresh->loadHTMLString_baseURL("<p>fresh</p>", nullptr);
  driver.runUntilIdle();
  EXPECT_FALSE(fresh->isLoading());
}

// Without the web engine's module, a view meant for real pages fails each
// load with the reason, once, and the rest goes on.
TEST_F(UIWebViewTest, WithoutTheEngineRealPagesFailWithTheReason) {
  // A scoped guard sets the loader's module path and clears it when the test leaves, even when an
  // ASSERT returns early.
  struct ModulePathForTest {
    explicit ModulePathForTest(const std::string& path) { WebEngineLoader::setModulePathForTesting(path); }
    ~ModulePathForTest() { WebEngineLoader::setModulePathForTesting(""); }
  };
  // A path inside the sandbox that does not exist, so the module cannot be found there.
  const std::string missing = sandboxRoot + "/none/liborbenta_webkit.so";
  ModulePathForTest missingModule(missing);
  // The setting is taken at construction: only real, made between the two calls, shows real pages.
  // The fixture's web was made earlier and does not, as the two checks below show.
  UIWebView::setUsesWebEngine(true);
  auto real = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 500));
  UIWebView::setUsesWebEngine(false);
  real->setDelegate(recorder);
  ASSERT_TRUE(real->showsRealPages());
  EXPECT_FALSE(web->showsRealPages());
  real->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString("http://portal.test/a.html")));
  EXPECT_TRUE(recorder->events.empty()) << "the failure comes on a later turn";
  driver.runUntilIdle();
  // The engine failure is one fail event with code 0, with no should or start event before it.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail 0"}));
  EXPECT_NE(real->engineError().find("the web engine module liborbenta_webkit.so was not found (looked at " + missing +
                                     ")"),
            std::string::npos)
      << real->engineError();
  // With no engine, scripts evaluate to an empty string and clicks by point or by link text return
  // false.
  EXPECT_EQ(real->stringByEvaluatingJavaScriptFromString("1+1"), "");
  EXPECT_FALSE(real->clickAt(CGPointMake(10, 10)));
  EXPECT_FALSE(real->clickLinkWithText("下一页"));
  // The failed module lookup leaves the loader not started.
  EXPECT_FALSE(WebEngineLoader::isStarted());
}

}  // namespace
