#include "uikit/UIWebView.h"

#include <signal.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/NSURL.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "support/ChildProcesses.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"
#include "uikit/CALayer.h"
#include "uikit/UIAlertView.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"
#include "support/Watchdog.h"

namespace {

// Pages of the tests are UTF-8 text.
constexpr const char* kEngineHTML = "text/html; charset=utf-8";

// Records what a real page tells its delegate; refuses the schemes it is given.
class EnginePageRecorder : public UIWebViewDelegate {
 public:
  bool webView_shouldStartLoadWithRequest_navigationType(const std::shared_ptr<UIWebView>&,
                                                         const std::shared_ptr<NSURLRequest>& request,
                                                         UIWebViewNavigationType type) override {
    const std::string url = request && request->URL() ? request->URL()->absoluteString() : "";
    events.push_back(std::string(type == UIWebViewNavigationTypeLinkClicked ? "link " : "other ") + url);
    const std::string scheme = url.substr(0, url.find(':'));
    return std::find(refused.begin(), refused.end(), scheme) == refused.end();
  }
  // With the address the view shows as the load starts.
  void webViewDidStartLoad(const std::shared_ptr<UIWebView>& webView) override {
    const auto& request = webView->request();
    events.push_back("start " + (request && request->URL() ? request->URL()->absoluteString() : std::string()));
  }
  void webViewDidFinishLoad(const std::shared_ptr<UIWebView>&) override { events.push_back("finish"); }
  void webView_didFailLoadWithError(const std::shared_ptr<UIWebView>&, const std::shared_ptr<NSError>& error) override {
    events.push_back("fail " + std::to_string(error ? error->code() : 0));
  }

  long count(const std::string& prefix) const {
    return std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }

  std::vector<std::string> events;
  std::vector<std::string> refused{"tel"};
};

class WebEnginePageTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    webView = std::make_shared<UIWebView>(CGRect{0, 0, 320, 480});
    recorder = std::make_shared<EnginePageRecorder>();
    webView->setDelegate(recorder);
  }
  void TearDown() override {
    webView.reset();
    OrbentaTest::TearDown();
  }

  void load(const std::string& url) { webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url))); }
  // Waits until the load ended (finished or failed) as many times in all.
  bool waitForLoadsEnded(long loads, double seconds = 20) {
    return waitFor([&] { return recorder->count("finish") + recorder->count("fail") >= loads; }, seconds);
  }
  std::string script(const std::string& text) { return webView->stringByEvaluatingJavaScriptFromString(text); }
  // Waits until the page has come to rest (its load ended and drawn, the
  // effect of the last click drawn, no navigation about to load) and the
  // run loop has nothing left to do: what a click or a load set going has
  // all happened.
  bool waitForPageAtRest() { return waitFor([&] { return webView->isSettled() && isIdle(); }); }

  TestPortal portal;
  std::shared_ptr<UIWebView> webView;
  std::shared_ptr<EnginePageRecorder> recorder;
};

constexpr const char* kEngineLinksPage =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>链接</title></head><body>"
    "<p><a id='call' href='tel:+8657112345'>拨打热线</a></p>"
    "<p><a id='next' href='/next.html'>下一页</a></p>"
    "<p><a id='away' href='/next.html' target='_blank'>新窗口</a></p>"
    "</body></html>";

// What a page asks of the engine that would open a window or a dialog of the
// engine's own never holds the run loop: alert() shows as an alert view and
// the page waits for its answer; the rest is refused at once.
TEST_F(WebEnginePageTest, ThePagesDialogsNeverHoldTheRunLoop) {
  portal.replyJSON("/alert.html",
                   "<html><head><title>start</title></head><body><script>"
                   "setTimeout(function(){ alert('投票已截止'); document.title = 'answered'; }, 0);"
                   "</script></body></html>",
                   kEngineHTML);
  portal.replyJSON("/asks.html",
                   "<html><body><input id='file' type='file' style='position:absolute;left:0;top:0;width:200px;"
                   "height:60px'></body></html>",
                   kEngineHTML);

  load(portal.url("/alert.html"));
  ASSERT_TRUE(waitFor([&] { return !UIAlertView::visibleAlerts().empty(); }));
  auto alert = UIAlertView::visibleAlerts().back();
  EXPECT_EQ(alert->message().value_or(""), "投票已截止");
  EXPECT_EQ(alert->title().value_or(""), "127.0.0.1");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
  // The page's script stands in alert() until it is answered (the page is not
  // at rest meanwhile: it draws nothing more); the program's side has nothing
  // left to do.
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_NE(webView->pageTitle(), "answered") << "the page waits for the answer";
  alert->clickButtonAtIndex(0);
  ASSERT_TRUE(waitFor([&] { return webView->pageTitle() == "answered"; }));

  // Each answered at once: a confirmation declined, a prompt with nothing,
  // printing and a new window refused, permissions denied.
  load(portal.url("/asks.html"));
  ASSERT_TRUE(waitForLoadsEnded(2));
  struct Case {
    const char* name;
    std::string script;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"confirm", "String(confirm('确定离开吗？'))", "false"},
      {"prompt", "String(prompt('您的昵称', '兰维'))", "null"},
      {"print", "print(), 'printed'", "printed"},
      {"a new window", "String(window.open('/alert.html', '_blank'))", "null"},
  };
  // A dialog left waiting for a person would hold the script past its
  // time: it would answer nothing instead.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A dialog that held the page would leave the script unanswered (and say so in the log).
    Log::beginCapture();
    EXPECT_EQ(script(c.script), c.answer);
    const auto lines = Log::endCapture();
    EXPECT_TRUE(lines.empty()) << lines.front();
  }
  script(
      "window.permission = 'asking';"
      "Notification.requestPermission().then(function(p){ window.permission = p; });"
      "document.getElementById('file').addEventListener('cancel', function(){ window.chooser = 'cancelled'; });"
      "window.clicks = 0; document.addEventListener('click', function(){ clicks++; });");
  EXPECT_TRUE(waitFor([&] { return script("window.permission") == "denied"; })) << script("window.permission");
  EXPECT_TRUE(webView->clickAt(CGPoint{100, 30}));
  // The chooser the click asks for is answered as the page takes the click.
  ASSERT_TRUE(waitFor([&] { return script("String(window.clicks)") == "1"; }));
  ASSERT_TRUE(waitForPageAtRest());
  EXPECT_EQ(script("String(document.getElementById('file').files.length)"), "0");
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

}  // namespace

// A page that loads finishes once, a 404 is a page too, and an address that
// cannot be reached fails once: nothing of the engine's own shows, the page
// before stays.
TEST_F(WebEnginePageTest, EveryLoadEndsOnceAndFailuresShowNoErrorPage) {
  portal.replyJSON("/page.html", "<html><body><p>兰维新闻</p></body></html>", kEngineHTML);
  portal.replyStatus("/missing.html", 404, "<html><body>not found here</body></html>", kEngineHTML);
  struct Case {
    std::string name;
    std::string url;
    bool fails;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"a page", portal.url("/page.html"), false, "兰维新闻"},
      {"a missing page", portal.url("/missing.html"), false, "not found here"},
      {"a refused port", TestPortal::closedPortURL(), true, "not found here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->events.clear();
    load(c.url);
    ASSERT_TRUE(waitForLoadsEnded(1));
    ASSERT_TRUE(waitForPageAtRest());  // a second ending would show now
    EXPECT_EQ(recorder->count("finish"), c.fails ? 0 : 1);
    EXPECT_EQ(recorder->count("fail"), c.fails ? 1 : 0);
    EXPECT_EQ(recorder->count("other " + c.url), 1) << "the delegate is asked once";
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(script("document.body ? document.body.innerText.trim() : ''"), c.body);
  }
  EXPECT_EQ(recorder->events.back(), "fail -1004");
}

// The view shows a load's own address from its start, also for a link the
// page follows (the engine's view still names the page before then).
TEST_F(WebEnginePageTest, TheAddressIsTheLoadsOwnFromItsStart) {
  portal.replyJSON("/links.html", kEngineLinksPage, kEngineHTML);
  portal.replyJSON("/next.html", "<html><head><title>下一页</title></head><body>next</body></html>", kEngineHTML);
  load(portal.url("/links.html"));
  ASSERT_TRUE(waitForLoadsEnded(1, kWatchdogSeconds));
  EXPECT_EQ(recorder->events.at(1), "start " + portal.url("/links.html"));
  recorder->events.clear();
  ASSERT_TRUE(webView->clickLinkWithText("下一页"));
  ASSERT_TRUE(waitForLoadsEnded(1, kWatchdogSeconds));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"link " + portal.url("/next.html"),
                                                        "start " + portal.url("/next.html"), "finish"}));
  EXPECT_EQ(webView->request()->URL()->absoluteString(), portal.url("/next.html"));
  EXPECT_EQ(webView->loadedURLs().back(), portal.url("/next.html"));
}

// A finger's taps on the view are taps on the page where they land, each one
// tap; two make a double tap only when a person's would: at the same place
// (the page hears the second where the first was), within the platform's
// interval. A finger that moves scrolls and taps nothing.
TEST_F(WebEnginePageTest, TapsOnTheViewAreTapsOnThePage) {
  portal.replyJSON("/taps.html",
                   "<html><head><meta name='viewport' content='width=device-width'></head>"
                   "<body style='margin:0'><div style='height:3000px'>taps</div><script>window.heard=[];"
                   "window.releases=0;document.addEventListener('mouseup',function(){releases++;});"
                   "['mousedown','click','dblclick'].forEach(function(n){document.addEventListener(n,function(e){"
                   "heard.push(n+' '+e.detail+' '+e.clientX+','+e.clientY);});});</script></body></html>",
                   kEngineHTML);
  auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  window->addSubview(webView);
  window->makeKeyAndVisible();
  load(portal.url("/taps.html"));
  ASSERT_TRUE(waitFor([&] { return webView->showsFinishedPage(); }, kWatchdogSeconds));
  ASSERT_TRUE(waitFor([&] { return webView->scrollView()->contentSize().height >= 3000; }, kWatchdogSeconds));

  struct Tap {
    CGPoint at;
    double after;  // seconds on the clock since the tap before
  };
  struct Case {
    const char* name;
    std::vector<Tap> taps;
    std::string heard;
  };
  const std::vector<Case> cases = {
      {"one tap", {{{50, 100}, 1}}, "mousedown 1 50,100|click 1 50,100"},
      {"two taps at once at one place",
       {{{50, 140}, 1}, {{54, 143}, 0.1}},
       "mousedown 1 50,140|click 1 50,140|mousedown 2 50,140|click 2 50,140|dblclick 2 50,140"},
      {"two taps at one place, the second late",
       {{{50, 200}, 1}, {{50, 200}, 1}},
       "mousedown 1 50,200|click 1 50,200|mousedown 1 50,200|click 1 50,200"},
      {"two taps at once at two places",
       {{{50, 260}, 1}, {{150, 260}, 0.1}},
       "mousedown 1 50,260|click 1 50,260|mousedown 1 150,260|click 1 150,260"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script("heard=[];releases=0");
    for (const auto& tap : c.taps) {
      loop().advance(tap.after);
      EXPECT_TRUE(window->tapAtPoint(tap.at));
    }
    // Read once the page has handled every release sent (a release's click
    // and double click come with it), so none lands in the next case's list.
    ASSERT_TRUE(waitFor([&] { return script("String(releases)") == std::to_string(c.taps.size()); },
                        kWatchdogSeconds))
        << script("heard.join('|')");
    EXPECT_EQ(script("heard.join('|')"), c.heard);
  }

  // A finger that moves up scrolls the page down and taps nothing.
  script("heard=[]");
  loop().advance(1);
  auto touch = window->beginTouchAtPoint({100, 400});
  ASSERT_TRUE(touch);
  window->moveTouch(touch, {100, 350});
  window->moveTouch(touch, {100, 200});
  window->endTouch(touch);
  loop().advance(1);
  const double scrolled = webView->scrollView()->contentOffset().y;
  EXPECT_GE(scrolled, 200);
  ASSERT_TRUE(waitFor([&] { return script("String(window.scrollY)") == std::to_string(std::lround(scrolled)); }, kWatchdogSeconds));
  EXPECT_EQ(script("heard.join('|')"), "");
  window->setHidden(true);
}

// A video in a page loads as the page asks (the engine holds the media of a
// page it counts as not shown).
TEST_F(WebEnginePageTest, AVideoInAPageRequestsItsFile) {
  portal.replyMedia("/clip.mp4", std::string(64 * 1024, '\0'), "video/mp4");
  portal.replyJSON("/video.html",
                   "<html><body><video src='/clip.mp4' preload='auto' controls width='200' height='100'></video>"
                   "</body></html>",
                   kEngineHTML);
  load(portal.url("/video.html"));
  ASSERT_TRUE(waitForLoadsEnded(1, kWatchdogSeconds));
  EXPECT_TRUE(waitFor([&] { return portal.requestCount("/clip.mp4") > 0; }, kWatchdogSeconds));
}

// A script that throws answers "" as the platform's web view does, and
// nothing is logged: the article page's text-size script on a page without
// the element it names changes nothing and says nothing.
TEST_F(WebEnginePageTest, AScriptThatThrowsAnswersEmptyAndLogsNothing) {
  webView->loadHTMLString_baseURL("<html><body><p id='p' style='font-size:16px'>段落</p></body></html>",
                                  NSURL::URLWithString(portal.url("/")));
  ASSERT_TRUE(waitForLoadsEnded(1, kWatchdogSeconds));
  Log::beginCapture();
  EXPECT_EQ(script("document.getElementById('contentShow').style.webkitTextSizeAdjust= '150.000000%'"), "");
  EXPECT_EQ(script("throw new TypeError('x')"), "");
  const auto lines = Log::endCapture();
  EXPECT_TRUE(lines.empty()) << lines.front();
  EXPECT_EQ(script("getComputedStyle(document.getElementById('p')).fontSize"), "16px");
}

// Links ask the delegate as link clicked; a refused one loads nothing, an
// allowed one (also one meant for a new window) loads in the page.
TEST_F(WebEnginePageTest, LinksAskTheDelegateAndOnlyAllowedOnesLoad) {
  portal.replyJSON("/links.html", kEngineLinksPage, kEngineHTML);
  portal.replyJSON("/next.html", "<html><head><title>下一页</title></head><body>next</body></html>", kEngineHTML);
  struct Case {
    std::string link;
    std::string asked;
    bool loads;
  };
  const std::vector<Case> cases = {
      {"拨打热线", "link tel:+8657112345", false},
      {"下一页", "link " + portal.url("/next.html"), true},
      {"新窗口", "link " + portal.url("/next.html"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    recorder->events.clear();
    load(portal.url("/links.html"));
    ASSERT_TRUE(waitForLoadsEnded(1));
    recorder->events.clear();
    const auto requestsBefore = portal.requests().size();
    ASSERT_TRUE(webView->clickLinkWithText(c.link));
    ASSERT_TRUE(waitFor([&] { return recorder->count("link ") > 0; }));
    EXPECT_EQ(recorder->events.front(), c.asked);
    if (c.loads) {
      ASSERT_TRUE(waitForLoadsEnded(1));
      EXPECT_EQ(recorder->count("finish"), 1);
      EXPECT_EQ(script("location.pathname"), "/next.html");
    } else {
      ASSERT_TRUE(waitForPageAtRest());
      EXPECT_EQ(recorder->count("start"), 0) << "nothing loads";
      EXPECT_EQ(recorder->count("fail"), 0);
      EXPECT_EQ(portal.requests().size(), requestsBefore);
      EXPECT_EQ(script("location.pathname"), "/links.html");
    }
  }
  EXPECT_FALSE(webView->clickLinkWithText("没有这个链接"));
}

// A navigation the page makes by script asks as "other".
TEST_F(WebEnginePageTest, ScriptNavigationsAskAsOther) {
  portal.replyJSON("/links.html", kEngineLinksPage, kEngineHTML);
  load(portal.url("/links.html"));
  ASSERT_TRUE(waitForLoadsEnded(1));
  recorder->events.clear();
  script("window.location.href='tel:110'");
  ASSERT_TRUE(waitFor([&] { return recorder->count("other ") > 0; }));
  EXPECT_EQ(recorder->events.front(), "other tel:110");
}

// Scripts answer as strings; undefined, null, an exception all answer "".
TEST_F(WebEnginePageTest, ScriptsAnswerWithTheirValueAsText) {
  webView->loadHTMLString_baseURL("<html><head><title>标题</title></head><body><p id='p'>段落</p></body></html>",
                                  NSURL::URLWithString(portal.url("/")));
  ASSERT_TRUE(waitForLoadsEnded(1));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"6*7", "42"},
      {"document.title", "标题"},
      {"document.getElementById('p').textContent", "段落"},
      {"true", "true"},
      {"void 0", ""},
      {"null", ""},
      {"nosuchfunction()", ""},
      {"throw new Error('x')", ""},
  };
  for (const auto& [text, answer] : cases) EXPECT_EQ(script(text), answer) << text;
  EXPECT_EQ(webView->evaluatedScripts().size(), cases.size());
}

// An HTML text resolves its addresses against the base URL; going back
// returns to the page before.
TEST_F(WebEnginePageTest, HTMLTextUsesItsBaseAndGoingBackReturns) {
  portal.replyJSON("/first.html", "<html><head><title>第一页</title></head><body>first</body></html>", kEngineHTML);
  portal.replyJSON("/second.html", "<html><head><title>第二页</title></head><body>second</body></html>", kEngineHTML);
  webView->loadHTMLString_baseURL("<html><body><a href='first.html'>第一页</a></body></html>",
                                  NSURL::URLWithString(portal.url("/dir/")));
  ASSERT_TRUE(waitForLoadsEnded(1));
  EXPECT_EQ(webView->loadedHTML(),
            std::optional<std::string>("<html><body><a href='first.html'>第一页</a></body></html>"));
  EXPECT_EQ(script("document.links[0].href"), portal.url("/dir/first.html"));

  load(portal.url("/first.html"));
  ASSERT_TRUE(waitForLoadsEnded(2));
  load(portal.url("/second.html"));
  ASSERT_TRUE(waitForLoadsEnded(3));
  // The engine may tell the title just after the load's end.
  EXPECT_TRUE(waitFor([&] { return webView->pageTitle() == "第二页"; })) << webView->pageTitle();
  ASSERT_TRUE(webView->canGoBack());
  webView->goBack();
  ASSERT_TRUE(waitForLoadsEnded(4));
  EXPECT_EQ(script("document.title"), "第一页");
  EXPECT_EQ(webView->request()->URL()->absoluteString(), portal.url("/first.html"));
  EXPECT_TRUE(webView->canGoForward());
}

// The page's size reaches the scroll view; moving the scroll view scrolls
// the page and draws it again.
TEST_F(WebEnginePageTest, TheScrollViewScrollsThePage) {
  portal.replyJSON("/long.html",
                   "<html><head><meta name='viewport' content='width=device-width'></head>"
                   "<body style='margin:0'><div style='height:3000px;background:#fc861a'>long</div></body></html>",
                   kEngineHTML);
  load(portal.url("/long.html"));
  ASSERT_TRUE(waitForLoadsEnded(1));
  auto scrollView = webView->scrollView();
  ASSERT_TRUE(waitFor([&] { return scrollView->contentSize().height >= 3000; }));
  ASSERT_TRUE(waitFor([&] { return webView->showsFinishedPage(); }));
  const auto draws = webView->drawCount();
  scrollView->setContentOffset(CGPoint{0, 1200});
  ASSERT_TRUE(waitFor([&] { return script("String(window.scrollY)") == "1200"; }));
  EXPECT_TRUE(waitFor([&] { return webView->drawCount() > draws; }));
}

// A page wider than the view is zoomed out to the view's width when the view
// scales pages to fit, and left as it is otherwise.
TEST_F(WebEnginePageTest, ScalesPageToFitZoomsAWidePageToTheViewWidth) {
  portal.replyJSON("/wide.html",
                   "<html><body style='margin:0'><div style='width:960px;height:100px'>wide</div></body></html>",
                   kEngineHTML);
  for (const bool fits : {false, true}) {
    SCOPED_TRACE(fits ? "fits" : "as it is");
    webView = std::make_shared<UIWebView>(CGRect{0, 0, 320, 480});
    webView->setDelegate(recorder);
    webView->setScalesPageToFit(fits);
    recorder->events.clear();
    load(portal.url("/wide.html"));
    ASSERT_TRUE(waitForLoadsEnded(1));
    // The page is measured once it has loaded and again once zoomed to fit (the zoom waits
    // for the page's own width): wait for the measure the case ends with.
    ASSERT_TRUE(waitFor([&] {
      const double width = webView->scrollView()->contentSize().width;
      return fits ? width > 0 && width <= 321 : width >= 960;
    }));
    if (fits) {
      EXPECT_LE(webView->scrollView()->contentSize().width, 321);
    } else {
      EXPECT_GE(webView->scrollView()->contentSize().width, 960);
    }
  }
}

// A finished page is drawn into the view's contents at the screen's scale.
TEST_F(WebEnginePageTest, AFinishedPageIsDrawnIntoTheView) {
  portal.replyJSON("/red.html", "<html><body style='margin:0;background:#ff0000'></body></html>", kEngineHTML);
  load(portal.url("/red.html"));
  ASSERT_TRUE(waitFor([&] { return webView->showsFinishedPage(); }));
  auto picture = webView->layer()->contents();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixelWidth(), 640);
  EXPECT_EQ(picture->pixelHeight(), 960);
  EXPECT_EQ(picture->pixels()[static_cast<std::size_t>(480 * 640 + 320)], 0xffff0000u);
}

// Pages come to the program as snapshots: showing one loads no OpenGL driver
// (Mesa's software renderer brings LLVM, some 50 MB, and threads) into the
// program; the engine's web process draws them.
TEST_F(WebEnginePageTest, ShowingAPageLoadsNoGLDriverIntoTheProgram) {
  portal.replyJSON("/red.html", "<html><body style='margin:0;background:#ff0000'></body></html>", kEngineHTML);
  load(portal.url("/red.html"));
  ASSERT_TRUE(waitFor([&] { return webView->showsFinishedPage(); }));
  ASSERT_NE(webView->layer()->contents(), nullptr);
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  ASSERT_NE(maps, nullptr);
  std::vector<std::string> drivers;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    const std::string mapping = line;
    if (mapping.find("_dri.so") != std::string::npos || mapping.find("libLLVM") != std::string::npos) {
      drivers.push_back(mapping);
    }
  }
  std::fclose(maps);
  EXPECT_TRUE(drivers.empty()) << drivers.front();
}

// A delegate may let its web view go while it answers (its screen leaves):
// nothing of the page runs on afterwards.
TEST_F(WebEnginePageTest, ADelegateMayLetItsViewGoWhileItAnswers) {
  portal.replyJSON("/page.html", "<html><body>兰维</body></html>", kEngineHTML);
  struct ReleasingDelegate : UIWebViewDelegate {
    std::shared_ptr<UIWebView> held;
    std::string when;
    bool released = false;
    void letGo(const std::string& moment) {
      if (moment != when || !held) return;
      held.reset();
      released = true;
    }
    bool webView_shouldStartLoadWithRequest_navigationType(const std::shared_ptr<UIWebView>&,
                                                           const std::shared_ptr<NSURLRequest>&,
                                                           UIWebViewNavigationType) override {
      letGo("asked");
      return true;
    }
    void webViewDidFinishLoad(const std::shared_ptr<UIWebView>&) override { letGo("finished"); }
  };
  for (const char* when : {"asked", "finished"}) {
    SCOPED_TRACE(when);
    auto delegate = std::make_shared<ReleasingDelegate>();
    delegate->when = when;
    delegate->held = std::make_shared<UIWebView>(CGRect{0, 0, 320, 480});
    delegate->held->setDelegate(delegate);
    delegate->held->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(portal.url("/page.html"))));
    ASSERT_TRUE(waitFor([&] { return delegate->released; }));
    ASSERT_TRUE(waitUntilIdle());
  }
}

// The web processes this process runs (the engine's children by that name).
std::vector<int> webProcesses() {
  std::vector<int> found;
  for (const int child : runningChildProcesses()) {
    const std::string name = readProcFile("/proc/" + std::to_string(child) + "/comm");
    if (name.rfind("WebKitWebProc", 0) == 0) found.push_back(child);
  }
  return found;
}

long runningWebProcesses() { return static_cast<long>(webProcesses().size()); }

// Kills every web process, as the system does one that runs out of memory;
// answers how many there were.
long killWebProcesses() {
  const auto found = webProcesses();
  for (const int process : found) kill(process, SIGKILL);
  return static_cast<long>(found.size());
}

// A web process that dies fails only its pages, as a browser's does: the
// page is loaded again, once, in a fresh process (its title, its scripts and
// its picture back); when that process dies too, the page fails as a load
// that cannot finish does, and rests. A load asked for afterwards shows
// again, and meets the next death with a fresh load again.
TEST_F(WebEnginePageTest, APageWhoseWebProcessDiesLoadsAgainOnceThenFails) {
  portal.replyJSON("/page.html", "<html><head><title>兰维</title></head><body>兰维新闻</body></html>", kEngineHTML);
  load(portal.url("/page.html"));
  ASSERT_TRUE(waitForLoadsEnded(1));
  ASSERT_TRUE(waitFor([&] { return webView->showsFinishedPage(); }));
  const unsigned long drawn = webView->drawCount();

  ASSERT_GE(killWebProcesses(), 1);
  ASSERT_TRUE(waitForLoadsEnded(2, kWatchdogSeconds)) << "the page was not loaded again";
  EXPECT_EQ(recorder->count("finish"), 2);
  EXPECT_EQ(recorder->count("fail"), 0);
  EXPECT_TRUE(waitFor([&] { return webView->showsFinishedPage() && webView->drawCount() > drawn; }));
  EXPECT_TRUE(waitFor([&] { return webView->pageTitle() == "兰维"; }));
  EXPECT_EQ(script("document.body.textContent"), "兰维新闻");

  ASSERT_GE(killWebProcesses(), 1);
  ASSERT_TRUE(waitForLoadsEnded(3, kWatchdogSeconds)) << "the page neither failed nor loaded";
  EXPECT_EQ(recorder->count("fail"), 1);
  EXPECT_EQ(recorder->count("finish"), 2) << "loaded again after a second death in a row";
  EXPECT_TRUE(webView->lastLoadFailed());
  EXPECT_TRUE(webView->isSettled());

  load(portal.url("/page.html"));
  ASSERT_TRUE(waitForLoadsEnded(4, kWatchdogSeconds));
  EXPECT_EQ(recorder->count("finish"), 3);
  ASSERT_GE(killWebProcesses(), 1);
  ASSERT_TRUE(waitForLoadsEnded(5, kWatchdogSeconds));
  EXPECT_EQ(recorder->count("finish"), 4) << "a load asked for anew is loaded again after its process died";
  EXPECT_EQ(script("document.title"), "兰维");
}

// A page whose address carries a password loads in a private context with a
// web process of its own; once the last such page is gone, that process ends
// too, and the next private page starts another.
TEST_F(WebEnginePageTest, APrivatePagesWebProcessEndsWithTheLastPrivatePage) {
  portal.replyJSON("/page.html", "<html><body>兰维</body></html>", kEngineHTML);
  portal.replyJSON("/forum.html", "<html><body>论坛</body></html>", kEngineHTML);
  load(portal.url("/page.html"));
  ASSERT_TRUE(waitForLoadsEnded(1));
  const long shared = runningWebProcesses();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("private page " + std::to_string(round));
    auto privatePage = std::make_shared<UIWebView>(CGRect{0, 0, 320, 480});
    auto privateRecorder = std::make_shared<EnginePageRecorder>();
    privatePage->setDelegate(privateRecorder);
    privatePage->loadRequest(
        NSURLRequest::requestWithURL(NSURL::URLWithString(portal.url("/forum.html?action=login&password=demo"))));
    ASSERT_TRUE(waitFor([&] { return privateRecorder->count("finish") == 1; }, kWatchdogSeconds));
    EXPECT_EQ(runningWebProcesses(), shared + 1);
    privatePage.reset();
    EXPECT_TRUE(waitFor([&] { return runningWebProcesses() == shared; }, kWatchdogSeconds)) << runningWebProcesses();
  }
}

// The engine's toolkit sets the process locale from the environment when it
// starts; the program runs under a decimal-comma LC_NUMERIC where one is
// installed (see the test program's main). Numbers still read and write with '.'.
TEST_F(WebEnginePageTest, NumbersKeepTheDecimalPointAfterAPageUnderADecimalCommaLocale) {
  const char* numeric = std::getenv("LC_NUMERIC");
  const char* all = std::getenv("LC_ALL");
  if (!numeric || std::string(numeric) != "de_DE.UTF-8" || (all && *all)) {
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/deps.sh generates it) or LC_ALL overrides it";
  }
  portal.replyJSON("/page.html", "<html><body><p id='n'>1.5</p></body></html>", kEngineHTML);
  load(portal.url("/page.html"));
  ASSERT_TRUE(waitForLoadsEnded(1));
  ASSERT_EQ(recorder->count("finish"), 1);
  EXPECT_EQ(script("document.getElementById('n').textContent"), "1.5");

  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char printed[32];
  std::snprintf(printed, sizeof printed, "%g", 1.5);
  EXPECT_STREQ(printed, "1.5");
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);

  const auto reply = JSON::parse(R"({"score": 1.5, "text": "2.75", "ratio": 0.1})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(JSON::doubleValue(JSON::objectOrNil(*reply, "score")), 1.5);
  EXPECT_EQ(JSON::doubleValue(JSON::objectOrNil(*reply, "text")), 2.75);
  EXPECT_EQ(JSON::stringValue(JSON::objectOrNil(*reply, "ratio")), "0.1");
  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.setDouble_forKey(0.25, "zoom");
  defaults.synchronize();
  EXPECT_EQ(defaults.doubleForKey("zoom"), 0.25);
  EXPECT_EQ(UIFont::systemFontOfSize(12.5)->pangoDescription().find(","), std::string::npos);
}
