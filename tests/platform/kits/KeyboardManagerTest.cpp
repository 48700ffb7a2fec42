#include "kits/KeyboardManager.h"

#include <gtest/gtest.h>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "kits/TextAttributeBuilder.h"

TEST(KeyboardManagerTest, OneSharedSwitchWithItsSettings) {
  KeyboardManager::resetForTesting();
  auto manager = KeyboardManager::sharedManager();
  EXPECT_EQ(manager, KeyboardManager::sharedManager());
  EXPECT_TRUE(manager->isEnabled());
  EXPECT_FALSE(manager->shouldResignOnTouchOutside());
  EXPECT_TRUE(manager->isAutoToolbarEnabled());

  manager->setEnable(false);
  manager->setShouldResignOnTouchOutside(true);
  manager->setEnableAutoToolbar(false);
  EXPECT_FALSE(KeyboardManager::sharedManager()->isEnabled());
  EXPECT_TRUE(KeyboardManager::sharedManager()->shouldResignOnTouchOutside());
  EXPECT_FALSE(KeyboardManager::sharedManager()->isAutoToolbarEnabled());

  KeyboardManager::resetForTesting();
  EXPECT_TRUE(KeyboardManager::sharedManager()->isEnabled());
}

TEST(TextAttributeBuilderTest, PutsTheColourAndTheFontIntoTitleAttributes) {
  auto color = UIColor::colorWithRed_green_blue_alpha(252 / 255.0, 134 / 255.0, 26 / 255.0, 1);
  auto font = UIFont::systemFontOfSize(20);
  NSAttributes attributes = TextAttributeBuilder::attributesWithTextColor_font(color, font);
  EXPECT_EQ(attributes.foregroundColor, color);
  EXPECT_EQ(attributes.font, font);
  EXPECT_EQ(attributes.backgroundColor, nullptr);
  EXPECT_FALSE(attributes.kern.has_value());

  NSAttributes colourOnly = TextAttributeBuilder().textColor(color).attributes();
  EXPECT_EQ(colourOnly.font, nullptr);
  EXPECT_TRUE(TextAttributeBuilder::attributesWithTextColor_font(nullptr, nullptr).empty());
}
