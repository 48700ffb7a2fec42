/*
 * Tests the shared ShareService and its share sheet. It covers configuration and the call journal,
 * which platforms a sheet shows when an application is missing, the links and content a sheet
 * keeps, completing and refusing shares, open-URL answers, and how the sheet is drawn, touched and
 * closed on a real window. ShareService::shared() is one object for all tests, so SetUp and
 * TearDown reset it. present opens a sheet on a screen; completeShare or a touch on the sheet ends
 * it. The delegate hears of a share only later, on the main loop, never inline.
 */
#include "kits/ShareService.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "graphics/UIImage.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

// The default platform list. kFive adds "sms", which is never named in a hide list, so it stays
// visible whatever is installed.
const std::vector<std::string> kFour = {"wxsession", "wxtimeline", "qq", "qzone"};
const std::vector<std::string> kFive = {"wxsession", "wxtimeline", "qq", "qzone", "sms"};

// Keeps every response delivered, in order, so tests can count them once the loop has run.
class RecordingDelegate : public ShareSheetDelegate {
 public:
  void didFinishShareWithResponse(const std::shared_ptr<ShareResponse>& response) override {
    responses.push_back(response);
  }
  std::vector<std::shared_ptr<ShareResponse>> responses;
};

class ShareServiceTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    service->resetForTesting();
  }
  void TearDown() override {
    service->resetForTesting();
    OrbentaTest::TearDown();
  }

  // Sets every key and a hide list that names all four platform identifiers, so the installed
  // flags alone then decide which of them show.
  void configure() {
    service->setAppKey("0123456789abcdef01234567");
    service->setWXAppId_appSecret_url("wx0123456789abcdef", "0123456789abcdef0123456789abcdef",
                                      "http://127.0.0.1:8080");
    service->setQQWithAppId_appKey_url("1104123456", "AbCdEf0123456789", "http://127.0.0.1:8080");
    service->hideNotInstallPlatforms({"qq", "qzone", "wxsession", "wxtimeline"});
  }

  // Opens a sheet on the given presenter with fixed text and image. Returns null when the service
  // refuses, as it does while another sheet is open.
  std::shared_ptr<ShareSheet> present(const std::shared_ptr<UIViewController>& presenter,
                                      const std::shared_ptr<RecordingDelegate>& delegate,
                                      std::vector<std::string> platforms = kFour) {
    return service->presentSnsIconSheetView(presenter, service->appKey(), "向你推荐一款非常棒的软件.",
                                            UIImage::imageNamed("icon.png"), std::move(platforms), delegate);
  }

  std::shared_ptr<ShareService> service = ShareService::shared();
  // Some tests replace or reset screen. The sheet holds its presenter weakly and closes when the
  // presenter goes.
  std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ShareServiceTest, KeepsTheSettingsInOrderWithoutWritingKeysAnywhere) {
  configure();
  EXPECT_EQ(service->appKey(), "0123456789abcdef01234567");
  EXPECT_EQ(service->wechatAppId(), "wx0123456789abcdef");
  EXPECT_EQ(service->wechatAppSecret(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(service->wechatURL(), "http://127.0.0.1:8080");
  EXPECT_EQ(service->qqAppId(), "1104123456");
  EXPECT_EQ(service->qqAppKey(), "AbCdEf0123456789");
  EXPECT_EQ(service->qqURL(), "http://127.0.0.1:8080");
  EXPECT_EQ(service->hiddenWhenNotInstalled(), (std::vector<std::string>{"qq", "qzone", "wxsession", "wxtimeline"}));
  // The journal keeps method names, and the platforms of the hide list, but none of the key
  // arguments.
  EXPECT_EQ(service->calls(),
            (std::vector<std::string>{"setAppKey", "setWXAppId:appSecret:url:", "setQQWithAppId:appKey:url:",
                                      "hideNotInstallPlatforms:qq,qzone,wxsession,wxtimeline"}));

  const auto sheet = present(screen, delegate);
  ASSERT_NE(sheet, nullptr);
  // Both descriptions and the journal are joined so that one search per key proves none of them is
  // written out.
  std::string everything = service->description() + sheet->description();
  for (const auto& call : service->calls()) everything += call;
  for (const char* secret : {"0123456789abcdef01234567", "0123456789abcdef0123456789abcdef", "AbCdEf0123456789"}) {
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  }
}

TEST_F(ShareServiceTest, CallObserverSeesEachCallAsItHappens) {
  std::vector<std::string> journal;
  // The observer is called as each call is made, so all four of configure's calls are in the
  // journal when it returns.
  service->setCallObserver([&](const std::string& call) { journal.push_back("share " + call); });
  configure();
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal.front(), "share setAppKey");
  EXPECT_EQ(journal.back(), "share hideNotInstallPlatforms:qq,qzone,wxsession,wxtimeline");
}

TEST_F(ShareServiceTest, SheetHidesPlatformsWhoseApplicationIsMissing) {
  configure();
  // Each row gives the installed flags, the platforms asked for and those left visible. The sheet
  // keeps the asked list as given and filters only visiblePlatforms.
  struct Case {
    const char* name;
    bool wechat, qq;
    std::vector<std::string> asked, visible;
  } cases[] = {
      {"both installed", true, true, kFive, kFive},
      {"no WeChat", false, true, kFive, {"qq", "qzone", "sms"}},
      {"no QQ", true, false, kFour, {"wxsession", "wxtimeline"}},
      {"neither", false, false, kFive, {"sms"}},
      {"neither, without sms", false, false, kFour, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->setWechatInstalled(c.wechat);
    service->setQQInstalled(c.qq);
    const auto sheet = present(screen, delegate, c.asked);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->platforms, c.asked);
    EXPECT_EQ(sheet->visiblePlatforms, c.visible);
    // Closing each sheet lets the next case open one, because a second sheet is refused while one
    // is open.
    EXPECT_TRUE(service->dismissSheet());
  }
}

TEST_F(ShareServiceTest, PlatformsNotListedAsHiddenStayWithoutTheirApplication) {
  service->hideNotInstallPlatforms({"qq"});
  service->setQQInstalled(false);
  const auto sheet = present(screen, delegate);
  // Only platforms named in the hide list can be hidden: "qq" goes, while "qzone", not named,
  // stays although QQ is marked as not installed.
  EXPECT_EQ(sheet->visiblePlatforms, (std::vector<std::string>{"wxsession", "wxtimeline", "qzone"}));
}

TEST_F(ShareServiceTest, SheetKeepsTheLinksSetWhenItOpened) {
  const std::string link = "http://127.0.0.1:8080/apk_url.htm";
  for (const char* platform : {"wxsession", "wxtimeline", "qq", "qzone"}) service->setURL_forPlatform(link, platform);
  const auto sheet = present(screen, delegate, kFive);
  // Set after the sheet opened, so the sheet must keep its own copy of the links while the service
  // reports the new one.
  service->setURL_forPlatform("http://later/", "qq");

  for (const char* platform : {"wxsession", "wxtimeline", "qq", "qzone"}) {
    EXPECT_EQ(sheet->linkForPlatform(platform), link) << platform;
  }
  // A platform with no link set gives nullopt.
  EXPECT_EQ(sheet->linkForPlatform("sms"), std::nullopt);
  EXPECT_EQ(service->urlForPlatform("qq"), "http://later/");
  EXPECT_EQ(sheet->text, "向你推荐一款非常棒的软件.");
  ASSERT_NE(sheet->image, nullptr);
  EXPECT_EQ(sheet->image->name(), "icon.png");
  // The presenter is held weakly; lock() returns it while the screen lives.
  EXPECT_EQ(sheet->presenter.lock(), screen);
}

TEST_F(ShareServiceTest, CompletingAShareAnswersTheDelegateOnTheMainQueue) {
  struct Case {
    const char* name;
    std::string platform;
    int code;
  } cases[] = {
      {"success on WeChat", "wxsession", ShareResponseCodeSuccess},
      {"cancelled on Qzone", "qzone", ShareResponseCodeCancel},
      {"failed on QQ", "qq", 510},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delegate->responses.clear();
    const auto sheet = present(screen, delegate);
    // completeShare closes the sheet at once but queues the delegate call for the main loop.
    ASSERT_TRUE(service->completeShare(c.platform, c.code));
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_EQ(service->visibleSheet(), nullptr);
    EXPECT_TRUE(delegate->responses.empty()) << "the answer must not arrive inline";
    loop().runUntilIdle();
    ASSERT_EQ(delegate->responses.size(), 1u);
    // The response carries the code as given, including 510, which is neither success nor cancel,
    // and names the chosen platform first.
    EXPECT_EQ(delegate->responses[0]->responseCode, c.code);
    EXPECT_EQ(delegate->responses[0]->firstPlatformName(), c.platform);
  }
}

TEST_F(ShareServiceTest, RefusedAnswersChangeNothing) {
  EXPECT_FALSE(service->completeShare("wxsession")) << "no sheet open";
  EXPECT_FALSE(service->dismissSheet());

  service->hideNotInstallPlatforms({"qq"});
  service->setQQInstalled(false);
  const auto sheet = present(screen, delegate);
  // Refused completions leave the sheet open and queue nothing, as the empty responses after the
  // loop show.
  EXPECT_FALSE(service->completeShare("qq")) << "hidden platform";
  EXPECT_FALSE(service->completeShare("sms")) << "platform not on the sheet";
  EXPECT_TRUE(sheet->isOpen());

  // A second present while a sheet is open returns null and adds nothing to presentedSheets.
  EXPECT_EQ(present(screen, delegate), nullptr) << "a second sheet while one is open";
  EXPECT_EQ(service->presentedSheets().size(), 1u);

  EXPECT_TRUE(service->dismissSheet());
  // After dismissSheet there is nothing left to complete, and dismissal itself sends no response.
  EXPECT_FALSE(service->completeShare("wxsession")) << "dismissed";
  loop().runUntilIdle();
  EXPECT_TRUE(delegate->responses.empty());
}

TEST_F(ShareServiceTest, GoneDelegateOrPresenterIsNoCrash) {
  present(screen, delegate);
  ASSERT_TRUE(service->completeShare("wxtimeline"));
  // The delegate is dropped before the loop runs the queued answer, so delivery has to cope with a
  // delegate that is gone.
  delegate.reset();
  loop().runUntilIdle();

  auto other = std::make_shared<RecordingDelegate>();
  const auto sheet = present(screen, other);
  ASSERT_TRUE(sheet->isOpen());
  // Dropping the last reference to the presenter closes the sheet at once, without running the
  // loop.
  screen.reset();
  EXPECT_FALSE(sheet->isOpen()) << "the sheet goes with the screen that showed it";
  EXPECT_EQ(service->visibleSheet(), nullptr);
  EXPECT_FALSE(service->completeShare("wxtimeline"));
  loop().runUntilIdle();
  EXPECT_TRUE(other->responses.empty());
}

TEST_F(ShareServiceTest, OpenURLAnswer) {
  configure();
  struct Case {
    const char* name;
    const char* url;
    bool answer;
  } cases[] = {
      {"WeChat return", "wx0123456789abcdef://platformId=wechat", true},
      {"WeChat return, other case", "WX0123456789ABCDEF://oauth?code=1", true},
      {"QQ return", "tencent1104123456://qzapp/mqzone/0", true},
      {"other application", "orbenta://home", false},
      {"web page", "http://www.lanvey.cn/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto url = NSURL::URLWithString(c.url);
    ASSERT_NE(url, nullptr);
    // URLs built on the configured wx app id, in either letter case, or on "tencent" followed by
    // the qq app id are answered true; other schemes are answered false.
    EXPECT_EQ(service->handleOpenURL(url), c.answer);
  }
  // handledURLs records every URL passed in, whether it was answered true or false.
  EXPECT_EQ(service->handledURLs().size(), std::size(cases));
  EXPECT_FALSE(service->handleOpenURL(nullptr));

  // The testing override forces the answer either way, regardless of the URL, until it is set
  // again.
  service->setOpenURLAnswerForTesting(true);
  EXPECT_TRUE(service->handleOpenURL(NSURL::URLWithString("orbenta://home")));
  service->setOpenURLAnswerForTesting(false);
  EXPECT_FALSE(service->handleOpenURL(NSURL::URLWithString("wx0123456789abcdef://x")));
}

TEST_F(ShareServiceTest, WithoutKeysNoURLBelongsToAPlatform) {
  // Without configure no ids are set, so plain "tencent" and "wx" schemes match no platform.
  EXPECT_FALSE(service->handleOpenURL(NSURL::URLWithString("tencent://x")));
  EXPECT_FALSE(service->handleOpenURL(NSURL::URLWithString("wx://x")));
}

// The open sheet shows over its screen's window: a panel with a button per
// platform and "取消" over a shade. A platform's button shares there; "取消"
// and the shade close it without sharing; either way the sheet leaves the
// screen.
TEST_F(ShareServiceTest, TheOpenSheetShowsOverTheWindowAndAnswersTouches) {
  // A full 320×568 window with screen as its root, so the sheet is drawn over a real view tree and
  // touches go through hit testing.
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  loop().runUntilIdle();
  UITestDriver driver;
  struct Case {
    const char* name;
    std::function<UITouchResult()> touch;
    std::optional<std::string> sharedOn;
  };
  // Three ways out: a platform button shares on that platform. "取消" and a tap on the shade at
  // (160, 40), above the panel, both close the sheet with no response.
  const Case cases[] = {
      {"a platform", [&] { return driver.tapText("微信朋友圈"); }, "wxtimeline"},
      {"cancel", [&] { return driver.tapText("取消"); }, std::nullopt},
      {"the shade",
       [&] {
         return driver.tapAtPoint({160, 40});
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delegate->responses.clear();
    auto sheet = present(screen, delegate, kFive);
    ASSERT_TRUE(sheet);
    // The heading, every platform title and the cancel button must be found and showing before the
    // touch.
    for (const char* title : {"分享到", "微信好友", "微信朋友圈", "QQ", "QQ空间", "短信", "取消"}) {
      auto shown = driver.findViewWithText(title);
      ASSERT_TRUE(shown) << title;
      EXPECT_TRUE(driver.isShowing(shown)) << title;
    }
    // Drawn over the screen: the light panel at the bottom, the shade above.
    auto image = ViewRenderer::renderView(window);
    ASSERT_TRUE(image);
    // Taking pixels as 0xAARRGGBB, bits 16–23 are red. Above 200 near the bottom is the light
    // panel; below 200 near the top shows the shade darkening the white screen.
    EXPECT_GT((image->pixelAt(5, 560) >> 16) & 0xFF, 200u) << "the panel";
    EXPECT_LT((image->pixelAt(5, 40) >> 16) & 0xFF, 200u) << "the shade over the white screen";

    auto touched = c.touch();
    // UITouchResult converts to bool and carries a reason when the touch found nothing to hit.
    ASSERT_TRUE(touched) << touched.reason;
    loop().runUntilIdle();
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_FALSE(service->visibleSheet());
    // The heading view is gone from the view tree, not merely hidden.
    EXPECT_FALSE(driver.findViewWithText("分享到")) << "the sheet left the screen";
    if (c.sharedOn) {
      ASSERT_EQ(delegate->responses.size(), 1u);
      EXPECT_EQ(delegate->responses[0]->responseCode, ShareResponseCodeSuccess);
      EXPECT_EQ(delegate->responses[0]->firstPlatformName(), c.sharedOn);
    } else {
      EXPECT_TRUE(delegate->responses.empty());
    }
  }

  // Answered from outside, the sheet leaves the screen too.
  present(screen, delegate, kFive);
  ASSERT_TRUE(driver.findViewWithText("分享到"));
  // completeShare takes the sheet off the window at once, without running the loop.
  EXPECT_TRUE(service->completeShare("qq"));
  EXPECT_FALSE(driver.findViewWithText("分享到"));
}

// A sheet goes with the screen that opened it: popped, or its view taken off
// the window, the sheet leaves the window and takes no share; a screen that
// only moves within the window keeps its sheet.
TEST_F(ShareServiceTest, TheSheetGoesWithTheScreenThatOpenedIt) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
  // The screen is pushed onto a navigation controller in each case, so it can be popped or have
  // its view removed.
  auto nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  loop().runUntilIdle();
  UITestDriver driver;
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"popped", [&] { nav->popViewControllerAnimated(false); }},
      {"its view off the window", [&] { screen->view()->removeFromSuperview(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh screen for each case, because the previous one was popped or detached.
    screen = std::make_shared<UIViewController>();
    nav->pushViewController_animated(screen, false);
    loop().runUntilIdle();
    auto sheet = present(screen, delegate);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(driver.findViewWithText("分享到"));
    // Moved within the window, the screen keeps its sheet.
    screen->view()->superview()->bringSubviewToFront(screen->view());
    loop().runUntilIdle();
    EXPECT_TRUE(sheet->isOpen());
    c.leave();
    loop().runUntilIdle();
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_EQ(service->visibleSheet(), nullptr);
    EXPECT_FALSE(driver.findViewWithText("分享到")) << "the sheet left the window";
    // A closed sheet refuses any share.
    EXPECT_FALSE(service->completeShare("qq"));
    // Pops back to the root controller so the next case starts from the same stack.
    nav->setViewControllers({nav->viewControllers().front()});
    loop().runUntilIdle();
  }
  // No case ever shares, so the delegate hears nothing.
  EXPECT_TRUE(delegate->responses.empty());
}

}  // namespace
