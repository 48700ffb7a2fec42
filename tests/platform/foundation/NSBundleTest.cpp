/*
 * Info values come from the bundle's resources, and a test value set with setInfoValueForTesting
 * lasts until resetForTesting. Resource lookups give a path only for a file that is found.
 */
#include "foundation/NSBundle.h"

#include <gtest/gtest.h>

namespace {

TEST(NSBundleTest, InformationValuesComeFromTheResourcesAndCanBeReplacedInTests) {
  auto& bundle = NSBundle::mainBundle();
  bundle.resetForTesting();
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), "1.0");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleDisplayName"), "Orbenta");
  EXPECT_FALSE(bundle.objectForInfoDictionaryKey("NoSuchKey"));
  bundle.setInfoValueForTesting("CFBundleShortVersionString", "2.0.1");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), "2.0.1");
  bundle.resetForTesting();
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), "1.0");
}

TEST(NSBundleTest, ResourcePathsExistOrAreNothing) {
  auto& bundle = NSBundle::mainBundle();
  EXPECT_TRUE(bundle.pathForResource_ofType("Info", "json"));
  EXPECT_TRUE(bundle.pathForResource_ofType("Info.json", ""));
  EXPECT_FALSE(bundle.pathForResource_ofType("missing", "mp3"));
  // A name that climbs out of the resources with .. gives nothing.
  EXPECT_FALSE(bundle.pathForResource_ofType("../CMakeLists", "txt"));
  EXPECT_FALSE(bundle.pathForResource_ofType("", ""));
}

}  // namespace
