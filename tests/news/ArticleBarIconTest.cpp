// The article's bar items draw their icons aspect-fit over the whole 49-point
// item: each picture is as high as the bar, so it shows at its own size, its
// glyph clear of the line above.

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "framework/CustomBarItem.h"
#include "graphics/UIImage.h"
#include "support/OrbentaTest.h"
#include "uikit/UIImageView.h"

namespace {

class ArticleBarIconTest : public OrbentaTest {};

TEST_F(ArticleBarIconTest, EachIconShowsAtItsOwnSize) {
  const char* names[] = {"tabbar_share",         "tabbar_share_press", "tabbar_comment", "tabbar_comment_press",
                         "tabbar_favor",         "tabbar_favor_press", "tabbar_font",    "tabbar_font_press",
                         "tabbar_favor_selected"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto image = UIImage::imageNamed(name);
    ASSERT_TRUE(image);
    auto item = std::make_shared<CustomBarItem>(CGRectMake(0, 0, 80, 49), image, image, image, 1);
    item->setHighlighted(false);
    item->layoutIfNeeded();
    const CGSize shown = item->icon()->bounds().size;
    const CGSize size = image->size();
    ASSERT_GT(size.height, 0);
    // Aspect-fit: the scale the picture is drawn at.
    const double scale = std::min(shown.width / size.width, shown.height / size.height);
    EXPECT_DOUBLE_EQ(scale, 1.0) << size.width << "x" << size.height << " in " << shown.width << "x" << shown.height;
  }
}

}  // namespace
