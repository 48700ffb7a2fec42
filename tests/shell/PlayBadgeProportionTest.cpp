// The play badge is stretched over the video rows' thumbnails: its picture
// has their proportions, so its ring stays round in every row.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "account/VQActiveVoteCell.h"
#include "account/VQHuDongCell.h"
#include "graphics/UIImage.h"
#include "news/VQCollectCell.h"
#include "news/VQNewsCell.h"
#include "shell/MainPageSmallCell.h"
#include "support/OrbentaTest.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"

namespace {

class PlayBadgeProportionTest : public OrbentaTest {};

struct BadgeCase {
  const char* name;
  std::function<std::shared_ptr<CALayer>()> badge;
};

// The rows whose thumbnail the play badge covers.
std::vector<BadgeCase> thumbnailBadges() {
  return {
      {"home video row",
       [] { return std::make_shared<MainPageSmallCell>(UITableViewCellStyleDefault, "s")->maskLayer(); }},
      {"news row", [] { return std::make_shared<VQNewsCell>(UITableViewCellStyleDefault, "n")->maskLayer(); }},
      {"favourites row",
       [] { return std::make_shared<VQCollectCell>(UITableViewCellStyleDefault, "c")->maskLayer(); }},
      {"community clip row",
       [] { return std::make_shared<VQHuDongCell>(UITableViewCellStyleDefault, "h")->maskLayer(); }},
  };
}

TEST_F(PlayBadgeProportionTest, TheBadgeHasTheProportionsOfTheThumbnailItCovers) {
  for (const auto& c : thumbnailBadges()) {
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

// The badge's picture is at least as large as every thumbnail it covers
// (the vote row's too), so it is only ever shrunk there, never blown up soft.
TEST_F(PlayBadgeProportionTest, TheBadgeIsNeverEnlargedOverAThumbnail) {
  auto cases = thumbnailBadges();
  cases.push_back(
      {"vote row", [] { return std::make_shared<VQActiveVoteCell>(UITableViewCellStyleDefault, "v")->maskLayer(); }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layer = c.badge();
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->contents());
    const CGSize picture = layer->contents()->size();
    const CGSize frame = layer->frame().size;
    EXPECT_GE(picture.width, frame.width) << picture.width << "x" << picture.height << " over " << frame.width << "x"
                                          << frame.height;
    EXPECT_GE(picture.height, frame.height);
  }
}

// The video rows' camera tag fills its 40 × 20 view keeping its proportions:
// its picture has the view's size, so the camera is neither cut nor blown up.
TEST_F(PlayBadgeProportionTest, TheCameraTagIsDrawnAtTheSizeOfItsView) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<UIImageView>()> tag;
  };
  const Case cases[] = {
      {"home video row",
       [] {
         auto cell = std::make_shared<MainPageSmallCell>(UITableViewCellStyleDefault, "s");
         cell->layoutIfNeeded();
         return cell->tagView();
       }},
      {"favourites row",
       [] {
         auto cell = std::make_shared<VQCollectCell>(UITableViewCellStyleDefault, "c");
         cell->layoutIfNeeded();
         return cell->tagView();
       }},
  };
  auto picture = UIImage::imageNamed("video_type.png");
  ASSERT_TRUE(picture);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tag = c.tag();
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->contentMode(), UIViewContentModeScaleAspectFill);
    EXPECT_EQ(tag->frame().size, CGSizeMake(40, 20));
    EXPECT_EQ(picture->size(), tag->frame().size);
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
