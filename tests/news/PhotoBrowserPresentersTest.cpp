/*
 * Tests the helpers that store a photo list on a view controller and show a photo browser for it:
 * modally at an index, pushed onto the navigation stack, or as a single picture. Each test stores
 * the list with setPhotosForBrowser before presenting, because the browser reads it from the
 * screen. The tests then check the browser's options, paging, zoom, captions, neighbour loading,
 * where the picture sits, saving to the album and drag-to-dismiss. SetUp serves three 640 x 360
 * pictures from the test portal and puts `screen` at the root of a navigation controller in a key
 * window. Because a tap during the modal transition is dropped, tests let it finish before
 * tapping.
 */
#include "framework/UIViewController+PhotoBrowser.h"

#include <gtest/gtest.h>

#include "foundation/NSURL.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/BrowserPhoto.h"
#include "kits/ImageLoader.h"
#include "kits/PhotoBrowser.h"
#include "media/PhotoAlbum.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"
#include "driver/UITestDriver.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

using UIViewController_PhotoBrowser::PhotoList;

class PhotoBrowserPresentersTest : public OrbentaTest {
 protected:
  // The base setup runs first. The driver and image loader are then reset, so request counts and
  // cache checks start from nothing in every test.
  void SetUp() override {
    OrbentaTest::SetUp();
    UITestDriver::resetAll();
    ImageLoader::resetForTesting();
    // Three pictures of 640 x 360 (two the shape of the screen would fill it).
    for (const char* name : {"one", "two", "three"}) {
      // Every path serves the same solid red picture. The pages can only be told apart by their
      // URLs and captions.
      portal.replyBinary(std::string("/pic/") + name + ".png",
                         UIImagePNGRepresentation(UIImage::imageWithSolidColor(UIColor::redColor(), {640, 360})),
                         "image/png");
    }
    // `screen` is the navigation root. The presenting form shows the browser from it, and the
    // pushing form pushes onto `nav`.
    screen = std::make_shared<UIViewController>();
    nav = std::make_shared<UINavigationController>(screen);
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Lets the window's first layout finish before a test presents anything.
    driver.runUntilIdle();
  }

  // Builds the list in the order of `names`. Each photo points at the portal, and its caption is
  // built from the name so that captionText can be matched per page.
  PhotoList presenterFixturePhotos(std::vector<std::string> names) {
    PhotoList list;
    for (auto& name : names) {
      auto photo = BrowserPhoto::photoWithURL(NSURL::URLWithString(portal.url("pic/" + name + ".png")));
      photo->caption = BrowserPhoto::captionWithText("图 " + name);
      list.push_back(photo);
    }
    return list;
  }

  // Looks first at what `screen` has presented, and otherwise at the navigation stack's top for
  // the pushed form. If the controller found is itself a navigation controller, the browser is its
  // top. The result is null when no PhotoBrowser is showing.
  std::shared_ptr<PhotoBrowser> shownBrowser() {
    std::shared_ptr<UIViewController> top = screen->presentedViewController();
    if (!top) top = nav->topViewController();
    if (auto presentedNav = std::dynamic_pointer_cast<UINavigationController>(top))
      top = presentedNav->topViewController();
    return std::dynamic_pointer_cast<PhotoBrowser>(top);
  }

  // Ends the wait on a failed load as well as on a loaded image, so a 404 page also stops it. The
  // result is false only when waitFor gives up.
  bool waitForPicture(const std::shared_ptr<PhotoBrowser>& browser) {
    return waitFor([&] {
      auto page = browser->currentPage();
      return page && (page->image() || page->failed());
    });
  }

  TestPortal portal;
  UITestDriver driver;
  std::shared_ptr<UIViewController> screen;
  std::shared_ptr<UINavigationController> nav;
  std::shared_ptr<UIWindow> window;
};

// Each case names a presenter and the browser it must produce. In the last case, index 9 with
// three photos is expected to land on index 2, the last one.
TEST_F(PhotoBrowserPresentersTest, EachPresenterShowsTheBrowserWithItsOptions) {
  struct Case {
    std::string name;
    std::function<void(const std::shared_ptr<UIViewController>&)> present;
    bool presented, arrows, action, swipe;
    unsigned long index;
  } cases[] = {
      {"at index", [](auto& c) { UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(c, 2); }, true, true, true,
       true, 2},
      {"navigate", [](auto& c) { UIViewController_PhotoBrowser::navigatePhotoBrowserAtIndex(c, 1); }, false, false,
       true, true, 1},
      {"single", [](auto& c) { UIViewController_PhotoBrowser::presentPhotoBrowserSingle(c); }, true, false, false,
       false, 0},
      {"index past the count", [](auto& c) { UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(c, 9); }, true,
       true, true, true, 2},
  };
  // The list is stored once for all cases. Each round must leave `screen` with nothing presented
  // or pushed, or shownBrowser would find the previous browser.
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, presenterFixturePhotos({"one", "two", "three"}));
  for (const auto& c : cases) {
    c.present(screen);
    driver.runUntilIdle();
    driver.advance(UIModalTransitionDuration);  // in: a tap while it moves in is dropped
    auto browser = shownBrowser();
    ASSERT_TRUE(browser) << c.name;
    // The presenting forms leave a presented controller on `screen`; the pushing form leaves none.
    EXPECT_EQ(static_cast<bool>(screen->presentedViewController()), c.presented) << c.name;
    EXPECT_EQ(browser->displayNavArrows, c.arrows) << c.name;
    EXPECT_EQ(browser->displayActionButton, c.action) << c.name;
    EXPECT_EQ(browser->enableSwipeToDismiss, c.swipe) << c.name;
    EXPECT_FALSE(browser->displaySelectionButtons || browser->alwaysShowControls || browser->enableGrid ||
                 browser->startOnGrid);
    EXPECT_TRUE(browser->zoomPhotosToFill);
    EXPECT_EQ(browser->currentIndex(), c.index) << c.name;
    // The title is the one-based index over the count, so index 2 gives "3 / 3".
    EXPECT_EQ(*browser->title(), std::to_string(c.index + 1) + " / 3") << c.name;
    // Only the presented forms carry the done button, and tapping it must dismiss. The one-second
    // advance lets the dismissal animation end.
    if (c.presented) {
      auto done = browser->navigationItem()->rightBarButtonItem();
      ASSERT_TRUE(done) << c.name;
      EXPECT_EQ(done->title().value_or(""), "完成");
      ASSERT_TRUE(driver.tapText("完成")) << c.name;
      driver.advance(1);
      EXPECT_FALSE(screen->presentedViewController()) << c.name;
    } else {
      EXPECT_FALSE(browser->navigationItem()->rightBarButtonItem());
      // The pushed form has no done button, so it is popped without animation to return to
      // `screen`.
      nav->popViewControllerAnimated(false);
      driver.runUntilIdle();
    }
  }
}

TEST_F(PhotoBrowserPresentersTest, TheDelegateAnswersFromTheListAsItStands) {
  // Nothing stored: a browser without photos.
  UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(screen, 0);
  driver.runUntilIdle();
  ASSERT_TRUE(shownBrowser());
  EXPECT_EQ(shownBrowser()->numberOfPhotos(), 0u);
  EXPECT_FALSE(shownBrowser()->currentPage());
  screen->dismissViewControllerAnimated_completion(false, {});
  driver.runUntilIdle();

  // Without a navigation controller the pushed form shows nothing.
  auto lone = std::make_shared<UIViewController>();
  // `lone` sits in no navigation controller, so the pushing form has nowhere to push and nothing
  // shows.
  UIViewController_PhotoBrowser::setPhotosForBrowser(*lone, presenterFixturePhotos({"one"}));
  UIViewController_PhotoBrowser::navigatePhotoBrowserAtIndex(lone, 0);
  EXPECT_FALSE(lone->presentedViewController());

  // A list replaced while the browser shows: later questions read the new one.
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, presenterFixturePhotos({"one", "two"}));
  UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(screen, 0);
  driver.runUntilIdle();
  auto browser = shownBrowser();
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->numberOfPhotos(), 2u);
  // The browser answers from the list stored at the moment it asks, not from the one present when
  // it opened. After reloadData, page 0 is three.png.
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, presenterFixturePhotos({"three", "two", "one"}));
  browser->reloadData();
  EXPECT_EQ(browser->numberOfPhotos(), 3u);
  EXPECT_EQ(browser->currentPage()->photo()->photoURL()->absoluteString(), portal.url("pic/three.png"));
  // Clearing the list with nullopt leaves zero photos and no stored value.
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, std::nullopt);
  browser->reloadData();
  EXPECT_EQ(browser->numberOfPhotos(), 0u);
  EXPECT_FALSE(UIViewController_PhotoBrowser::photosForBrowser(*screen));
}

TEST_F(PhotoBrowserPresentersTest, PagesZoomCaptionsAndLoadsTheNeighbours) {
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, presenterFixturePhotos({"one", "two", "three"}));
  UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(screen, 0);
  driver.runUntilIdle();
  driver.advance(UIModalTransitionDuration);  // in: a tap while it moves in is dropped
  auto browser = shownBrowser();
  ASSERT_TRUE(browser);
  // Once the first page has its picture, only its right-hand neighbour has been fetched, exactly
  // once. The third picture waits until the page turns.
  ASSERT_TRUE(waitForPicture(browser));
  // The page and its neighbour are asked for; the third is not yet.
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/pic/two.png") == 1; }));
  EXPECT_EQ(portal.requestCount("/pic/three.png"), 0u);
  EXPECT_EQ(browser->captionText(), "图 one");

  auto page = browser->currentPage();
  // The picture is wider than the screen's shape, so it is fitted to the width: 320 / 640 = 0.5 on
  // a screen 320 points wide.
  const double rest = page->restingScale();
  EXPECT_NEAR(rest, 320.0 / 640.0, 1e-9);  // fitted: the picture is wider than the screen's shape
  // A double tap zooms to the resting scale times PhotoBrowserDoubleTapZoom.
  ASSERT_TRUE(driver.doubleTap(page));
  EXPECT_NEAR(page->zoomScale(), rest * PhotoBrowserDoubleTapZoom, 1e-9);
  driver.advance(1);
  EXPECT_FALSE(browser->areControlsHidden());  // a double tap does not toggle the bars
  // Pinching to a tenth would fall below the resting scale, so it stops at it. Pinching by 2 from
  // there doubles it.
  ASSERT_TRUE(driver.pinch(page, 0.1));
  EXPECT_NEAR(page->zoomScale(), rest, 1e-9);  // clamped to the resting scale
  ASSERT_TRUE(driver.pinch(page, 2));
  EXPECT_NEAR(page->zoomScale(), rest * 2, 1e-9);

  // Turning the page: title, caption, the next neighbour loads, the zoom left behind resets.
  ASSERT_TRUE(driver.swipe(browser->pagingScrollView(), {-200, 0}));
  EXPECT_EQ(browser->currentIndex(), 1u);
  EXPECT_EQ(*browser->title(), "2 / 3");
  EXPECT_EQ(browser->captionText(), "图 two");
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/pic/three.png") == 1; }));
  // `page` still holds the first page, which was left at twice its resting scale. Leaving it must
  // bring it back to rest.
  EXPECT_NEAR(page->zoomScale(), page->restingScale(), 1e-9);

  // A single tap hides the bars once the double-tap wait is over.
  ASSERT_TRUE(driver.tap(browser->currentPage()));
  EXPECT_FALSE(browser->areControlsHidden());
  driver.advance(PhotoBrowserSingleTapDelay + 0.01);
  EXPECT_TRUE(browser->areControlsHidden());
}

// The picture lies in the middle of what shows of the page (under the bar,
// down to the screen's bottom), on the first page as on the next, whether it
// comes from the portal after the browser has taken its place or at once
// from the cache while the browser is still being built at full screen.
TEST_F(PhotoBrowserPresentersTest, EachPictureLiesInTheMiddleOfThePageBelowTheBar) {
  // Each case combines one presenting form with a picture that arrives either from the portal or
  // already in the memory cache.
  struct Case {
    const char* name;
    bool cached;
    std::function<void(const std::shared_ptr<UIViewController>&)> present;
  };
  const Case cases[] = {
      {"presented, from the portal", false,
       [](auto& c) { UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(c, 0); }},
      {"presented, from the cache", true,
       [](auto& c) { UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(c, 0); }},
      {"pushed, from the cache", true,
       [](auto& c) { UIViewController_PhotoBrowser::navigatePhotoBrowserAtIndex(c, 0); }},
  };
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, presenterFixturePhotos({"one", "two"}));
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  // 640 x 360 fitted to the width: 180 high, its middle at the middle of 64 .. bottom.
  const CGRect expected = CGRectMake(0, 64 + (size.height - 64 - 180) / 2, 320, 180);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting in each round keeps the portal case from finding pictures cached by the round
    // before.
    ImageLoader::resetForTesting();
    if (c.cached) {
      // Loading both pictures through a throwaway image view, and waiting until each is in memory,
      // lets the browser receive them at once while it is still being built.
      for (const char* name : {"one", "two"}) {
        auto url = NSURL::URLWithString(portal.url(std::string("pic/") + name + ".png"));
        auto scratch = std::make_shared<UIImageView>();
        ImageLoader::setImageWithURL_placeholderImage(scratch, url, nullptr);
        ASSERT_TRUE(waitFor([&] { return ImageLoader::imageFromMemoryCache(url) != nullptr; }));
      }
    }
    c.present(screen);
    // One second lets the presentation or push animation end before the frames are read.
    driver.advance(1);
    driver.runUntilIdle();
    auto browser = shownBrowser();
    ASSERT_TRUE(browser);
    ASSERT_TRUE(waitForPicture(browser));
    driver.runUntilIdle();
    // Applies any pending layout so the frame read next is the final one.
    window->layoutIfNeeded();
    auto picture = browser->currentPage()->imageView();
    // Converting to a null view gives window coordinates, the same frame that `expected` uses.
    EXPECT_EQ(picture->convertRect_toView(picture->bounds(), nullptr), expected);
    auto swiped = driver.swipe(browser->pagingScrollView(), {-200, 0});
    ASSERT_TRUE(swiped) << swiped.reason;
    ASSERT_TRUE(waitForPicture(browser));
    driver.runUntilIdle();
    window->layoutIfNeeded();
    picture = browser->currentPage()->imageView();
    EXPECT_EQ(picture->convertRect_toView(picture->bounds(), nullptr), expected) << "the next page";
    // Undoes whichever form the case used, so the next case starts from `screen` alone.
    if (screen->presentedViewController())
      screen->dismissViewControllerAnimated_completion(false, {});
    else
      nav->popViewControllerAnimated(false);
    driver.advance(1);
    driver.runUntilIdle();
  }
}

TEST_F(PhotoBrowserPresentersTest, SavesThePictureIntoTheAlbumWhenAllowed) {
  // The second photo gets a 404, so its page ends in the failed state.
  portal.replyStatus("/pic/missing.png", 404);
  auto photos = presenterFixturePhotos({"one"});
  photos.push_back(BrowserPhoto::photoWithURL(NSURL::URLWithString(portal.url("pic/missing.png"))));
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, photos);
  UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(screen, 0);
  driver.runUntilIdle();
  driver.advance(UIModalTransitionDuration);  // in: a tap while it moves in is dropped
  auto browser = shownBrowser();
  ASSERT_TRUE(browser);
  ASSERT_TRUE(waitForPicture(browser));

  struct Case {
    bool denied;
    std::string message;
    std::size_t saved;
  } cases[] = {{false, "已保存", 1}, {true, "保存失败", 1}, {false, "已保存", 2}};
  for (const auto& c : cases) {
    PhotoAlbum::setAccessDenied(c.denied);
    ASSERT_TRUE(driver.tap(browser->actionButton()));
    auto sheet = driver.visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(driver.answerActionSheetWithButtonTitle("保存图片"));
    driver.runUntilIdle();
    EXPECT_NE(driver.findViewWithText(c.message), nullptr) << c.message;
    EXPECT_EQ(PhotoAlbum::savedPictures().size(), c.saved);
    driver.advance(3);
  }
  // A picture that never loaded cannot be saved: the button is off.
  PhotoAlbum::setAccessDenied(false);
  // Index 1 is the missing picture; waitForPicture returns once it has failed.
  browser->setCurrentPhotoIndex(1);
  ASSERT_TRUE(waitForPicture(browser));
  EXPECT_TRUE(browser->currentPage()->failed());
  // A failed page turns the action button off, and the browser's description reports the failure.
  EXPECT_FALSE(browser->actionButton()->isEnabled());
  EXPECT_NE(browser->description().find("picture failed"), std::string::npos);
}

TEST_F(PhotoBrowserPresentersTest, AVerticalDragOfAHundredPointsDismissesWhenAllowed) {
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, presenterFixturePhotos({"one"}));
  UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(screen, 0);
  driver.runUntilIdle();
  driver.advance(UIModalTransitionDuration);  // in: a tap while it moves in is dropped
  auto browser = shownBrowser();
  ASSERT_TRUE(browser);
  // A 60-point drag down stays below the dismissal distance, while 120 points passes it.
  ASSERT_TRUE(driver.drag(browser->pagingScrollView(), {0, 60}));
  driver.advance(1);
  EXPECT_TRUE(screen->presentedViewController());
  ASSERT_TRUE(driver.drag(browser->pagingScrollView(), {0, 120}));
  driver.advance(1);
  EXPECT_FALSE(screen->presentedViewController());

  // The single form does not dismiss on a drag.
  UIViewController_PhotoBrowser::presentPhotoBrowserSingle(screen);
  driver.runUntilIdle();
  driver.advance(UIModalTransitionDuration);
  ASSERT_TRUE(shownBrowser());
  ASSERT_TRUE(driver.drag(shownBrowser()->pagingScrollView(), {0, 150}));
  driver.advance(1);
  EXPECT_TRUE(screen->presentedViewController());
}

// Zoomed beyond its fitted size, the picture takes every drag (up, down, on
// a slant) and the browser stays; fitted again, a drag up closes it.
TEST_F(PhotoBrowserPresentersTest, AZoomedPictureTakesEveryDragAndOnlyAFittedOneSwipesAway) {
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, presenterFixturePhotos({"one"}));
  UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(screen, 0);
  driver.runUntilIdle();
  driver.advance(UIModalTransitionDuration);  // in: a tap while it moves in is dropped
  auto browser = shownBrowser();
  ASSERT_TRUE(browser);
  ASSERT_TRUE(waitForPicture(browser));
  auto page = browser->currentPage();
  int drags = 0;
  // Counts the drags the page's own scroll view begins. A drag sent to the paging view that the
  // zoomed page takes over shows up here.
  auto watch = page->addScrollObserver([&](UIScrollView&, UIScrollEvent event) {
    if (event == UIScrollEvent::WillBeginDragging) ++drags;
  });
  ASSERT_TRUE(driver.doubleTap(page));
  driver.advance(1);
  ASSERT_NEAR(page->zoomScale(), page->restingScale() * PhotoBrowserDoubleTapZoom, 1e-9);
  // 640 x 360 zoomed to 800 x 450: wider than the page, not taller.
  ASSERT_LT(page->contentSize().height, page->bounds().size.height);
  // The moves are straight down, straight up and two slants, each of which a fitted picture could
  // otherwise turn into a dismissal or a page turn.
  const CGPoint moves[] = {{0, 150}, {0, -150}, {-60, 150}, {40, -200}};
  for (const CGPoint& by : moves) {
    SCOPED_TRACE(std::to_string(by.x) + ", " + std::to_string(by.y));
    const int before = drags;
    const CGPoint offset = page->contentOffset();
    ASSERT_TRUE(driver.drag(browser->pagingScrollView(), by));
    driver.advance(1);
    EXPECT_TRUE(screen->presentedViewController()) << "the drag closed the browser";
    EXPECT_EQ(drags, before + 1) << "the picture did not take the drag";
    // The offset moves against the drag, so a drag of -60 in x raises the x offset by 60.
    EXPECT_NEAR(page->contentOffset().x, offset.x - by.x, 1e-9);
    EXPECT_NEAR(page->contentOffset().y, offset.y, 1e-9) << "it fits the page's height: back in the middle";
  }
  // A double tap on a zoomed page returns it to the resting scale. An upward drag of 150 then
  // closes the browser.
  ASSERT_TRUE(driver.doubleTap(page));
  driver.advance(1);
  ASSERT_NEAR(page->zoomScale(), page->restingScale(), 1e-9);
  ASSERT_TRUE(driver.drag(browser->pagingScrollView(), {0, -150}));
  driver.advance(1);
  EXPECT_FALSE(screen->presentedViewController());
}

}  // namespace
