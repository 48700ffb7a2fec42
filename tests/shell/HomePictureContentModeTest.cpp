#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "graphics/UIColor.h"
#include "portal/UIImage+XB.h"
#include "shell/MainPageLargeCell.h"
#include "support/OrbentaTest.h"
#include "shell/MainPageSmallCell.h"
#include "shell/VQStartImgObj.h"
#include "shell/VQStartView.h"
#include "shell/VQWelcomeView.h"
#include "uikit/UIImageView.h"

namespace {

class HomePictureContentModeTest : public OrbentaTest {};

// The home rows' pictures and the guide pages stretch their picture over the
// whole view (no crop, no letterbox); the launch pictures and the small row's
// video tag fill their view keeping their proportions (cut to the view).
struct HomePictureModeCase {
  const char* name;
  std::shared_ptr<UIImageView> (*view)();
  UIViewContentMode mode;
};

const HomePictureModeCase kHomePictureModeCases[] = {
    {"large row picture",
     [] { return std::make_shared<MainPageLargeCell>(UITableViewCellStyleDefault, "l")->imgView(); },
     UIViewContentModeScaleToFill},
    {"small row thumbnail",
     [] { return std::make_shared<MainPageSmallCell>(UITableViewCellStyleDefault, "s")->imgView(); },
     UIViewContentModeScaleToFill},
    {"small row video tag",
     [] { return std::make_shared<MainPageSmallCell>(UITableViewCellStyleDefault, "s")->tagView(); },
     UIViewContentModeScaleAspectFill},
    {"launch picture",
     [] {
       auto start = std::make_shared<VQStartView>(CGRectMake(0, 0, 320, 568));
       start->setImgobjs({std::make_shared<VQStartImgObj>()});
       return start->bodys().front();
     },
     UIViewContentModeScaleAspectFill},
    {"guide page",
     [] {
       auto guide = std::make_shared<VQWelcomeView>(CGRectMake(0, 0, 320, 568));
       guide->setImgobjs({UIImage_XB::imageWithColor_size(UIColor::redColor(), CGSizeMake(64, 64))});
       return guide->bodys().front();
     },
     UIViewContentModeScaleToFill},
};

TEST_F(HomePictureContentModeTest, PicturesStretchAndTheLaunchPicturesAndVideoTagFill) {
  for (const auto& c : kHomePictureModeCases) {
    SCOPED_TRACE(c.name);
    auto view = c.view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->contentMode(), c.mode);
    EXPECT_TRUE(view->clipsToBounds());
  }
}

}  // namespace
