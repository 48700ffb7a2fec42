/*
 * Checks how the main screen reads its size from the ORBENTA_SCREEN setting, written as width x
 * height @ scale, each time resetToSetting is called. A setting it rejects leaves the default 320
 * by 568 at scale 2.
 */
#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitTest.h"
#include "uikit/UIScreen.h"

namespace {

class UIScreenTest : public UIKitTest {
 protected:
  // Unsetting the variable and reading it again gives later tests the default screen, not the last
  // case's.
  void TearDown() override {
    unsetenv("ORBENTA_SCREEN");
    UIScreen::mainScreen()->resetToSetting();
    UIKitTest::TearDown();
  }
};

TEST_F(UIScreenTest, TheSizeSettingGivesWidthHeightAndScaleElseTheDefault) {
  struct Case {
    const char* name;
    const char* setting;
    double width, height, scale;
  };
  // A missing, zero or non-numeric scale keeps only the scale's default, while a bad size drops
  // the whole setting: "375x667@0" gives 375 by 667 at 2, but "375x-667" gives 320 by 568 at 2.
  const Case cases[] = {
      {"all three", "375x667@3", 375, 667, 3},
      {"no scale", "375x667", 375, 667, 2},
      {"fractional", "400.5x700@1.5", 400.5, 700, 1.5},
      {"blank before a number", " 375x 667@ 1", 375, 667, 1},
      {"a zero scale keeps the default", "375x667@0", 375, 667, 2},
      {"a scale that is no number", "375x667@two", 375, 667, 2},
      {"width only", "375", 320, 568, 2},
      {"blank before the x", "375 x667", 320, 568, 2},
      {"no number", "wide", 320, 568, 2},
      {"zero width", "0x667", 320, 568, 2},
      {"negative height", "375x-667", 320, 568, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The overwrite flag of 1 lets each case replace the previous one's value.
    setenv("ORBENTA_SCREEN", c.setting, 1);
    UIScreen::mainScreen()->resetToSetting();
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size.width, c.width);
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size.height, c.height);
    EXPECT_EQ(UIScreen::mainScreen()->scale(), c.scale);
  }
}

TEST_F(UIScreenTest, TheSizeSettingKeepsItsPointUnderADecimalCommaLocale) {
  // The name is copied into a string because a later setlocale call may overwrite the buffer the
  // returned pointer refers to.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  bool active = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    // The assignment inside the condition records whether any of the candidate names was installed
    // before the loop stops.
    if ((active = std::setlocale(LC_NUMERIC, name) != nullptr)) break;
  }
  if (!active) GTEST_SKIP() << "no decimal-comma locale is installed (scripts/deps.sh generates de_DE.UTF-8)";
  setenv("ORBENTA_SCREEN", "400.5x700@1.5", 1);
  UIScreen::mainScreen()->resetToSetting();
  // The locale is restored right after the parse, so the parse ran under the comma locale but a
  // failed expectation can't leave that locale in place for later tests.
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(UIScreen::mainScreen()->bounds().size.width, 400.5);
  EXPECT_EQ(UIScreen::mainScreen()->scale(), 1.5);
}

}  // namespace
