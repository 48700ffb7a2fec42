#include "framework/TextHeightCache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A measure that counts its calls: the height is the text's length times the
// width, so a wrong key shows as a wrong height.
struct CountingMeasure {
  int calls = 0;
  TextHeightCache::Measure measure() {
    return [this](const std::string& text, double width) {
      ++calls;
      return static_cast<double>(text.size()) * width;
    };
  }
};

TEST(TextHeightCacheTest, MeasuresEachTextAtEachWidthOnce) {
  CountingMeasure counter;
  TextHeightCache cache(counter.measure());
  EXPECT_EQ(cache.heightOf("abc", 10), 30);
  EXPECT_EQ(cache.heightOf("abc", 10), 30);
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(cache.heightOf("abc", 20), 60) << "another width is measured again";
  EXPECT_EQ(cache.heightOf("abcd", 10), 40);
  EXPECT_EQ(counter.calls, 3);
  EXPECT_TRUE(cache.contains("abc", 20));
  EXPECT_FALSE(cache.contains("abc", 30));
  EXPECT_EQ(cache.heightOf("", 10), 0);
  EXPECT_FALSE(cache.contains("", 10));
  EXPECT_EQ(counter.calls, 3) << "the empty text is never measured";
}

TEST(TextHeightCacheTest, StartsAfreshWhenFull) {
  CountingMeasure counter;
  TextHeightCache cache(counter.measure(), 3);
  for (const char* text : {"a", "bb", "ccc"}) cache.heightOf(text, 1);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.heightOf("dddd", 1), 4);
  EXPECT_EQ(cache.size(), 1u) << "the full cache was emptied before the new height";
  EXPECT_EQ(cache.heightOf("a", 1), 1);
  EXPECT_EQ(counter.calls, 5);
}

TEST(TextHeightCacheTest, KeepsHeightsMeasuredElsewhere) {
  CountingMeasure counter;
  TextHeightCache cache(counter.measure(), 4);
  cache.heightOf("kept", 2);
  const std::string first = "first", second = "second";
  cache.add({&first, &second}, {11, 12}, 2);
  EXPECT_EQ(cache.heightOf("first", 2), 11);
  EXPECT_EQ(cache.heightOf("second", 2), 12);
  EXPECT_EQ(cache.heightOf("kept", 2), 8);
  EXPECT_EQ(counter.calls, 1);

  // Three more do not fit beside the three kept: it starts afresh, then keeps all three.
  const std::string x = "x", y = "y", z = "z";
  cache.add({&x, &y, &z}, {1, 2, 3}, 2);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_FALSE(cache.contains("kept", 2));
  EXPECT_EQ(cache.heightOf("z", 2), 3);
  EXPECT_EQ(counter.calls, 1);
}

}  // namespace
