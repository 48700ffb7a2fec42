/*
 * Tests AdView, a banner that fills a looping scroll view from a delegate, shows a caption strip
 * and page dots in a 30-point bottom band, and turns pages on a timer. The Banner delegate serves
 * records and captions and counts how often it is asked, so tests can tell cached answers from
 * repeated ones. The fixture wires a fresh 320x160 AdView to it, with captions shown and a
 * placeholder default image. Time moves only through loop().advance, where 5 seconds plus 0.25
 * moves the banner on by one item. Helpers read the caption label, the image view in the middle
 * slot, and the badge layers on a picture.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSURL.h"
#include "framework/AdInfoView.h"
#include "framework/AdView.h"
#include "framework/LoopScrollView.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "kits/ImagePageControl.h"
#include "portal/VQActiveVoteImgObj.h"
#include "portal/VQImageObj.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"
#include "uikit/CALayer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

namespace {

// Every expected frame below is derived from these, e.g. the bottom band starts at y = H - 30 =
// 130.
constexpr double W = 320, H = 160;

// A null url leaves picURL unset and a null vodid leaves vodid unset, so the cases can tell a
// missing video id from an empty one.
std::shared_ptr<VQImageObj> imageRecord(const char* name, const char* url, const char* vodid = nullptr) {
  auto record = std::make_shared<VQImageObj>();
  record->name = name;
  if (url) record->picURL = NSURL::URLWithString(url);
  if (vodid) record->vodid = vodid;
  return record;
}

// The picture is always set; ifvote and vodid together choose the badge, so ifvote 1 with vodid
// "12" gets the vote badge and ifvote 0 with "12" gets the play button.
std::shared_ptr<VQActiveVoteImgObj> voteRecord(long long ifvote, const char* vodid) {
  auto record = std::make_shared<VQActiveVoteImgObj>();
  record->picURL = NSURL::URLWithString("http://127.0.0.1/v.jpg");
  record->ifvote = ifvote;
  if (vodid) record->vodid = vodid;
  return record;
}

// A screen's banner delegate: the records of its list, their names as captions.
class Banner : public AdViewDelegate {
 public:
  std::vector<AdViewItem> items;
  std::vector<std::optional<std::string>> captions;
  std::vector<std::size_t> clicks;
  // captionAsks and itemAsks count delegate calls so tests can check how often the banner asks.
  int captionAsks = 0;
  int itemAsks = 0;
  // When true, imageViewForAdView_atIndex supplies finished views and the items are not consulted.
  bool finishedViews = false;

  std::size_t numberOfImagesInAdView(const std::shared_ptr<AdView>&) override { return items.size(); }
  AdViewItem imageForAdViewe_atIndex(const std::shared_ptr<AdView>&, std::size_t index) override {
    ++itemAsks;
    // An out-of-range index gives an empty item instead of throwing, which matters once items is
    // shrunk with resize.
    return index < items.size() ? items[index] : AdViewItem{};
  }
  void adView_clickedAtIndex(const std::shared_ptr<AdView>&, std::size_t index) override { clicks.push_back(index); }
  std::optional<std::string> adView_infoTextForIndex(const std::shared_ptr<AdView>&, std::size_t index) override {
    ++captionAsks;
    // Captions shorter than items read as nullopt, the "missing caption" case.
    return index < captions.size() ? captions[index] : std::nullopt;
  }
  std::optional<std::shared_ptr<UIView>> imageViewForAdView_atIndex(const std::shared_ptr<AdView>&,
                                                                    std::size_t index) override {
    // nullopt tells the banner to build the view from the item itself; otherwise tag 100 + index
    // identifies the supplied view.
    if (!finishedViews) return std::nullopt;
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, W, H));
    view->setTag(100 + long(index));
    return view;
  }
};

class AdViewTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    banner->items = {imageRecord("A", "http://127.0.0.1/a.jpg"), imageRecord("B", "http://127.0.0.1/b.jpg"),
                     imageRecord("C", "http://127.0.0.1/c.jpg")};
    banner->captions = {"A", "B", "C"};
    adView = std::make_shared<AdView>(CGRectMake(0, 0, W, H));
    adView->setDelegate(banner);
    adView->setShowInfoView(true);
    // The dot placement here is what the frame check in ReloadMidCycleRestartsAtTheFirstItem
    // relies on.
    adView->scrollView()->setPageControlPostion(2);
    adView->setDefaultImage(placeholder);
  }

  std::string caption() const { return adView->infoView()->infoLabel()->text(); }
  // The image view in the middle slot (or the only slot).
  std::shared_ptr<UIImageView> shown() const {
    const auto& slots = adView->scrollView()->scrollViewPlaceHolders();
    if (slots.empty()) return nullptr;
    // With several slots the shown one is index 1; a single slot is used as is.
    const auto& slot = slots.size() == 1 ? slots[0] : slots[1];
    return slot->subviews().empty() ? nullptr : std::dynamic_pointer_cast<UIImageView>(slot->subviews().front());
  }
  // The badge images on a picture, bottom to top.
  static std::vector<std::string> badges(const std::shared_ptr<UIView>& view) {
    std::vector<std::string> names;
    for (const auto& layer : view->layer()->sublayers())
      names.push_back(layer->contents() && layer->contents()->name() ? *layer->contents()->name() : "?");
    return names;
  }

  std::shared_ptr<UIImage> placeholder = UIImage::imageNamed("defaultimg");
  std::shared_ptr<Banner> banner = std::make_shared<Banner>();
  std::shared_ptr<AdView> adView;
};

TEST_F(AdViewTest, CreationSharesTheBottomBandBetweenCaptionAndDots) {
  auto fresh = std::make_shared<AdView>(CGRectMake(0, 0, W, H));
  EXPECT_TRUE(fresh->infoView()->isHidden());
  EXPECT_FALSE(fresh->showInfoView());
  EXPECT_EQ(fresh->infoView()->frame(), CGRectMake(0, H - 30, W, 30));
  EXPECT_TRUE(UIColorEqual(fresh->infoView()->backgroundColor(), UIColor::colorWithWhite_alpha(0, 0.65)));
  // Inset 10 from the left and W - 90 = 230 wide, leaving the right 80 points of the band for the
  // dots.
  EXPECT_EQ(fresh->infoView()->infoLabel()->frame(), CGRectMake(10, 0, W - 90, 30));
  const auto& dots = fresh->scrollView()->pageControl();
  EXPECT_EQ(dots->superview(), fresh);
  // Above the caption strip.
  const auto& subviews = fresh->subviews();
  // Last subview means the dots are drawn above the caption strip.
  EXPECT_EQ(subviews.back(), dots);
  EXPECT_TRUE(fresh->scrollView()->autoPlay());
  EXPECT_EQ(fresh->startPoint().x, W / 2);
  EXPECT_EQ(fresh->startPoint().y, H / 2);
  // Never filled: no picture at all, not even the default image.
  fresh->reloadData();
  EXPECT_TRUE(fresh->scrollView()->scrollView()->subviews().empty());
}

TEST_F(AdViewTest, CaptionFollowsAutoPlayAndIsAskedOncePerItem) {
  adView->reloadData();
  EXPECT_EQ(caption(), "A");
  std::vector<std::string> seen;
  for (int step = 0; step < 4; ++step) {
    // 5 seconds fires a page turn and 0.25 lets the slide finish; four turns wrap C back to A.
    loop().advance(5.0);
    loop().advance(0.25);
    seen.push_back(caption());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"B", "C", "A", "B"}));
  // Three asks for four turns: each caption is fetched once, and the second visit to A and B
  // reuses it.
  EXPECT_EQ(banner->captionAsks, 3);
  EXPECT_EQ(adView->scrollView()->pageControl()->currentPage(), 1);
}

TEST_F(AdViewTest, MissingCaptionsReadEmptyAndAreAskedAgain) {
  banner->captions = {std::nullopt, "B"};
  banner->items.resize(2);
  adView->reloadData();
  EXPECT_EQ(caption(), "");
  EXPECT_EQ(adView->textForIndex(0), "");
  // Asks so far are reload's ask for index 0, then textForIndex(0) and textForIndex(2), which
  // wraps modulo 2; a missing caption is not kept, so each read asks again.
  EXPECT_EQ(adView->textForIndex(2), "");  // index 2 is item 0 again
  EXPECT_EQ(banner->captionAsks, 3);
  EXPECT_EQ(adView->textForIndex(1), "B");
  // Index 3 wraps to 1, whose caption was stored at the previous call, so the count stays at 4.
  EXPECT_EQ(adView->textForIndex(3), "B");
  EXPECT_EQ(banner->captionAsks, 4);
}

TEST_F(AdViewTest, ReloadMidCycleRestartsAtTheFirstItem) {
  adView->reloadData();
  // Two turns of 5 seconds plus 0.25 to settle leaves item 2, "C", shown.
  loop().advance(10.25);
  ASSERT_EQ(caption(), "C");
  banner->items.push_back(imageRecord("D", "http://127.0.0.1/d.jpg"));
  banner->captions.push_back("D");
  adView->reloadData();
  EXPECT_EQ(caption(), "A");
  EXPECT_EQ(adView->currentIndex(), 0u);
  EXPECT_EQ(adView->scrollView()->currentIndex(), 0u);
  EXPECT_EQ(adView->scrollView()->pageControl()->currentPage(), 0);
  EXPECT_EQ(adView->scrollView()->pageControl()->numberOfPages(), 4);
  // Dots on the right of the banner, in the bottom band: four 8-point dots 8 apart.
  EXPECT_EQ(adView->scrollView()->pageControl()->frame(), CGRectMake(W - 56 - 8, H - 30, 56, 30));
}

TEST_F(AdViewTest, ReloadWithNoItemsEmptiesTheBannerAndReportsNoTaps) {
  adView->reloadData();
  banner->items.clear();
  adView->reloadData();
  EXPECT_EQ(adView->imageCount(), 0u);
  EXPECT_TRUE(adView->scrollView()->scrollView()->subviews().empty());
  EXPECT_EQ(caption(), "");
  // With no items, neither a tap nor 20 seconds of play reaches the delegate; the single caption
  // ask is from the first reload.
  adView->scrollView()->tap();
  loop().advance(20);
  EXPECT_TRUE(banner->clicks.empty());
  EXPECT_EQ(banner->captionAsks, 1);
}

TEST_F(AdViewTest, TapReportsTheItemShown) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
  window->makeKeyAndVisible();
  window->addSubview(adView);
  adView->reloadData();
  // The first tap hits item 0; after two turns the next taps hit item 2.
  window->tapAtPoint(CGPointMake(W / 2, H / 2));
  loop().advance(10.25);
  window->tapAtPoint(CGPointMake(W / 2, 40));
  // The caption strip over the picture's foot opens the same item.
  window->tapAtPoint(CGPointMake(W / 4, H - 15));
  EXPECT_EQ(banner->clicks, (std::vector<std::size_t>{0, 2, 2}));
}

TEST_F(AdViewTest, PicturesAndBadgesByKindOfItem) {
  auto image = UIImage::imageNamed("icon");
  struct Case {
    const char* name;
    AdViewItem item;
    std::shared_ptr<UIImage> picture;
    std::vector<std::string> badges;
  };
  // A vote with video shows only the vote badge, an empty vodid counts as no video, a UIImage item
  // shows itself, and an unrecognised object gets no picture at all.
  const std::vector<Case> cases = {
      {"record", imageRecord("A", "http://127.0.0.1/a.jpg"), placeholder, {}},
      {"video record", imageRecord("A", "http://127.0.0.1/a.jpg", "12"), placeholder, {"video_playbtn_m.png"}},
      {"record with empty video id", imageRecord("A", "http://127.0.0.1/a.jpg", ""), placeholder, {}},
      {"record without picture", imageRecord("A", nullptr), placeholder, {}},
      {"vote with video", voteRecord(1, "12"), placeholder, {"active_vote_show.png"}},
      {"video, not a vote", voteRecord(0, "12"), placeholder, {"video_playbtn_m.png"}},
      {"plain vote record", voteRecord(0, nullptr), placeholder, {}},
      {"URL text", std::string("http://127.0.0.1/x.jpg"), placeholder, {}},
      {"empty text", std::string(), placeholder, {}},
      {"image", std::shared_ptr<NSObject>(image), image, {}},
      {"nothing", AdViewItem{}, placeholder, {}},
      {"other object", std::make_shared<NSObject>(), nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = adView->imageViewWithItem(c.item);
    EXPECT_EQ(view->image(), c.picture);
    EXPECT_EQ(badges(view), c.badges);
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, W, H));
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_EQ(view->contentMode(), UIViewContentModeScaleToFill);
  }
}

TEST_F(AdViewTest, PicturesLoadOverTheWireAndFailuresKeepTheDefault) {
  ImageLoader::resetForTesting();
  TestPortal portal;
  auto picture = UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(4, 4));
  // Only a.png gets a reply (a 4x4 red PNG); missing.png has none.
  portal.replyBinary("/pics/a.png", UIImagePNGRepresentation(picture), "image/png");
  banner->items = {imageRecord("A", portal.url("/pics/a.png").c_str()),
                   imageRecord("B", portal.url("/pics/missing.png").c_str())};
  adView->reloadData();
  auto first = shown();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->image(), placeholder);  // while it loads
  // waitFor polls until the loader swaps out the placeholder, and the pixel check confirms it is
  // the served red image.
  ASSERT_TRUE(waitFor([&] { return first->image() != placeholder; }));
  EXPECT_EQ(first->image()->pixelAt(1, 1), 0xFFFF0000u);
  // One request shows the picture was fetched only once.
  EXPECT_EQ(portal.requestCount("/pics/a.png"), 1u);

  // The next item's view was made at the reload; its picture is not there.
  const auto& store = adView->scrollView()->ViewStore();
  ASSERT_TRUE(store.count("1"));
  auto second = std::dynamic_pointer_cast<UIImageView>(store.at("1"));
  ASSERT_TRUE(second);
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/pics/missing.png") >= 1; }))
      << portal.requestCount("/pics/missing.png");
  // Waiting for idle lets the failed load finish before checking that the default image stays.
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(second->image(), placeholder);
  // Reset again so loader state does not carry over into later tests.
  ImageLoader::resetForTesting();
}

TEST_F(AdViewTest, BadgesSitWhereTheBannerPutsThem) {
  auto video = adView->imageViewWithItem(imageRecord("A", "http://127.0.0.1/a.jpg", "7"));
  ASSERT_EQ(video->layer()->sublayers().size(), 1u);
  const auto& play = video->layer()->sublayers()[0];
  // The 40x40 play button is centred: (160 - 20, 80 - 20) = (140, 60).
  EXPECT_EQ(play->frame(), CGRectMake(W / 2 - 20, H / 2 - 20, 40, 40));
  EXPECT_EQ(play->opacity(), 1.0);
  // ifvote 1 alone is enough for the vote badge, with no video id.
  auto vote = adView->imageViewWithItem(voteRecord(1, nullptr));
  ASSERT_EQ(vote->layer()->sublayers().size(), 1u);
  const auto& badge = vote->layer()->sublayers()[0];
  // The 45x30 badge is centred near the top right corner, at x = W - 22 = 298, y = 15.
  EXPECT_EQ(badge->position().x, W - 22);
  EXPECT_EQ(badge->position().y, 15);
  EXPECT_EQ(badge->frame().size, CGSizeMake(45, 30));
  EXPECT_DOUBLE_EQ(badge->opacity(), 0.85);
}

TEST_F(AdViewTest, DelegateViewsReplaceItems) {
  banner->finishedViews = true;
  adView->reloadData();
  // The middle slot holds the delegate's view for index 0, tag 100, and no item was asked for.
  ASSERT_TRUE(adView->scrollView()->scrollViewPlaceHolders().size() == 3);
  const auto& middle = adView->scrollView()->scrollViewPlaceHolders()[1]->subviews();
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_EQ(middle[0]->tag(), 100);
  EXPECT_EQ(banner->itemAsks, 0);
}

TEST_F(AdViewTest, DiscardedBannerStopsItsAutoPlay) {
  adView->reloadData();
  // Reload schedules one autoplay timer; dropping the last reference must remove it, and the final
  // advance checks that no timer fires on the destroyed view.
  EXPECT_EQ(loop().pendingTimerCount(), 1u);
  adView.reset();
  EXPECT_EQ(loop().pendingTimerCount(), 0u);
  loop().advance(20);
}

}  // namespace
