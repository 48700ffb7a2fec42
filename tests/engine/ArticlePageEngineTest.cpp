#include "news/GWebViewController.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemoPortal.h"
#include "broadcast/LiveWebViewPlayerViewController.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "framework/UIViewController+PhotoBrowser.h"
#include "graphics/UIImage.h"
#include "kits/BrowserPhoto.h"
#include "kits/PhotoBrowser.h"
#include "kits/ValuePopupSlider.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "program/TerminalConsole.h"
#include "shell/ShellTest.h"
#include "support/TestPortal.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"
#include "support/Watchdog.h"

namespace {

// Pages of the tests are UTF-8 text.
constexpr const char* kArticleEngineHTML = "text/html; charset=utf-8";

struct ArticleEngineRect {
  double x = 0, y = 0, width = 0, height = 0;
};

// The article page, the plain web page and the program's view of a page, on real pages.
class ArticlePageEngineTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(demo.start(0));
    Settings::setServerRoot(demo.serverRoot());
    launch();
  }
  void TearDown() override {
    ShellTest::TearDown();
    demo.stop();
  }

  std::shared_ptr<GWebViewController> openArticle(const std::string& aid) {
    auto record = std::make_shared<RUVKModel>();
    record->mid = aid;
    record->name = "台风预警";
    auto page = std::make_shared<GWebViewController>();
    page->setDataObj(record);
    page->setURL(NSURL::URLWithString(demo.serverRoot() + "wap/showplay.php?aid=" + aid));
    navigation()->pushViewController_animated(page, false);
    driver.runUntilIdle();
    return page;
  }
  // Waits until the page finished and was drawn after it.
  bool waitForDrawnPage(const std::shared_ptr<UIWebView>& webView) {
    return waitFor([&] { return webView->showsFinishedPage(); });
  }
  // The rectangle of the n-th picture of the article, in points of the view.
  static ArticleEngineRect pictureRect(const std::shared_ptr<UIWebView>& webView, int index) {
    const std::string text = webView->stringByEvaluatingJavaScriptFromString(
        "(function(){var r=document.querySelectorAll('#contentShow img')[" + std::to_string(index) +
        "].getBoundingClientRect();return r.left+' '+r.top+' '+r.width+' '+r.height;})()");
    ArticleEngineRect rect;
    std::istringstream(text) >> rect.x >> rect.y >> rect.width >> rect.height;
    return rect;
  }

  DemoPortal demo;
};

// The slider's scale reaches the article's text: the page's computed font
// size follows it.
TEST_F(ArticlePageEngineTest, FontScaleChangesTheArticlesComputedFontSize) {
  auto page = openArticle("12");
  auto webView = page->webView();
  ASSERT_TRUE(waitForDrawnPage(webView));
  const std::string fontSize = "getComputedStyle(document.querySelector('#contentShow p')).fontSize";
  EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(fontSize), "16px");
  const std::vector<std::pair<double, std::string>> cases = {{1.5, "24px"}, {0.75, "12px"}, {1.0, "16px"}};
  for (const auto& [scale, expected] : cases) {
    page->slider()->userSlideToValue(scale);
    driver.runUntilIdle();
    EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(fontSize), expected) << scale;
  }
}

// A finger on the article's second picture opens the photo browser on the
// page's three pictures at the second.
TEST_F(ArticlePageEngineTest, ATapOnAPictureOpensThePhotoBrowserAtThatPicture) {
  auto page = openArticle("12");
  auto webView = page->webView();
  ASSERT_TRUE(waitForDrawnPage(webView));
  ArticleEngineRect picture = pictureRect(webView, 1);
  ASSERT_GT(picture.height, 0);
  // Scroll the picture into the middle of the view, as a person would.
  const double offset = std::max(0.0, picture.y - 100);
  webView->scrollView()->setContentOffset(CGPoint{0, offset});
  ASSERT_TRUE(waitFor([&] { return pictureRect(webView, 1).y < picture.y - offset + 1; }));
  picture = pictureRect(webView, 1);
  ASSERT_TRUE(driver.tapWebPage(webView, CGPoint{picture.x + picture.width / 2, picture.y + picture.height / 2}));
  ASSERT_TRUE(waitFor([&] { return page->presentedViewController() != nullptr; }));
  auto nav = std::dynamic_pointer_cast<UINavigationController>(page->presentedViewController());
  ASSERT_TRUE(nav);
  auto browser = std::dynamic_pointer_cast<PhotoBrowser>(nav->topViewController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->currentIndex(), 1u);
  auto photos = UIViewController_PhotoBrowser::photosForBrowser(*page);
  ASSERT_TRUE(photos);
  std::vector<std::string> urls;
  for (auto& photo : *photos) urls.push_back(photo->photoURL() ? photo->photoURL()->absoluteString() : "");
  const std::string pictures = demo.serverRoot() + "demo/img/article_12_";
  EXPECT_EQ(urls, (std::vector<std::string>{pictures + "1.png", pictures + "2.png", pictures + "3.png"}));
  EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("location.pathname"), "/wap/showplay.php")
      << "the picture's request loads nothing";
}

// The article of a video item begins with the clip, its picture on it, and
// the clip plays in the page after a finger's tap on it; an article of an
// item without a video has none.
TEST_F(ArticlePageEngineTest, AVideoArticlesClipPlaysInThePageAfterATapOnIt) {
  const std::string videos = "String(document.querySelectorAll('video').length)";
  auto plain = openArticle("12");
  ASSERT_TRUE(waitForDrawnPage(plain->webView()));
  EXPECT_EQ(plain->webView()->stringByEvaluatingJavaScriptFromString(videos), "0");

  auto page = openArticle("2101");
  auto webView = page->webView();
  ASSERT_TRUE(waitForDrawnPage(webView));
  ASSERT_EQ(webView->stringByEvaluatingJavaScriptFromString(videos), "1");
  auto video = [&](const std::string& property) {
    return webView->stringByEvaluatingJavaScriptFromString("String(document.querySelector('video')." + property + ")");
  };
  EXPECT_EQ(video("currentSrc || document.querySelector('video').src"), demo.serverRoot() + "demo/video/riverside.mp4");
  EXPECT_EQ(video("poster"), demo.serverRoot() + "demo/img/video_wetland.png");
  EXPECT_EQ(video("paused"), "true") << "nothing plays before the tap";
  const std::string box = webView->stringByEvaluatingJavaScriptFromString(
      "(function(){var r=document.querySelector('video').getBoundingClientRect();"
      "return r.left+' '+r.top+' '+r.width+' '+r.height;})()");
  ArticleEngineRect rect;
  std::istringstream(box) >> rect.x >> rect.y >> rect.width >> rect.height;
  // Within the text's margins, at the clip's proportions, wholly in view.
  EXPECT_NEAR(rect.x, 16, 1) << box;
  EXPECT_NEAR(rect.width, webView->bounds().size.width - 32, 1) << box;
  EXPECT_NEAR(rect.height, rect.width * 9 / 16, 1) << box;
  ASSERT_LT(rect.y + rect.height, webView->bounds().size.height) << box;

  ASSERT_TRUE(driver.tapWebPage(webView, CGPoint{rect.x + rect.width / 2, rect.y + rect.height / 2}));
  // The clip comes over http and plays on (a busy machine may take a while to start it).
  EXPECT_TRUE(waitFor([&] { return std::atof(video("currentTime").c_str()) > 1.0; }))
      << "at " << video("currentTime") << ", error " << video("error && document.querySelector('video').error.code")
      << ", network state " << video("networkState") << ", ready state " << video("readyState");
  EXPECT_EQ(video("error"), "null");
  EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("location.pathname"), "/wap/showplay.php")
      << "the tap opens nothing else";
  EXPECT_EQ(page->presentedViewController(), nullptr) << "nor the photo browser";
}

// The screen, drawn as the program writes it, shows the article's text in
// the web view's area.
TEST_F(ArticlePageEngineTest, TheArticleScreensPictureShowsTheTextOfThePage) {
  auto page = openArticle("12");
  auto webView = page->webView();
  ASSERT_TRUE(waitForDrawnPage(webView));
  ViewRenderer::Options options;
  options.scale = 2.0;
  auto picture = ViewRenderer::renderScreen(driver.visibleWindows(), UIScreen::mainScreen()->bounds(), options);
  ASSERT_TRUE(picture);
  // Dark text pixels between the navigation bar and the page's first picture.
  const CGRect area = webView->convertRect_toView(webView->bounds(), nullptr);
  const ArticleEngineRect firstPicture = pictureRect(webView, 0);
  long dark = 0;
  const int top = static_cast<int>(area.origin.y * 2), bottom = static_cast<int>((area.origin.y + firstPicture.y) * 2);
  for (int y = top; y < bottom && y < picture->pixelHeight(); ++y) {
    for (int x = 0; x < picture->pixelWidth(); ++x) {
      const std::uint32_t p = picture->pixels()[static_cast<std::size_t>(y * picture->pixelWidth() + x)];
      const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      if (r + g + b < 200) ++dark;
    }
  }
  EXPECT_GT(dark, 2000) << "the headline and the first paragraph";
  EXPECT_TRUE(ViewRenderer::writeScreenPNG(driver.visibleWindows(), UIScreen::mainScreen()->bounds(),
                                           sandboxRoot + "/article.png", options));
}

// A title the page sets by script shows on the program's screen.
TEST_F(ArticlePageEngineTest, APageTitleSetByScriptReachesTheScreen) {
  TestPortal portal;
  portal.replyJSON("/titled.html",
                   "<html><head><title>原标题</title></head><body>"
                   "<script>setTimeout(function(){document.title='论坛首页';},50);</script></body></html>",
                   kArticleEngineHTML);
  auto screen = std::make_shared<LiveWebViewPlayerViewController>();
  screen->setURL(NSURL::URLWithString(portal.url("/titled.html")));
  navigation()->pushViewController_animated(screen, false);
  driver.runUntilIdle();
  std::istringstream in;
  std::ostringstream out;
  TerminalConsole console(in, out);
  ASSERT_TRUE(waitFor([&] { return screen->webView()->pageTitle() == "论坛首页"; }))
      << screen->webView()->pageTitle() << " " << console.screenText();
  EXPECT_NE(console.screenText().find("web page: " + portal.url("/titled.html") + " \"论坛首页\""), std::string::npos)
      << console.screenText();
}

}  // namespace

namespace {

// The demo portal's vote page takes a finger's taps: its button answers the
// choice; its forum page lists threads that a tap on their link opens.
TEST_F(ArticlePageEngineTest, TheDemoVoteAndForumPagesTakeTaps) {
  auto screen = std::make_shared<LiveWebViewPlayerViewController>();
  screen->setURL(NSURL::URLWithString(demo.serverRoot() + "wap/showplayatc.php?id=3001"));
  navigation()->pushViewController_animated(screen, false);
  driver.runUntilIdle();
  auto webView = screen->webView();
  ASSERT_TRUE(waitForDrawnPage(webView));
  EXPECT_EQ(webView->pageTitle(), "我心中的兰维十大美景");
  // A tap in the middle of the element the selector names (a later tap, not a double tap).
  auto tapOn = [&](const std::string& selector) {
    const std::string text = webView->stringByEvaluatingJavaScriptFromString(
        "(function(){var r=document.querySelector(\"" + selector +
        "\").getBoundingClientRect();return (r.left+r.width/2)+' '+(r.top+r.height/2);})()");
    CGPoint at{-1, -1};
    std::istringstream(text) >> at.x >> at.y;
    driver.advance(1);
    EXPECT_TRUE(driver.tapWebPage(webView, at)) << selector << " at " << text;
  };
  // A tap is taken some time after it is given: what it did is waited for.
  auto waitForAnswer = [&](const std::string& script, const std::string& expected) {
    EXPECT_TRUE(waitFor([&] { return webView->stringByEvaluatingJavaScriptFromString(script) == expected; },
                        kWatchdogSeconds))
        << script << ": " << webView->stringByEvaluatingJavaScriptFromString(script);
  };
  const std::string result = "document.getElementById('result').textContent";
  tapOn("#vote");
  waitForAnswer(result, "请先选择一项");
  tapOn("label.option:nth-of-type(3)");
  waitForAnswer("String((document.querySelector('input:checked')||{}).value)", "2");
  tapOn("#vote");
  waitForAnswer(result, "感谢参与投票");

  webView->loadRequest(
      NSURLRequest::requestWithURL(NSURL::URLWithString(demo.serverRoot() + "bbs/discuz_login_api.php")));
  ASSERT_TRUE(waitFor([&] { return webView->pageTitle() == "兰维论坛" && webView->showsFinishedPage(); }));
  const std::string thread = webView->stringByEvaluatingJavaScriptFromString("document.links[1].textContent");
  ASSERT_FALSE(thread.empty());
  tapOn("li:nth-child(2) a");
  EXPECT_TRUE(waitFor([&] { return webView->pageTitle() == thread && webView->showsFinishedPage(); }));
  EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString("location.pathname"), "/bbs/thread.php");
  EXPECT_EQ(webView->request()->URL()->absoluteString(), demo.serverRoot() + "bbs/thread.php?tid=2");
}

// The article page's text size on a page without the element it names
// ("contentShow", the forum's list): nothing changes and nothing is logged.
TEST_F(ArticlePageEngineTest, TheTextSizeLeavesAPageWithoutItsElementAsItIs) {
  auto record = std::make_shared<RUVKModel>();
  record->mid = "1";
  auto page = std::make_shared<GWebViewController>();
  page->setDataObj(record);
  page->setURL(NSURL::URLWithString(demo.serverRoot() + "bbs/discuz_login_api.php"));
  Log::beginCapture();
  navigation()->pushViewController_animated(page, false);
  driver.runUntilIdle();
  auto webView = page->webView();
  ASSERT_TRUE(waitForDrawnPage(webView));
  const std::string fontSize = "getComputedStyle(document.querySelector('ul.list a')).fontSize";
  EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(fontSize), "16px");
  page->slider()->userSlideToValue(1.5);
  driver.runUntilIdle();
  EXPECT_EQ(webView->stringByEvaluatingJavaScriptFromString(fontSize), "16px");
  const auto lines = Log::endCapture();
  for (const auto& line : lines) EXPECT_EQ(line.find("web page"), std::string::npos) << line;
}

}  // namespace
