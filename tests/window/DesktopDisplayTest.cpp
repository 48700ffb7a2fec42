#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "display/DesktopDisplay.h"
#include "foundation/NSURL.h"
#include "foundation/NSUserDefaults.h"
#include "framework/UIViewController+PhotoBrowser.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/PhotoBrowser.h"
#include "news/GWebViewController.h"
#include "news/NewsScreenTest.h"
#include "news/VQNewsListViewController.h"
#include "portal/VQNewsObj.h"
#include "shell/NQMainPagedViewController.h"
#include "program/TerminalConsole.h"
#include "shell/VQWelcomHelper.h"
#include "shell/VQWelcomeView.h"
#include "support/ProgramTest.h"
#include "support/RunningProgram.h"
#include "uikit/CAAnimation.h"
#include "uikit/CALayer.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImageView.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

// The display server's own headers last: their macros (None, Bool, Status...) would clash above.
#include "window/DesktopPerson.h"
#include "support/Watchdog.h"

namespace {

class AlertAnswers : public UIAlertViewDelegate {
 public:
  void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>&, long index) override {
    clicked.push_back(index);
  }
  std::vector<long> clicked;
};

CGPoint middleOf(const CGRect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

class DesktopDisplayTest : public NewsScreenTest {
 protected:
  // Turns the view round once each 1.5 s for ever, as the radio's disc does.
  static void turnForEver(UIView& view) {
    auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    turn->setToValue(static_cast<float>(2 * M_PI));
    turn->setDuration(1.5);
    turn->setRemovedOnCompletion(false);
    turn->setRepeatCount(3.4e38f);
    view.layer()->addAnimation_forKey(turn, "turn");
  }
  void SetUp() override {
    NewsScreenTest::SetUp();
    ASSERT_TRUE(person.display()) << "no display server";
    DesktopDisplay::Options options;
    options.minimumFrameInterval = 0;
    options.onClose = [this] { ++closes; };
    std::string error;
    display = DesktopDisplay::open(options, &error);
    ASSERT_TRUE(display) << error;
    person.setWindow(display->nativeWindowId(), UIScreen::mainScreen()->scale());
    ASSERT_TRUE(waitFor([&] { return display->framesShown() > 0; }));
  }
  void TearDown() override {
    display.reset();
    NewsScreenTest::TearDown();
  }

  // Waits until the input sent so far has been handled: the display server
  // has taken it in (a round trip, after which it has given the window what
  // it made of it), the window has read it, and the run loop has done what
  // it set going. Then a check that the input changed nothing means it.
  void waitForInputHandled() {
    XSync(person.display(), False);
    display->readEvents();
    driver.runUntilIdle();
  }
  // Turns the loop until the predicate holds, then until nothing is left to do.
  bool waitUntil(const std::function<bool()>& predicate) {
    const bool held = waitFor(predicate);
    driver.runUntilIdle();
    return held;
  }
  // A news list of `count` rows, opened and loaded.
  std::shared_ptr<VQNewsListViewController> openList(int count) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i) ids.push_back(std::to_string(100 + i) + "n");
    portal.replyJSON(apiPath("xwlist.php"), newsReply(ids));
    auto list =
        std::dynamic_pointer_cast<VQNewsListViewController>(openScreen("VQNewsListViewController", {"65", "美食"}));
    if (!list) return nullptr;
    EXPECT_TRUE(waitFor([&] { return list->tableView()->numberOfRowsInSection(0) == count; }));
    EXPECT_TRUE(waitForTouchOverlaysToLeave());
    driver.runUntilIdle();
    return list;
  }
  // The window's pixels as the display server has them (0xRRGGBB).
  std::vector<std::uint32_t> windowPixels() {
    const int w = display->frameWidth(), h = display->frameHeight();
    XImage* image = XGetImage(person.display(), display->nativeWindowId(), 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) return pixels;
    pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
  }
  // How many opaque pixels of the console's `png` of the screen differ from the window's.
  struct Comparison {
    long opaque = 0;
    long different = 0;
  };
  Comparison compareWithPng() {
    std::ostringstream out;
    TerminalConsole console(std::cin, out);
    const std::string path = sandboxRoot + "/screen.png";
    EXPECT_EQ(console.execute("png " + path), "written " + path + "\n");
    auto png = UIImage::imageWithContentsOfFile(path);
    Comparison result;
    if (!png) return result;
    EXPECT_EQ(png->pixelWidth(), display->frameWidth());
    const auto window = windowPixels();
    const auto& pixels = png->pixels();
    if (window.size() != pixels.size()) return result;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if ((pixels[i] >> 24) != 0xFF) continue;
      ++result.opaque;
      if ((pixels[i] & 0xFFFFFF) != window[i]) ++result.different;
    }
    return result;
  }

  DesktopPerson person;
  std::unique_ptr<DesktopDisplay> display;
  int closes = 0;
};

TEST_F(DesktopDisplayTest, TheWindowShowsWhatPngWritesAndIdleSendsNothing) {
  auto list = openList(12);
  ASSERT_TRUE(list);
  EXPECT_EQ(display->frameWidth(), int(UIScreen::mainScreen()->bounds().size.width * 2));
  EXPECT_EQ(display->frameHeight(), int(UIScreen::mainScreen()->bounds().size.height * 2));
  auto same = compareWithPng();
  EXPECT_GT(same.opaque, long(display->frame().size()) * 99 / 100);
  EXPECT_EQ(same.different, 0);

  // Nothing happens, nothing is sent; a pointer moving without a press changes nothing either.
  const auto frames = display->framesShown();
  person.moveTo({100, 100});
  person.moveTo({120, 300});
  waitForInputHandled();
  EXPECT_EQ(display->framesShown(), frames);

  // An alert shows in the window over the list, as in the picture, and a click on a button answers it.
  auto answers = std::make_shared<AlertAnswers>();
  auto alert = std::make_shared<UIAlertView>(std::string("提示"), std::string("确定要离开吗？"), answers,
                                             std::string("取消"), std::vector<std::string>{"确定"});
  // Shown from a turn of the loop, as everything the application does is.
  RunLoop::main().post([alert] { alert->show(); });
  driver.runUntilIdle();
  EXPECT_GT(display->framesShown(), frames);
  EXPECT_EQ(compareWithPng().different, 0);
  const CGRect screen = UIScreen::mainScreen()->bounds();
  CGPoint button{};
  for (double y = middleOf(screen).y; y < screen.size.height; y += 2) {
    if (ViewRenderer::modalButtonAtPoint({middleOf(screen).x + 60, y}, screen).index == 1) {
      button = {middleOf(screen).x + 60, y + 10};
      break;
    }
  }
  ASSERT_GT(button.y, 0);
  person.click(button);
  ASSERT_TRUE(waitUntil([&] { return !answers->clicked.empty(); }));
  EXPECT_EQ(answers->clicked, std::vector<long>{1});
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  EXPECT_EQ(topController(), list) << "the click went through the alert";
}

// A picture that turns for ever (the radio's disc) is drawn again on the
// window's frame clock, only where it turns, and the application counts as
// settled all along; stopped, the frame is the screen as it stands (nothing
// left behind by the frames drawn in part).
TEST_F(DesktopDisplayTest, ATurningPictureIsDrawnAgainOnlyWhereItTurns) {
  auto list = openList(12);
  ASSERT_TRUE(list);
  auto disc = std::make_shared<UIImageView>(CGRectMake(110, 200, 100, 100));
  disc->setImage(UIImage::imageNamed("defaultimg"));
  turnForEver(*disc);
  list->view()->addSubview(disc);
  driver.runUntilIdle();
  // What the list itself still had to finish (its short timers) ends first.
  driver.advance(1);
  const auto whole = display->framesShown();
  // Each frame sends only what changed, within the circle the disc turns in (frame pixels).
  const double scale = UIScreen::mainScreen()->scale();
  const CGRect discFrame = disc->convertRect_toView(disc->bounds(), nullptr);
  const double reach = std::hypot(100.0, 100.0) / 2 * scale + 2;
  const CGRect turnsIn = CGRectMake(CGRectGetMidX(discFrame) * scale - reach, CGRectGetMidY(discFrame) * scale - reach,
                                    2 * reach, 2 * reach);
  for (int tick = 1; tick <= 6; ++tick) {
    SCOPED_TRACE(tick);
    const auto frames = display->framesShown();
    const auto pixels = display->pixelsSent();
    driver.advance(0.1);
    EXPECT_TRUE(driver.isSettled());
    EXPECT_LE(display->pixelsSent() - pixels,
              (display->framesShown() - frames) * std::uint64_t(turnsIn.size.width * turnsIn.size.height));
    for (const CGRect& change : display->lastFrameChanges()) {
      EXPECT_FALSE(CGRectIsEmpty(change));
      EXPECT_TRUE(CGRectIntersection(change, turnsIn) == change)
          << change.origin.x << ", " << change.origin.y << " " << change.size.width << " x " << change.size.height;
    }
  }
  EXPECT_GE(display->framesShown(), whole + 6);
  EXPECT_GE(display->framesDrawnInPart(), 6u);

  // Stopped, it is drawn no more.
  disc->layer()->setSpeed(0);
  driver.advance(0.1);
  const auto still = display->framesShown();
  driver.advance(0.5);
  EXPECT_EQ(display->framesShown(), still);
  EXPECT_EQ(compareWithPng().different, 0);
}

// A round disc that turns (cut to its circle, as the radio's) is drawn again
// only within its own square, not the wider circle its corners would turn
// in; stopped, the frame is the screen as it stands.
TEST_F(DesktopDisplayTest, ARoundDiscTurningIsDrawnOnlyWithinItsSquare) {
  auto list = openList(12);
  ASSERT_TRUE(list);
  auto disc = std::make_shared<UIImageView>(CGRectMake(110, 150, 66, 66));
  disc->setImage(UIImage::imageNamed("defaultimg"));
  disc->layer()->setCornerRadius(33);
  disc->layer()->setMasksToBounds(true);
  turnForEver(*disc);
  list->view()->addSubview(disc);
  driver.runUntilIdle();
  driver.advance(1);
  const double scale = UIScreen::mainScreen()->scale();
  const CGRect square = disc->convertRect_toView(disc->bounds(), nullptr);
  const CGRect drawnIn = CGRectInset(CGRectMake(square.origin.x * scale, square.origin.y * scale,
                                                square.size.width * scale, square.size.height * scale), -2, -2);
  const auto inPart = display->framesDrawnInPart();
  for (int tick = 1; tick <= 5; ++tick) {
    SCOPED_TRACE(tick);
    driver.advance(0.1);
    const auto moving = ViewRenderer::lastScreenMovingRects();
    ASSERT_EQ(moving.size(), 1u);
    EXPECT_NEAR(moving[0].origin.x, square.origin.x * scale, 0.01);
    EXPECT_NEAR(moving[0].origin.y, square.origin.y * scale, 0.01);
    EXPECT_NEAR(moving[0].size.width, square.size.width * scale, 0.01);
    EXPECT_NEAR(moving[0].size.height, square.size.height * scale, 0.01);
    for (const CGRect& change : display->lastFrameChanges()) EXPECT_TRUE(CGRectIntersection(change, drawnIn) == change);
  }
  EXPECT_GE(display->framesDrawnInPart(), inPart + 5);
  // With a shadow it may draw beyond its square: the circle through its corners.
  disc->layer()->setShadowOpacity(0.5);
  driver.advance(0.1);
  const auto moving = ViewRenderer::lastScreenMovingRects();
  ASSERT_EQ(moving.size(), 1u);
  EXPECT_NEAR(moving[0].size.width, std::hypot(66.0, 66.0) * scale, 0.01);
  disc->layer()->setShadowOpacity(0);
  disc->layer()->setSpeed(0);
  driver.advance(0.5);
  EXPECT_EQ(compareWithPng().different, 0);
}

// Something that turns but shows nothing (a view without content) is drawn
// again on the frame clock, and as no pixel changes nothing is sent.
TEST_F(DesktopDisplayTest, AFrameWhereNothingChangedSendsNothing) {
  auto list = openList(3);
  ASSERT_TRUE(list);
  auto empty = std::make_shared<UIView>(CGRectMake(110, 200, 100, 100));
  turnForEver(*empty);
  list->view()->addSubview(empty);
  driver.runUntilIdle();
  driver.advance(1);
  const auto frames = display->framesShown();
  const auto pixels = display->pixelsSent();
  for (int tick = 1; tick <= 6; ++tick) driver.advance(0.1);
  EXPECT_TRUE(ViewRenderer::lastScreenMoves()) << "drawn on the frame clock";
  EXPECT_EQ(display->framesShown(), frames);
  EXPECT_EQ(display->pixelsSent(), pixels);
  EXPECT_EQ(compareWithPng().different, 0);
}

TEST_F(DesktopDisplayTest, ClicksOnATabARowAndAButtonDoWhatTapsThereDo) {
  auto list = openList(5);
  ASSERT_TRUE(list);
  // A row: the article opens.
  auto row = list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow_inSection(1, 0));
  ASSERT_TRUE(row);
  person.click(middleOf(driver.visibleFrame(row)));
  ASSERT_TRUE(waitUntil([&] { return std::dynamic_pointer_cast<GWebViewController>(topController()) != nullptr; }));
  EXPECT_EQ(std::dynamic_pointer_cast<GWebViewController>(topController())->dataObj().get(),
            list->itemAtIndex(1).get());
  driver.advance(UINavigationControllerTransitionDuration);  // in: a click while it moves in is dropped

  // A button: the navigation bar's back button.
  auto bars = driver.findViewsOfClass<UINavigationBar>();
  ASSERT_FALSE(bars.empty());
  auto back = bars.front()->backButton();
  ASSERT_TRUE(back && driver.isShowing(back));
  person.click(middleOf(driver.visibleFrame(back)));
  ASSERT_TRUE(waitUntil([&] { return topController() == list; }));

  // A tab of the root screen.
  navigation()->popToRootViewControllerAnimated(false);
  driver.runUntilIdle();
  auto tabBar = app->mainvc()->tabBar();
  ASSERT_TRUE(tabBar && tabBar->items().size() >= 3);
  const CGRect bar = driver.visibleFrame(tabBar);
  const double itemWidth = bar.size.width / double(tabBar->items().size());
  auto third = tabBar->items()[2];
  ASSERT_NE(tabBar->selectedItem(), third);
  person.click({bar.origin.x + itemWidth * 2.5, middleOf(bar).y});
  EXPECT_TRUE(waitUntil([&] { return tabBar->selectedItem() == third; }));
  EXPECT_EQ(compareWithPng().different, 0);
}

TEST_F(DesktopDisplayTest, ADragScrollsTheListAndTurnsTheGuidesPages) {
  auto list = openList(30);
  ASSERT_TRUE(list);
  auto table = list->tableView();
  const double before = table->contentOffset().y;
  person.drag({160, 450}, {160, 250});
  ASSERT_TRUE(waitUntil([&] { return !table->isDragging() && table->contentOffset().y > before; }));
  EXPECT_NEAR(table->contentOffset().y, before + 200, 1);
  EXPECT_EQ(topController(), list) << "the drag opened a row";

  // The first-run guide over the screen: a drag to the left turns to the next page.
  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.removeObjectForKey("lastversion");
  VQWelcomHelper::resetForTesting();
  VQWelcomHelper::showWelcomeIfNeed();
  driver.runUntilIdle();
  auto guides = driver.findViewsOfClass<VQWelcomeView>();
  ASSERT_FALSE(guides.empty());
  auto guide = guides.front();
  const double width = guide->bounds().size.width;
  person.drag({width - 40, 300}, {40, 300});
  ASSERT_TRUE(waitUntil([&] { return guide->scrollView()->contentOffset().x == width; }));
  person.drag({width - 40, 300}, {60, 320});
  ASSERT_TRUE(waitUntil([&] { return guide->scrollView()->contentOffset().x == 2 * width; }));
  // A drag back the other way turns back.
  person.drag({40, 300}, {width - 40, 300});
  EXPECT_TRUE(waitUntil([&] { return guide->scrollView()->contentOffset().x == width; }));
}

TEST_F(DesktopDisplayTest, TheWheelScrollsTheListUnderThePointer) {
  auto list = openList(30);
  ASSERT_TRUE(list);
  auto table = list->tableView();
  const double before = table->contentOffset().y;
  person.wheel({160, 400}, 3);
  ASSERT_TRUE(waitUntil([&] { return table->contentOffset().y >= before + 3 * ScreenInput::kPointsPerNotch; }));
  EXPECT_EQ(table->contentOffset().y, before + 3 * ScreenInput::kPointsPerNotch);
  person.wheel({160, 400}, -1);
  ASSERT_TRUE(waitUntil([&] { return table->contentOffset().y == before + 2 * ScreenInput::kPointsPerNotch; }));
  // Up past the top stops at the top.
  person.wheel({160, 400}, -5);
  ASSERT_TRUE(waitUntil([&] { return table->contentOffset().y == table->minimumContentOffset().y; }));

  // Over the navigation bar nothing scrolls.
  const double top = table->contentOffset().y;
  person.wheel({160, 40}, 2);
  waitForInputHandled();
  EXPECT_EQ(table->contentOffset().y, top);
  EXPECT_EQ(compareWithPng().different, 0);
}

// A screen with a text field, pushed over the root screen.
class FieldController : public UIViewController, public UITextFieldDelegate {
 public:
  void viewDidLoad() override {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    field = std::make_shared<UITextField>(CGRectMake(20, 120, 280, 40));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    view()->addSubview(field);
  }
  bool textFieldShouldReturn(const std::shared_ptr<UITextField>&) override {
    ++returns;
    return true;
  }
  std::shared_ptr<UITextField> field;
  int returns = 0;
};

TEST_F(DesktopDisplayTest, TypingReachesTheFieldBeingEditedAndEscapeGoesBack) {
  auto screen = std::make_shared<FieldController>();
  navigation()->pushViewController_animated(screen, false);
  driver.runUntilIdle();
  auto field = screen->field;
  field->setDelegate(screen);
  person.click(middleOf(driver.visibleFrame(field)));
  ASSERT_TRUE(waitUntil([&] { return field->isEditing(); }));

  person.type("ab中c");
  ASSERT_TRUE(waitUntil([&] { return field->text() == "ab中c"; })) << field->text();
  person.key(XK_BackSpace);
  ASSERT_TRUE(waitUntil([&] { return field->text() == "ab中"; })) << field->text();

  // An input method composes, then commits: the composed text shows by the field, then lands in it.
  auto push = [&](Uint32 type, const char* text) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_KEYDOWN) {
      event.key.keysym.sym = SDLK_RETURN;
    } else if (type == SDL_TEXTEDITING) {
      std::strncpy(event.edit.text, text, sizeof event.edit.text - 1);
      event.edit.start = 0;
      event.edit.length = 0;
    } else {
      std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    RunLoop::main().post([this] { display->readEvents(); });
  };
  const auto frames = display->framesShown();
  push(SDL_TEXTEDITING, "wen");
  ASSERT_TRUE(waitUntil([&] { return display->input().composedText() == "wen"; }));
  EXPECT_GT(display->framesShown(), frames);
  EXPECT_GT(compareWithPng().different, 0) << "the composed text does not show";
  // Return while it composes is the input method's own; it reaches the queue before the commit.
  push(SDL_KEYDOWN, "");
  push(SDL_TEXTINPUT, "文");
  ASSERT_TRUE(waitUntil([&] { return field->text() == "ab中文"; })) << field->text();
  EXPECT_TRUE(display->input().composedText().empty());
  EXPECT_EQ(compareWithPng().different, 0);
  EXPECT_EQ(screen->returns, 0);

  person.key(XK_Return);
  ASSERT_TRUE(waitUntil([&] { return screen->returns == 1; }));

  person.key(XK_Escape);
  ASSERT_TRUE(waitUntil([&] { return topController() != screen; }));
  // At the root there is nothing to go back to.
  person.key(XK_Escape);
  waitForInputHandled();
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
}

// Counts the presses of a button.
class Presses : public UIResponder {
 public:
  void pressed(const std::shared_ptr<NSObject>&) { ++count; }
  int count = 0;
};

std::shared_ptr<UIButton> pressCounter(const CGRect& frame, const std::shared_ptr<Presses>& presses) {
  auto button = std::make_shared<UIButton>(frame);
  button->setBackgroundColor(UIColor::orangeColor());
  button->addTarget_action_forControlEvents(presses, &Presses::pressed, UIControlEventTouchUpInside);
  return button;
}

// The window's size as the display server has it.
CGSize windowSize(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {0, 0};
  return {double(attributes.width), double(attributes.height)};
}

// Back from another window on the desktop, the first click into the window
// acts: the one that brings it the focus.
TEST_F(DesktopDisplayTest, TheClickThatBringsTheWindowBackActs) {
  auto root = topController();
  ASSERT_TRUE(root);
  auto presses = std::make_shared<Presses>();
  auto button = pressCounter(CGRectMake(10, 300, 100, 60), presses);
  RunLoop::main().post([root, button] { root->view()->addSubview(button); });
  driver.runUntilIdle();
  auto tabBar = app->mainvc()->tabBar();
  ASSERT_TRUE(tabBar && tabBar->items().size() >= 3);
  const CGRect bar = driver.visibleFrame(tabBar);
  const double itemWidth = bar.size.width / double(tabBar->items().size());
  // Another program's window in the display's corner, beside this one.
  Display* x = person.display();
  const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
  XMapWindow(x, other);
  XSync(x, False);
  struct Case {
    const char* name;
    CGPoint at;
    std::function<bool()> acted;
  };
  const Case cases[] = {
      {"a button", middleOf(driver.visibleFrame(button)), [&] { return presses->count == 1; }},
      {"a tab", {bar.origin.x + itemWidth * 2.5, middleOf(bar).y},
       [&] { return tabBar->selectedItem() == tabBar->items()[2]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.acted());
    // A click on the other window takes the focus there.
    person.focus(other);
    XTestFakeMotionEvent(x, -1, 100, 50, CurrentTime);
    person.button(1, true);
    person.button(1, false);
    waitForInputHandled();
    // One click back in this window.
    person.focus(display->nativeWindowId());
    person.click(c.at);
    EXPECT_TRUE(waitUntil(c.acted));
  }
  EXPECT_EQ(presses->count, 1);
  XDestroyWindow(x, other);
  XSync(x, False);
}

// Zoomed by a double click, the photo browser's picture moves under every
// drag, a flick up, down or on a slant as a slow one, and the browser stays;
// back at its fitted size a flick up closes it.
TEST_F(DesktopDisplayTest, AZoomedPhotoPansUnderEveryDragAndOnlyAFittedOneSwipesAway) {
  // A picture wider than the screen's shape, as most photos: zoomed, it fits the page's height still.
  portal.replyBinary("/pic/wide.png", UIImagePNGRepresentation(UIImage::imageWithSolidColor(UIColor::redColor(), {640, 360})),
                     "image/png");
  auto screen = topController();
  ASSERT_TRUE(screen);
  UIViewController_PhotoBrowser::PhotoList photos;
  photos.push_back(BrowserPhoto::photoWithURL(NSURL::URLWithString(portal.url("pic/wide.png"))));
  UIViewController_PhotoBrowser::setPhotosForBrowser(*screen, photos);
  RunLoop::main().post([screen] { UIViewController_PhotoBrowser::presentPhotoBrowserAtIndex(screen, 0); });
  std::shared_ptr<PhotoBrowserPage> page;
  ASSERT_TRUE(waitUntil([&] {
    auto shown = std::dynamic_pointer_cast<UINavigationController>(screen->presentedViewController());
    auto browser = shown ? std::dynamic_pointer_cast<PhotoBrowser>(shown->topViewController()) : nullptr;
    page = browser ? browser->currentPage() : nullptr;
    return page && page->image();
  }));
  driver.advance(UIModalTransitionDuration);  // in: a click while it moves in is dropped
  const double rest = page->restingScale();
  const CGPoint middle = middleOf(driver.visibleFrame(page));
  auto doubleClick = [&](double scale) {
    person.click(middle);
    person.click(middle);
    return waitUntil([&] { return std::abs(page->zoomScale() - scale) < 1e-9; });
  };
  // A drag of the pointer over `seconds` on the clock; answers the page's offset before it lets go.
  auto drag = [&](const CGPoint& by, double seconds) {
    const int steps = 10;
    person.moveTo(middle);
    person.button(1, true);
    for (int i = 1; i <= steps; ++i) {
      person.moveTo({middle.x + by.x * i / steps, middle.y + by.y * i / steps});
      waitForInputHandled();
      driver.advance(seconds / steps);
    }
    const CGPoint held = page->contentOffset();
    person.button(1, false);
    waitForInputHandled();
    driver.advance(1);
    return held;
  };
  ASSERT_TRUE(doubleClick(rest * PhotoBrowserDoubleTapZoom));
  struct Case {
    const char* name;
    CGPoint by;
    double seconds;
  };
  const Case cases[] = {
      {"a flick up", {0, -150}, 0.25},
      {"a flick down", {0, 150}, 0.25},
      {"a flick on a slant", {-60, 150}, 0.25},
      {"a slow drag up", {0, -150}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CGPoint before = page->contentOffset();
    const CGPoint held = drag(c.by, c.seconds);
    EXPECT_TRUE(screen->presentedViewController()) << "the drag closed the browser";
    // The picture followed the pointer (up and down, where it fits the page, at half its pace).
    EXPECT_LT(held.y * (c.by.y > 0 ? 1 : -1), before.y * (c.by.y > 0 ? 1 : -1));
    if (c.by.x != 0) {
      EXPECT_NEAR(page->contentOffset().x, before.x - c.by.x, 0.5);
    }
    EXPECT_NEAR(page->zoomScale(), rest * PhotoBrowserDoubleTapZoom, 1e-9);
  }
  // At the fitted size again, a flick up closes it.
  ASSERT_TRUE(doubleClick(rest));
  drag({0, -150}, 0.25);
  EXPECT_TRUE(waitUntil([&] { return !screen->presentedViewController(); }));
}

// A view turned a quarter over the whole screen (a video's landscape
// backdrop) turns the window: landscape, the view upright in it, clicks
// reaching it where it shows; once it goes the window is upright again and
// shows what the screen shows.
TEST_F(DesktopDisplayTest, AViewTurnedAQuarterOverTheScreenTurnsTheWindowBack) {
  struct Case {
    const char* name;
    double angle;
    int turn;
  };
  const Case cases[] = {{"clockwise", M_PI / 2, 1}, {"the other way", -M_PI / 2, -1}};
  auto list = openList(5);
  ASSERT_TRUE(list);
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const int portraitWidth = display->frameWidth(), portraitHeight = display->frameHeight();
  const Window window = display->nativeWindowId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As the video's backdrop: 20 points beyond the screen on each side, turned about the screen's middle.
    auto backdrop = std::make_shared<UIView>(CGRectMake(0, 0, screen.height + 40, screen.width + 40));
    backdrop->setBackgroundColor(UIColor::blackColor());
    backdrop->setCenter({screen.width / 2, screen.height / 2});
    backdrop->setTransform(CGAffineTransformMakeRotation(c.angle));
    auto presses = std::make_shared<Presses>();
    // At (40, 40) of the landscape picture, 120 × 60.
    backdrop->addSubview(pressCounter(CGRectMake(60, 60, 120, 60), presses));
    auto target = UIApplication::sharedApplication()->delegateWindowOrFirst();
    ASSERT_TRUE(target);
    RunLoop::main().post([target, backdrop] { target->addSubview(backdrop); });
    ASSERT_TRUE(waitUntil([&] {
      const CGSize size = windowSize(person.display(), window);
      return display->frameTurn() == c.turn && int(size.width) == portraitHeight && int(size.height) == portraitWidth;
    })) << display->frameTurn();
    EXPECT_EQ(display->frameWidth(), portraitHeight);
    EXPECT_EQ(display->frameHeight(), portraitWidth);
    // Upright: the button's orange at its landscape place, black left of it and under it.
    const auto pixels = windowPixels();
    ASSERT_EQ(pixels.size(), std::size_t(portraitWidth) * std::size_t(portraitHeight));
    auto at = [&](double x, double y) { return pixels[std::size_t(y * 2) * std::size_t(portraitHeight) + std::size_t(x * 2)]; };
    auto near = [](std::uint32_t shown, std::uint32_t want) {
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((shown >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2) return false;
      return true;
    };
    const std::uint32_t orange = 0xFF8000, black = 0;
    EXPECT_TRUE(near(at(45, 45), orange)) << std::hex << at(45, 45);
    EXPECT_TRUE(near(at(155, 95), orange)) << std::hex << at(155, 95);
    EXPECT_EQ(at(45, 105), black);
    EXPECT_EQ(at(165, 45), black);
    EXPECT_EQ(at(35, 95), black);
    // A click where the button shows presses it.
    person.setWindow(window, UIScreen::mainScreen()->scale());
    person.click({100, 70});
    ASSERT_TRUE(waitUntil([&] { return presses->count == 1; }));

    // Gone, the window is upright again and shows the screen.
    RunLoop::main().post([backdrop] { backdrop->removeFromSuperview(); });
    ASSERT_TRUE(waitUntil([&] {
      const CGSize size = windowSize(person.display(), window);
      return display->frameTurn() == 0 && int(size.width) == portraitWidth && int(size.height) == portraitHeight;
    }));
    EXPECT_EQ(display->frameWidth(), portraitWidth);
    ASSERT_TRUE(waitUntil([&] { return compareWithPng().different == 0; }));
    EXPECT_EQ(topController(), list);
  }
}

// A window the person resizes shows the screen in its proportions, as large
// as fits, with black bars beside it; a click on the screen reaches what
// shows there, a click on a bar reaches nothing.
TEST_F(DesktopDisplayTest, AResizedWindowKeepsTheScreensProportionsWithBarsBeside) {
  struct Case {
    const char* name;
    int width, height;  // the window, pixels
  };
  const Case cases[] = {{"wider, the screen at its size", 1000, 1136},
                        {"smaller and wider, the screen at half its size", 800, 568},
                        {"taller, the screen at half its size", 320, 1000}};
  auto list = openList(5);
  ASSERT_TRUE(list);
  auto presses = std::make_shared<Presses>();
  auto button = pressCounter(CGRectMake(10, 300, 100, 60), presses);
  RunLoop::main().post([list, button] { list->view()->addSubview(button); });
  driver.runUntilIdle();
  const Window window = display->nativeWindowId();
  const int fw = display->frameWidth(), fh = display->frameHeight();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double zoom = std::min(double(c.width) / fw, double(c.height) / fh);
    const int pw = int(std::lround(fw * zoom)), ph = int(std::lround(fh * zoom));
    const int px = (c.width - pw) / 2, py = (c.height - ph) / 2;
    // Moved to the corner so that the whole window is on the display server's screen.
    XMoveResizeWindow(person.display(), window, 0, 0, unsigned(c.width), unsigned(c.height));
    XSync(person.display(), False);
    const auto& frame = display->frame();
    // Bars black; the screen's pixels where it shows, each frame pixel (at
    // half size, each in a flat patch of the frame) at its place.
    auto showsInProportion = [&](std::string* why) {
      const CGSize size = windowSize(person.display(), window);
      if (int(size.width) != c.width || int(size.height) != c.height) return false;
      XImage* image =
          XGetImage(person.display(), window, 0, 0, unsigned(c.width), unsigned(c.height), AllPlanes, ZPixmap);
      if (!image) return false;
      bool right = true;
      for (int y = 0; y < c.height && right; y += 7) {
        for (int x = 0; x < c.width && right; x += 5) {
          const std::uint32_t shown = std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
          if (x < px || x >= px + pw || y < py || y >= py + ph) {
            right = shown == 0;
            if (!right) *why = "bar at " + std::to_string(x) + ", " + std::to_string(y);
            continue;
          }
          const int fx = int((x - px) / zoom), fy = int((y - py) / zoom);
          auto pixel = [&](int dx, int dy) {
            const int ax = std::clamp(fx + dx, 0, fw - 1), ay = std::clamp(fy + dy, 0, fh - 1);
            return frame[std::size_t(ay) * std::size_t(fw) + std::size_t(ax)] & 0xFFFFFF;
          };
          bool flat = true;
          for (int dy = -2; dy <= 2 && flat; ++dy)
            for (int dx = -2; dx <= 2 && flat; ++dx) flat = pixel(dx, dy) == pixel(0, 0);
          if (!flat && zoom != 1) continue;
          const std::uint32_t want = pixel(0, 0);
          for (int shift = 0; shift < 24 && right; shift += 8) {
            right = std::abs(int((shown >> shift) & 0xFF) - int((want >> shift) & 0xFF)) <= 2;
          }
          if (!right) *why = "screen at " + std::to_string(x) + ", " + std::to_string(y);
        }
      }
      XDestroyImage(image);
      return right;
    };
    std::string why;
    EXPECT_TRUE(waitUntil([&] { return showsInProportion(&why); })) << why;
    // A click on the bar beside the button, then on the button: one press.
    person.setWindow(window, 1);
    const double scale = UIScreen::mainScreen()->scale();
    const CGRect place = driver.visibleFrame(button);
    const double y = py + CGRectGetMidY(place) * scale * zoom;
    if (px > 0) person.click({px / 2.0, y});
    if (py > 0) person.click({px + CGRectGetMidX(place) * scale * zoom, py / 2.0});
    const int before = presses->count;
    person.click({px + CGRectGetMidX(place) * scale * zoom, y});
    ASSERT_TRUE(waitUntil([&] { return presses->count > before; }));
    EXPECT_EQ(presses->count, before + 1) << "a click on a bar pressed the button";
  }
}

TEST_F(DesktopDisplayTest, ClosingTheWindowIsReported) {
  // As a window manager asks a window to close.
  Atom protocols = XInternAtom(person.display(), "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(person.display(), "WM_DELETE_WINDOW", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = display->nativeWindowId();
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(person.display(), display->nativeWindowId(), False, NoEventMask, &event);
  XFlush(person.display());
  ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
}

// The orbenta program with its window on the test's display server.
class DesktopProgramTest : public ProgramTest {};

TEST_F(DesktopProgramTest, ClosingTheWindowQuitsTheProgramWithStatusZero) {
  DesktopPerson person;
  ASSERT_TRUE(person.display());
  const std::string out = sandboxRoot + "/out.txt";
  RunningProgramOptions options;
  options.arguments = {"--mute"};
  options.outputFile = out;
  RunningProgram program(programPath(), sandboxRoot + "/app", sandboxRoot + "/err.txt", options);
  ASSERT_GT(program.pid(), 0);
  // The terminal's input ends at once: with a window the program stays.
  program.closeInput();
  Window window = 0;
  const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
  while (!window && std::chrono::steady_clock::now() < deadline) {
    window = windowOfProcess(person.display(), program.pid());
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(window) << readAll(sandboxRoot + "/err.txt") << readAll(out);

  Atom protocols = XInternAtom(person.display(), "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(person.display(), "WM_DELETE_WINDOW", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(person.display(), window, False, NoEventMask, &event);
  XFlush(person.display());

  EXPECT_EQ(program.waitForExit(kWatchdogSeconds), 0) << "the program did not quit, or not with 0\n" << readAll(sandboxRoot + "/err.txt");
  EXPECT_EQ(readAll(out).find("no window"), std::string::npos) << readAll(out);
}

}  // namespace
