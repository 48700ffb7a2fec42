/*
 * Resets the radio, the lock-screen info, the network indicator and the test driver around each
 * radio page test. It shows a fresh key window and counts FloatButtonCloseBroadcast posts in
 * closeCount. setUpMedia runs before the radio reset, so a subclass's engine is in place when the
 * radio is reset. TearDown cancels the observer before it releases the page.
 */
#include "broadcast/RadioPageTest.h"

#include "broadcast/CustomPlayer.h"
#include "broadcast/DrqFloatView.h"
#include "broadcast/NQBroadcastViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "media/MPNowPlayingInfoCenter.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

void RadioPageTest::SetUp() {
  PortalTest::SetUp();
  UITestDriver::resetAll();
  setUpMedia();
  UIScreen::mainScreen()->setSize({320, 568});
  CustomPlayer::sharedInstance()->resetForTesting();
  MPNowPlayingInfoCenter::resetForTesting();
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
  window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  window->makeKeyAndVisible();
  closes = NSNotificationCenter::defaultCenter().addObserverForName(FloatButtonCloseBroadcast,
                                                                    [this](const NSNotification&) { ++closeCount; });
}

void RadioPageTest::TearDown() {
  // Cancelled first, so posts made while the page and the radio are torn down do not reach
  // closeCount.
  closes.cancel();
  page.reset();
  CustomPlayer::sharedInstance()->resetForTesting();
  MPNowPlayingInfoCenter::resetForTesting();
  UITestDriver::resetAll();
  PortalTest::TearDown();
}

bool RadioPageTest::buttonShows() {
  // A missing board window counts as a hidden button.
  auto button = DrqFloatView::sharedInstance()->boardWindow();
  return button && !button->isHidden();
}
