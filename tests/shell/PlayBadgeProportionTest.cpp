// The play badge is stretched over the video rows' thumbnails: its picture
// has their proportions, so its ring stays round in every row.

#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "account/VQActiveVoteCell.h"
#include "account/VQHuDongCell.h"
#include "graphics/UIImage.h"
#include "news/VQNewsCell.h"
#include "shell/MainPageSmallCell.h"
#include "support/OrbentaTest.h"
#include "uikit/CALayer.h"

namespace {

class PlayBadgeProportionTest : public OrbentaTest {};

TEST_F(PlayBadgeProportionTest, TheBadgeHasTheProportionsOfTheThumbnailItCovers) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<CALayer>()> badge;
  };
  const Case cases[] = {
      {"home video row",
       [] { return std::make_shared<MainPageSmallCell>(UITableViewCellStyleDefault, "s")->maskLayer(); }},
      {"news and favourites row",
       [] { return std::make_shared<VQNewsCell>(UITableViewCellStyleDefault, "n")->maskLayer(); }},
      {"community clip row",
       [] { return std::make_shared<VQHuDongCell>(UITableViewCellStyleDefault, "h")->maskLayer(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layer = c.badge();
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->contents());
    EXPECT_EQ(layer->contentsGravity(), "resize");
    const CGSize picture = layer->contents()->size();
    const CGSize frame = layer->frame().size;
    ASSERT_GT(picture.height, 0);
    ASSERT_GT(frame.height, 0);
    // How much the stretch turns a circle into an ellipse.
    const double stretch = (frame.width / frame.height) / (picture.width / picture.height);
    EXPECT_NEAR(stretch, 1.0, 0.02) << picture.width << "x" << picture.height << " over " << frame.width << "x"
                                     << frame.height;
  }
}

// The vote row's mark has a text: its picture is as large as its layer, so the
// text is neither squeezed nor stretched.
TEST_F(PlayBadgeProportionTest, TheVoteMarkIsDrawnAtTheSizeOfItsLayer) {
  auto layer = std::make_shared<VQActiveVoteCell>(UITableViewCellStyleDefault, "v")->maskLayer2();
  ASSERT_TRUE(layer);
  ASSERT_TRUE(layer->contents());
  EXPECT_EQ(layer->contentsGravity(), "resize");
  EXPECT_EQ(layer->contents()->size(), layer->frame().size);
}

}  // namespace
