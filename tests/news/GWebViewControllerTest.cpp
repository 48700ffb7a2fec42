/*
 * Drives the article page controller through the shell's UI driver and checks what the page leaves
 * behind in each of its collaborators. Each test pushes a page onto the root navigation controller
 * with a record, a URL and a collection type, turns the run loop, then works the web view, the
 * four bar buttons, the font slider, the favourites tables, the share sheet or a picture tap. The
 * fixture stops web views from finishing pages on their own, so each test decides with finishLoad
 * or failLoad when the after-load scripts run. Shared state such as the stored font scale, the
 * share sheet and the clock is set inside the tests that depend on it.
 */
#include "news/GWebViewController.h"
#include "news/VQCommentListViewController.h"

#include <ctime>

#include <gtest/gtest.h>

#include "uikit/UIScreen.h"

#include "foundation/NSLog.h"

#include "foundation/NSDate.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/NSUserDefaults.h"
#include "framework/CustomBarItem.h"
#include "framework/UIViewController+PhotoBrowser.h"
#include "graphics/UIFont.h"
#include "kits/BrowserPhoto.h"
#include "kits/DatabaseQueue.h"
#include "kits/PhotoBrowser.h"
#include "kits/ProgressHUD.h"
#include "kits/ShareService.h"
#include "kits/ValuePopupSlider.h"
#include "portal/DRQDatabase.h"
#include "portal/RUVKModel.h"
#include "portal/Settings.h"
#include "portal/VQActiveVoeteObj.h"
#include "portal/VQActiveVoteImgObj.h"
#include "shell/ShellTest.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIWebView.h"

namespace {

// Seconds since 1970 of a local time of 1 March 2026.
double articleFixtureLocalTime(int hour) {
  // Value-initialized so every unset field is zero. tm_year counts from 1900, so 126 is 2026, and
  // tm_mon starts at 0, so 2 is March.
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 2;
  tm.tm_mday = 1;
  tm.tm_hour = hour;
  // A negative tm_isdst lets mktime decide daylight saving from the local zone. The hour passed in
  // therefore stays the wall-clock hour, as in "2026-03-01 09:00:00".
  tm.tm_isdst = -1;
  // mktime reads the fields as local time and returns seconds since 1970. NSDate::setNow takes
  // that value as a double.
  return static_cast<double>(std::mktime(&tm));
}

// The id is optional so a test can build an item with no id (std::nullopt) and check that nothing
// is stored for it.
std::shared_ptr<RUVKModel> articleFixtureRecord(std::optional<std::string> mid, std::string name = "台风预警") {
  auto record = std::make_shared<RUVKModel>();
  record->mid = std::move(mid);
  record->name = std::move(name);
  record->basepicurl = "http://127.0.0.1:1/pic/a.png";
  return record;
}

// SetUp and TearDown are needed as a pair because the setting changed in SetUp is a static on
// UIWebView and would otherwise carry into later tests.
class GWebViewControllerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The share key is set before launch(). The share test later finds the same key on the sheet.
    Settings::setValue(Settings::kShareAppKey, "0123456789abcdef01234567");
    launch();
    // Set after launch(), so that from here on a page stays loading until the test calls
    // finishLoad or failLoad.
    UIWebView::setPagesFinishByThemselves(false);
  }
  void TearDown() override {
    UIWebView::setPagesFinishByThemselves(true);
    ShellTest::TearDown();
  }

  // The record, type and URL are set before the push, so the page already has them when it loads
  // on appearing. runUntilIdle lets the push finish and the load start. The type defaults to 0;
  // the favourite tests pass 4, and that value comes back as the row's itemtype.
  std::shared_ptr<GWebViewController> openArticle(std::shared_ptr<RUVKModel> record, const std::string& url,
                                                  long type = 0) {
    auto page = std::make_shared<GWebViewController>();
    page->setDataObj(std::move(record));
    page->setCollectionType(type);
    page->setURL(NSURL::URLWithString(url));
    navigation()->pushViewController_animated(page, false);
    driver.runUntilIdle();
    return page;
  }

  // Scans the collection rows of types 0, 1 and 4 and returns the last row whose itemid matches.
  // If no row matches it returns nullopt. A type whose query yields no rows, for example after the
  // table is dropped, is skipped.
  std::optional<DRQDatabase::CollectionRow> storedFavourite(const std::string& id) {
    std::optional<DRQDatabase::CollectionRow> found;
    for (long long type : {0LL, 1LL, 4LL}) {
      app->dbqueue()->inDatabase([&](Database& db) {
        const auto rows = DRQDatabase::collectionsOfType(db, type);
        if (!rows) return;
        for (const auto& row : *rows) {
          if (row.itemid == id) found = row;
        }
      });
    }
    return found;
  }

  // Tests search this text for a message substring rather than comparing it whole.
  std::string toasts() { return ProgressHUD::describeVisibleHUDs(); }
};

// ---------------------------------------------------------------- loading

TEST_F(GWebViewControllerTest, LoadsOnlyWebAddressesOrItsHTMLAndRunsTheScriptsAfterEveryFinish) {
  // The only URL loaded is the one set on the page. While it loads, the network activity indicator
  // is on.
  auto page = openArticle(articleFixtureRecord("7"), "http://portal.test/wap/showplay.php?aid=7");
  auto web = page->webView();
  EXPECT_EQ(web->loadedURLs(), std::vector<std::string>{"http://portal.test/wap/showplay.php?aid=7"});
  EXPECT_FALSE(page->title());  // the page sets no title
  EXPECT_TRUE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
  EXPECT_TRUE(web->allowsInlineMediaPlayback());
  // Finishing the load turns the indicator off and runs three scripts in order: the text size at
  // the slider's 100%, the picture-preview script, then the call that wires up picture clicks.
  web->finishLoad();
  EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
  ASSERT_EQ(web->evaluatedScripts().size(), 3u);
  EXPECT_EQ(web->evaluatedScripts()[0],
            "document.getElementById('contentShow').style.webkitTextSizeAdjust= '100.000000%'");
  EXPECT_EQ(web->evaluatedScripts()[1], GWebViewController::imagePreviewScript());
  // The preview script holds the separator "@;@@" and the "image-preview:" scheme. These are the
  // same pieces the picture-tap test builds its addresses from.
  EXPECT_NE(web->evaluatedScripts()[1].find("@;@@"), std::string::npos);
  EXPECT_NE(web->evaluatedScripts()[1].find("image-preview:"), std::string::npos);
  EXPECT_EQ(web->evaluatedScripts()[2], "assignImageClickAction();");
  // A link followed: the scripts run again after that load too; a failure only clears the indicator.
  EXPECT_TRUE(web->clickLink(NSURL::URLWithString("https://portal.test/next.html")));
  driver.runUntilIdle();
  EXPECT_TRUE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
  // A failed load only clears the indicator. No scripts are added, so the count stays at 3.
  web->failLoad(nullptr);
  EXPECT_FALSE(UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
  EXPECT_EQ(web->evaluatedScripts().size(), 3u);

  // A file address is not loaded at all.
  auto file = openArticle(articleFixtureRecord("8"), "file:///etc/passwd");
  EXPECT_TRUE(file->webView()->loadedURLs().empty());

  // When HTML is set, it wins over the URL. The page loads about:blank with that HTML and never
  // loads the URL.
  auto html = std::make_shared<GWebViewController>();
  html->setDataObj(articleFixtureRecord("9"));
  html->setHtml(std::string("<div id=\"contentShow\">x</div>"));
  html->setURL(NSURL::URLWithString("http://portal.test/ignored"));
  navigation()->pushViewController_animated(html, false);
  driver.runUntilIdle();
  EXPECT_EQ(html->webView()->loadedURLs(), std::vector<std::string>{"about:blank"});
  EXPECT_EQ(html->webView()->loadedHTML().value_or(""), "<div id=\"contentShow\">x</div>");
}

TEST_F(GWebViewControllerTest, StartsTheSliderFromTheStoredScale) {
  struct Case {
    std::optional<float> stored;
    double slider;
    std::string script;
  } cases[] = {
      {std::nullopt, 1.0, "100.000000%"}, {0.5f, 1.0, "100.000000%"},  {0.75f, 0.75, "75.000000%"},
      {1.9f, 1.75, "175.000000%"},        {2.0f, 1.75, "175.000000%"}, {2.1f, 1.0, "100.000000%"},
  };
  // The counter gives each page its own item id (100, 101, …).
  int n = 0;
  for (const auto& c : cases) {
    if (c.stored)
      NSUserDefaults::standardUserDefaults().setFloat_forKey(*c.stored, GWebViewController::kShowFontSizeKey);
    else
      NSUserDefaults::standardUserDefaults().removeObjectForKey(GWebViewController::kShowFontSizeKey);
    auto page = openArticle(articleFixtureRecord(std::to_string(100 + n++)), "http://portal.test/a");
    // On failure the message shows the stored value, or -1 for the case with nothing stored.
    EXPECT_NEAR(page->slider()->value(), c.slider, 1e-6) << c.stored.value_or(-1);
    page->webView()->finishLoad();
    EXPECT_EQ(page->webView()->evaluatedScripts().front(),
              "document.getElementById('contentShow').style.webkitTextSizeAdjust= '" + c.script + "'");
  }
}

// ---------------------------------------------------------------- font panel

TEST_F(GWebViewControllerTest, FontPanelMovesAndStoresOnlyWhenClosedByAnotherTouch) {
  // The key is cleared first, so the later floatForKey result of 0 shows that nothing was stored.
  NSUserDefaults::standardUserDefaults().removeObjectForKey(GWebViewController::kShowFontSizeKey);
  auto page = openArticle(articleFixtureRecord("5"), "http://portal.test/a");
  const double H = page->view()->bounds().size.height;
  auto panel = page->fontSetting();
  EXPECT_EQ(page->slider()->popUpViewAnimatedColors().size(), 3u);
  EXPECT_EQ(page->slider()->font()->fontName(), "Futura-CondensedExtraBold");
  EXPECT_EQ(page->slider()->font()->pointSize(), 26);

  // The font button: shown above the line after 0.3 s, then hidden without storing.
  page->itemAction(page->fontBtn());
  driver.advance(0.31);
  EXPECT_EQ(page->clickTimes(), 1);
  EXPECT_DOUBLE_EQ(panel->frame().origin.y, H - 100);
  // Sliding changes the page at once. The value 1.5 shows as "150%" in the pop-up and is written
  // into the text-size script, without waiting for the panel to close.
  page->slider()->userSlideToValue(1.5);
  EXPECT_EQ(page->slider()->formattedValue(), "150%");
  EXPECT_TRUE(page->slider()->isPopUpShowing());
  EXPECT_EQ(page->webView()->evaluatedScripts().back(),
            "document.getElementById('contentShow').style.webkitTextSizeAdjust= '150.000000%'");
  // A second press on the font button closes the panel. It moves to H + 14, just below the view,
  // and clickTimes goes back to 0.
  page->itemAction(page->fontBtn());
  driver.advance(0.31);
  EXPECT_EQ(page->clickTimes(), 0);
  EXPECT_DOUBLE_EQ(panel->frame().origin.y, H + 14);
  driver.advance(ValuePopupHideDelay);
  EXPECT_FALSE(page->slider()->isPopUpShowing());
  // floatForKey returns 0 for a missing key, so this shows that closing with the font button
  // stored nothing.
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().floatForKey(GWebViewController::kShowFontSizeKey), 0.0f);

  // Each other bar button and a touch on the page close it and store the value.
  for (auto& closer : std::vector<std::function<void()>>{
           [&] { page->itemAction(page->shareBtn()); },
           [&] {
             page->itemAction(page->commentBtn());
             navigation()->popViewControllerAnimated(false);  // back from the comment list
           },
           [&] { page->itemAction(page->favorBtn()); }, [&] { ASSERT_TRUE(driver.tap(page->webView())); }}) {
    // Both the key and any open share sheet are reset each round, so a store or sheet left by an
    // earlier closer cannot satisfy this round's checks.
    NSUserDefaults::standardUserDefaults().removeObjectForKey(GWebViewController::kShowFontSizeKey);
    ShareService::shared()->dismissSheet();
    page->itemAction(page->fontBtn());
    driver.advance(0.31);
    page->slider()->userSlideToValue(1.25);
    closer();
    driver.advance(0.31);
    EXPECT_EQ(page->clickTimes(), 0);
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, H + 14);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().floatForKey(GWebViewController::kShowFontSizeKey), 1.25f);
  }
}

// The comments button opens the comment list of the page's own item.
// A finger on the bar at the bottom edge: each quarter is its button; a
// finger just above the bar touches the page.
TEST_F(GWebViewControllerTest, TapsOnTheBarReachItsFourButtons) {
  auto record = articleFixtureRecord("42", "暴雨预警");
  auto page = openArticle(record, "http://portal.test/wap/showplay.php?aid=42");
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const double W = screen.width, H = screen.height;
  auto tapQuarter = [&](int quarter) {
    // The point is the centre of a quarter, x = W × 0.25 × (quarter + 0.5), and sits 25 points
    // above the bottom edge, inside the bar. On a 320-wide screen, quarter 3 is x = 280 and
    // quarter 0 is x = 40.
    auto touched = driver.tapAtPoint(CGPointMake(W * 0.25 * (quarter + 0.5), H - 25));
    ASSERT_TRUE(touched) << touched.reason;
    driver.advance(0.5);
  };

  tapQuarter(3);
  EXPECT_EQ(page->clickTimes(), 1);
  // Quarter 3 is the font button. The panel, converted to window coordinates, is a full-width
  // strip 50 points high that starts at H - 100.
  EXPECT_EQ(page->fontSetting()->convertRect_toView(page->fontSetting()->bounds(), nullptr),
            CGRectMake(0, H - 100, W, 50));
  tapQuarter(3);
  EXPECT_EQ(page->clickTimes(), 0);

  // Quarter 2 is the favourite button. The item must both show as collected on the page and be
  // stored in the database.
  tapQuarter(2);
  EXPECT_TRUE(page->isCollected());
  EXPECT_TRUE(storedFavourite("42"));

  // Just above the bar's line: the page, not a button.
  ASSERT_TRUE(driver.tapAtPoint(CGPointMake(W * 0.625, H - 52)));
  EXPECT_TRUE(page->isCollected());

  tapQuarter(0);
  auto sheet = ShareService::shared()->visibleSheet();
  ASSERT_TRUE(sheet);
  // Quarter 0 opened the share sheet. It is dismissed here so the next tap reaches the bar instead
  // of the sheet.
  ASSERT_TRUE(ShareService::shared()->dismissSheet());
  driver.advance(0.5);

  tapQuarter(1);
  auto comments = std::dynamic_pointer_cast<VQCommentListViewController>(navigation()->topViewController());
  ASSERT_TRUE(comments);
  // Quarter 1 pushes the comment list. The list holds the very same record object as the page, not
  // a copy.
  EXPECT_EQ(comments->obj(), record);
}

TEST_F(GWebViewControllerTest, CommentButtonPushesTheCommentListOfTheItem) {
  auto record = articleFixtureRecord("41", "防汛通知");
  auto page = openArticle(record, "http://portal.test/a");
  page->itemAction(page->commentBtn());
  driver.advance(0.5);
  auto comments = std::dynamic_pointer_cast<VQCommentListViewController>(navigation()->topViewController());
  ASSERT_TRUE(comments);
  EXPECT_EQ(comments->obj(), record);
}

// ---------------------------------------------------------------- favourites

TEST_F(GWebViewControllerTest, FavouriteButtonStoresAndRemovesTheItem) {
  // A row for id 31 is stored with type 0 before the page opens. The page, opened with type 4,
  // still starts out as collected.
  app->dbqueue()->inDatabase([](Database& db) { DRQDatabase::insertCollection(db, "31", 0, "旧的", ""); });
  auto record = articleFixtureRecord("31");
  auto page = openArticle(record, "http://portal.test/a", 4);
  EXPECT_TRUE(page->isCollected());
  EXPECT_TRUE(page->favorBtn()->isSelected());

  // The observer counts posts of the disable notification and keeps the object of the last one.
  int posted = 0;
  std::shared_ptr<NSObject> postedObject;
  auto observer = NSNotificationCenter::defaultCenter().addObserverForName(
      GWebViewController::kDisableCollectionItemNotification, [&](const NSNotification& note) {
        ++posted;
        postedObject = note.object();
      });
  // Tapping the selected button removes the favourite. The button is deselected, the notification
  // is posted once with the page's record as its object, the "取消收藏" toast shows, and the row is
  // gone.
  ASSERT_TRUE(driver.tap(page->favorBtn()));
  EXPECT_FALSE(page->isCollected());
  EXPECT_FALSE(page->favorBtn()->isSelected());
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(postedObject, std::static_pointer_cast<NSObject>(record));
  EXPECT_NE(toasts().find("取消收藏"), std::string::npos) << toasts();
  EXPECT_FALSE(storedFavourite("31"));

  // Again at 09:00 and, for another item, at 13:00: the hours as written, the later first.
  NSDate::setNow(articleFixtureLocalTime(9));
  ASSERT_TRUE(driver.tap(page->favorBtn()));
  EXPECT_TRUE(page->isCollected());
  EXPECT_NE(toasts().find("收藏成功"), std::string::npos) << toasts();
  auto row = storedFavourite("31");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->collecttime, "2026-03-01 09:00:00");
  EXPECT_EQ(row->itemtype, 4);
  EXPECT_EQ(row->itemname, "台风预警");
  NSDate::setNow(articleFixtureLocalTime(13));
  // A second item is collected at 13:00 directly through CollectItem. Listing type 4 then returns
  // the 13:00 row before the 09:00 row, so the newest comes first.
  auto later = openArticle(articleFixtureRecord("32", "午间新闻"), "http://portal.test/b", 4);
  later->CollectItem(later);
  std::vector<std::string> order;
  app->dbqueue()->inDatabase([&](Database& db) {
    const auto rows = DRQDatabase::collectionsOfType(db, 4);
    if (rows) {
      for (const auto& r : *rows) order.push_back(r.collecttime);
    }
  });
  EXPECT_EQ(order, (std::vector<std::string>{"2026-03-01 13:00:00", "2026-03-01 09:00:00"}));
  // Passing nullptr removes the fixed time, so later tests see the normal clock.
  NSDate::setClock(nullptr);
}

TEST_F(GWebViewControllerTest, FailedFavouriteStatementsLeaveTheButtonAsItWas) {
  auto page = openArticle(articleFixtureRecord("41"), "http://portal.test/a");
  // A row added behind the page's back: the insert fails.
  app->dbqueue()->inDatabase([](Database& db) { DRQDatabase::insertCollection(db, "41", 0, "x", ""); });
  page->CollectItem(page);
  EXPECT_FALSE(page->isCollected());
  EXPECT_FALSE(page->favorBtn()->isSelected());
  EXPECT_NE(toasts().find("收藏失败"), std::string::npos) << toasts();

  // No id: nothing stored.
  auto anonymous = openArticle(articleFixtureRecord(std::nullopt), "http://portal.test/c");
  long before = 0, after = 0;
  // Reads count(*) from t_collection. If the query gives no row, n keeps its value of 0.
  auto count = [&](long& n) {
    app->dbqueue()->inDatabase([&](Database& db) {
      auto rows = db.executeQuery("SELECT count(*) AS count FROM t_collection");
      if (rows && rows->next()) n = rows->intForColumn("count");
    });
  };
  count(before);
  anonymous->CollectItem(anonymous);
  count(after);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(anonymous->isCollected());

  // A dropped table: the delete fails.
  page->itemCollected(page);
  ASSERT_TRUE(page->isCollected());
  app->dbqueue()->inDatabase([](Database& db) { db.executeUpdate("DROP TABLE t_collection"); });
  // With the table gone the delete fails. The page stays collected with the button selected, and
  // the "取消失败" toast shows.
  page->DisableCollectItem(page);
  EXPECT_TRUE(page->isCollected());
  EXPECT_TRUE(page->favorBtn()->isSelected());
  EXPECT_NE(toasts().find("取消失败"), std::string::npos) << toasts();
}

// ---------------------------------------------------------------- sharing

TEST_F(GWebViewControllerTest, ShareSheetCarriesTheLinkTextAndImageWithoutCredentials) {
  auto share = ShareService::shared();
  auto topic = std::make_shared<VQActiveVoeteObj>();
  topic->mid = "77";
  topic->name = "投票话题";
  auto banner = std::make_shared<VQActiveVoteImgObj>();
  banner->mid = "78";
  banner->name = "投票横幅";
  // The share URLs are built on the configured server root, so they have the same form as the
  // portal's own addresses.
  const std::string root = Settings::serverRoot();
  struct Case {
    std::shared_ptr<RUVKModel> record;
    std::string url;
    std::string link;
  } cases[] = {
      {articleFixtureRecord("5", "新闻五"), root + "wap/showplay.php?aid=5", root + "wap/showplay.php?aid=5&flag=1"},
      {topic, root + "wap/showplayatc.php?id=77&username=li&password=s3cret",
       root + "wap/showplayatc.php?id=77&flag=1"},
      {banner, root + "wap/showplayatc.php?id=78", root + "wap/showplayatc.php?id=78&flag=1"},
  };
  for (const auto& c : cases) {
    // The share service is reset for each case, so the sheet checked below belongs to this page.
    share->resetForTesting();
    auto page = openArticle(c.record, c.url);
    page->itemAction(page->shareBtn());
    auto sheet = share->visibleSheet();
    ASSERT_TRUE(sheet) << c.url;
    EXPECT_EQ(sheet->appKey, "0123456789abcdef01234567");
    EXPECT_EQ(sheet->text, *c.record->name);
    EXPECT_TRUE(sheet->image);
    // There are five platforms. The first four each carry the cleaned link, while sms carries no
    // link.
    EXPECT_EQ(sheet->platforms, (std::vector<std::string>{"wxsession", "wxtimeline", "qq", "qzone", "sms"}));
    for (const char* platform : {"wxsession", "wxtimeline", "qq", "qzone"}) {
      EXPECT_EQ(sheet->linkForPlatform(platform).value_or(""), c.link) << platform;
    }
    EXPECT_FALSE(sheet->linkForPlatform("sms"));
    // The password must not appear anywhere in the sheet's description.
    EXPECT_EQ(sheet->description().find("s3cret"), std::string::npos);
    share->dismissSheet();
  }
  // Removing parameters ignores case, so both password and UserName go while aid=3 stays.
  // "&flag=1" is appended after the fragment, which gives "…?aid=3#f&flag=1".
  EXPECT_EQ(GWebViewController::shareLinkForURL("http://h/p.php?password=x&aid=3&UserName=y#f"),
            "http://h/p.php?aid=3#f&flag=1");
}

TEST_F(GWebViewControllerTest, OnlyASuccessfulShareIsLogged) {
  // The log is captured across both shares, so the single line expected below shows that the
  // cancelled share wrote nothing.
  Log::beginCapture();
  auto page = openArticle(articleFixtureRecord("5"), "http://portal.test/a?aid=5");
  auto share = ShareService::shared();
  page->itemAction(page->shareBtn());
  ASSERT_TRUE(share->completeShare("qq", ShareResponseCodeCancel));
  // The run loop is turned after each completion, so any log line from the share callback is
  // written before capture ends.
  driver.runUntilIdle();
  page->itemAction(page->shareBtn());
  ASSERT_TRUE(share->completeShare("wxtimeline", ShareResponseCodeSuccess));
  driver.runUntilIdle();
  const auto lines = Log::endCapture();
  std::vector<std::string> shares;
  for (auto& line : lines) {
    if (line.find("share to sns") != std::string::npos) shares.push_back(line);
  }
  EXPECT_EQ(shares, std::vector<std::string>{"share to sns name is wxtimeline"});
}

// ---------------------------------------------------------------- image preview and links

TEST_F(GWebViewControllerTest, PictureTapsOpenTheBrowserAndOnlyWebLinksAreFollowed) {
  const std::string a = "http://p.test/a.png", b = "http://p.test/b.png", c = "https://p.test/c.png";
  // Builds the address a picture tap sends: the scheme, then each picture followed by "@;@@", then
  // the tapped picture. For example, list({a, b}, b) is "image-preview:" + a + "@;@@" + b + "@;@@"
  // + b.
  auto list = [](std::vector<std::string> pieces, const std::string& tapped) {
    std::string text = "image-preview:";
    for (auto& p : pieces) text += p + "@;@@";
    return text + tapped;
  };
  struct Case {
    std::string name;
    std::string link;
    bool answer;
    std::vector<std::string> photos;  // empty: no browser
    unsigned long index;
  } cases[] = {
      {"second of three", list({a, b, c}, b), false, {a, b, c}, 1},
      {"repeated picture", list({b, a, b}, b), false, {b, a, b}, 2},
      {"escapes kept", list({"http://p.test/%E5%9B%BE.png", a}, a), false, {"http://p.test/%E5%9B%BE.png", a}, 1},
      {"data skipped", list({"data:image/png;base64,AAAA", a}, a), false, {a}, 0},
      {"no web picture", list({"data:image/png;base64,AAAA"}, "data:image/png;base64,AAAA"), false, {}, 0},
      // One bad address among good ones costs only itself.
      {"a host that names no server", list({a, "http://[bad/x.png", "http://a b/y.png", b}, b), false, {a, b}, 1},
      {"a script among pictures", list({"javascript:alert(1)", a, c}, c), false, {a, c}, 1},
      {"names a URL cannot hold as they are",
       list({"http://p.test/100%.png", a, "http://p.test/a b.png#x", "http://p.test/c.png#y"}, a),
       false,
       {"http://p.test/100%25.png", a, "http://p.test/a%20b.png#x", "http://p.test/c.png%23y"},
       1},
      {"web link", "http://portal.test/other.html", true, {}, 0},
      {"telephone", "tel:10086", false, {}, 0},
      {"file", "file:///etc/hosts", false, {}, 0},
  };
  for (const auto& c : cases) {
    auto page = openArticle(articleFixtureRecord("5"), "http://portal.test/a");
    page->webView()->finishLoad();
    // As the page's engine hands it over.
    auto url = UIWebView::URLOfPageAddress(c.link);
    ASSERT_TRUE(url) << c.name;
    // Only http and https links answer true. Picture, telephone and file addresses answer false,
    // and only picture addresses present a browser.
    EXPECT_EQ(page->webView()->clickLink(url), c.answer) << c.name;
    driver.runUntilIdle();
    auto presented = page->presentedViewController();
    if (c.photos.empty()) {
      EXPECT_FALSE(presented) << c.name;
    } else {
      auto nav = std::dynamic_pointer_cast<UINavigationController>(presented);
      ASSERT_TRUE(nav) << c.name;
      auto browser = std::dynamic_pointer_cast<PhotoBrowser>(nav->topViewController());
      ASSERT_TRUE(browser) << c.name;
      EXPECT_EQ(browser->currentIndex(), c.index) << c.name;
      // The browser's photos are read back through the page, in their kept order. A photo with no
      // URL shows up as "".
      auto photos = UIViewController_PhotoBrowser::photosForBrowser(*page);
      ASSERT_TRUE(photos);
      std::vector<std::string> urls;
      for (auto& p : *photos) urls.push_back(p->photoURL() ? p->photoURL()->absoluteString() : "");
      EXPECT_EQ(urls, c.photos) << c.name;
      // The browser is dismissed and the page popped in every case, so the next case opens a fresh
      // page on a clean stack.
      page->dismissViewControllerAnimated_completion(false, {});
      driver.runUntilIdle();
    }
    navigation()->popViewControllerAnimated(false);
    driver.runUntilIdle();
  }
  // Non-ASCII text is percent-encoded as UTF-8 bytes and a space becomes %20. A valid escape such
  // as "%E5" is kept, while a "%" not followed by two hex digits becomes "%25".
  EXPECT_EQ(GWebViewController::escapeForURL("http://p/图 %E5%zz"), "http://p/%E5%9B%BE%20%E5%25zz");
}

}  // namespace
