/*
 * Builds and fills the row of one community post. The constructor lays out the avatar, name, age,
 * report button, text, picture and separator with Auto Layout and prepares a play-mark layer.
 * setObj then fills these views from a post, loading the avatar and picture by URL. For video
 * posts the still comes from showVideoStill, which decodes it on a worker queue, hands it back on
 * the main run loop and keeps it in a process-wide cache of the 16 newest clips; pendingStill_
 * ties each decode to the row still waiting for it. getDateString and postTimeText turn a post
 * time into its age text.
 */
#include "account/VQHuDongCell.h"

#include <cmath>
#include <deque>
#include <map>

#include "foundation/DispatchQueue.h"
#include "foundation/NSDate.h"
#include "foundation/NSURL.h"
#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/FCHTTPClient+HuDong.h"
#include "portal/FCHTTPClient.h"
#include "portal/FCUtil.h"
#include "portal/HDModel.h"
#include "portal/UIColor+QELA.h"
#include "portal/UIHelper.h"
#include "uikit/CALayer.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView+AutoLayout.h"

using namespace UIView_AutoLayout;

namespace {

// At most this many stills stay cached; the oldest one added leaves first.
constexpr std::size_t kHuDongStillCacheSize = 16;

std::shared_ptr<UILabel> huDongCellLabel(const std::shared_ptr<UIFont>& font, const std::shared_ptr<UIColor>& color) {
  auto label = std::make_shared<UILabel>();
  label->setFont(font);
  label->setTextColor(color);
  label->setBackgroundColor(UIColor::clearColor());
  return label;
}

// Stills by clip URL, newest last; read and written on the main thread only.
struct HuDongStillCache {
  // A still is found by its clip URL; order holds the same URLs in the order they were added and
  // drives the eviction.
  std::map<std::string, std::shared_ptr<UIImage>> stills;
  std::deque<std::string> order;
  // started counts decodes begun and made counts decodes finished, failed ones included; their
  // difference is the number of decodes still running.
  long started = 0;
  long made = 0;

  std::shared_ptr<UIImage> find(const std::string& url) const {
    auto it = stills.find(url);
    return it == stills.end() ? nullptr : it->second;
  }
  void keep(const std::string& url, std::shared_ptr<UIImage> still) {
    // A URL that is already present keeps its first still and its place, so order never holds a
    // URL twice. A lookup does not move an entry: with 16 kept, the 17th new clip evicts whichever
    // was added first, however recently it was read.
    if (stills.emplace(url, std::move(still)).second) order.push_back(url);
    while (order.size() > kHuDongStillCacheSize) {
      stills.erase(order.front());
      order.pop_front();
    }
  }
};

HuDongStillCache& huDongStillCache() {
  // One cache is shared by every row and is made on first use.
  static HuDongStillCache cache;
  return cache;
}

// The worker that decodes the stills, so filling a row never waits for a clip.
DispatchQueue& huDongStillQueue() {
  static DispatchQueue* queue = new DispatchQueue("community.stills");  // lives as long as the process
  return *queue;
}

}  // namespace

VQHuDongCell::VQHuDongCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();

  userImage_ = std::make_shared<UIImageView>();
  userImage_->setContentMode(UIViewContentModeScaleToFill);
  userImage_->setClipsToBounds(true);
  // Half of the avatar's 36-point side, which makes the avatar round.
  userImage_->layer()->setCornerRadius(18);
  content->addSubview(userImage_);
  autoPinEdgeToSuperviewEdge_withInset(userImage_, ALEdgeLeft, 5);
  autoPinEdgeToSuperviewEdge_withInset(userImage_, ALEdgeTop, 5);
  autoSetDimensionsToSize(userImage_, CGSizeMake(36, 36));

  nameLabel_ = huDongCellLabel(UIFont::systemFontOfSize(14), UIColor_QELA::navButtonBlueColor());
  content->addSubview(nameLabel_);
  autoPinEdgeToSuperviewEdge_withInset(nameLabel_, ALEdgeTop, 5);
  autoPinEdge_toEdge_ofView_withOffset(nameLabel_, ALEdgeLeft, ALEdgeRight, userImage_, 5);

  timeLabel_ = huDongCellLabel(UIFont::systemFontOfSize(12), UIColor::grayColor());
  content->addSubview(timeLabel_);
  autoPinEdge_toEdge_ofView_withOffset(timeLabel_, ALEdgeLeft, ALEdgeRight, userImage_, 5);
  autoPinEdge_toEdge_ofView_withOffset(timeLabel_, ALEdgeTop, ALEdgeBottom, nameLabel_, 5);

  jbbtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
  jbbtn_->setTitle_forState(std::string("举报"), UIControlStateNormal);
  jbbtn_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  jbbtn_->setTitleColor_forState(UIColor::blackColor(), UIControlStateNormal);
  jbbtn_->setBackgroundColor(UIColor_QELA::buttonBackColor());
  // The button finds its row through its superviews, so it holds no
  // reference to the row.
  jbbtn_->addTargetAction_forControlEvents(UITargetAction::makeBlock([](const UITargetAction::Sender& sender) {
                                             // Walks up from the tapped button to the nearest
                                             // enclosing VQHuDongCell; a button outside such a row
                                             // does nothing.
                                             auto view = std::dynamic_pointer_cast<UIView>(sender);
                                             for (; view; view = view->superview()) {
                                               if (auto row = std::dynamic_pointer_cast<VQHuDongCell>(view)) {
                                                 row->jb();
                                                 return;
                                               }
                                             }
                                           }),
                                           UIControlEventTouchUpInside);
  content->addSubview(jbbtn_);
  autoPinEdgeToSuperviewEdge_withInset(jbbtn_, ALEdgeTop, 5);
  autoPinEdgeToSuperviewEdge_withInset(jbbtn_, ALEdgeRight, 5);
  autoSetDimensionsToSize(jbbtn_, CGSizeMake(45, 24));

  contentLabel_ = huDongCellLabel(UIFont::fontWithName_size("Arial", 15), UIColor::blackColor());
  contentLabel_->setNumberOfLines(0);
  content->addSubview(contentLabel_);
  autoPinEdge_toEdge_ofView_withOffset(contentLabel_, ALEdgeTop, ALEdgeBottom, userImage_, 6);
  autoPinEdgeToSuperviewEdge_withInset(contentLabel_, ALEdgeLeft, 10);
  autoPinEdgeToSuperviewEdge_withInset(contentLabel_, ALEdgeRight, 10);
  // The list gives a text at most 280 points of its row: a longer one is cut
  // there rather than pushing the picture into the next row.
  autoSetDimension_toSize(contentLabel_, ALDimensionHeight, 280, NSLayoutRelationLessThanOrEqual);
  // Cuts off any text drawn past the 280-point cap instead of letting it overlap the picture.
  contentLabel_->setClipsToBounds(true);

  imgView_ = std::make_shared<UIImageView>();
  imgView_->setContentMode(UIViewContentModeScaleAspectFit);
  imgView_->setClipsToBounds(true);
  content->addSubview(imgView_);
  autoPinEdgeToSuperviewEdge_withInset(imgView_, ALEdgeLeft, 10);
  autoPinEdge_toEdge_ofView_withOffset(imgView_, ALEdgeTop, ALEdgeBottom, contentLabel_, 5);
  // The picture keeps one fixed size whatever its source, with the content scaled to fit inside
  // it.
  autoSetDimensionsToSize(imgView_, kPictureSize);

  btLine_ = UIHelper::separatorLine();
  content->addSubview(btLine_);
  autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(btLine_, UIEdgeInsetsZero, ALEdgeBottom);
  autoSetDimension_toSize(btLine_, ALDimensionHeight, 0.5);

  maskLayer_ = CALayer::layer();
  // Covers the whole picture, because the layer is added as a sublayer of the picture's own layer.
  maskLayer_->setFrame(CGRectMake(0, 0, kPictureSize.width, kPictureSize.height));
  maskLayer_->setContents(UIImage::imageNamed("video_playbtn_s.png"));
  maskLayer_->setOpacity(0.85);
}

std::string VQHuDongCell::getDateString(double seconds) {
  // NaN and infinities have no age text.
  if (!std::isfinite(seconds)) return "";
  // A time in the future (a clock set wrong somewhere) reads as just now.
  if (seconds < 60) return "刚刚";
  // Counts whole units, rounded down. For 7200 seconds, 120 minutes is past 59, then 2 hours is
  // within 23, so the text is "2小时前".
  const auto count = [seconds](double unit) { return static_cast<long>(seconds / unit); };
  if (count(60) <= 59) return std::to_string(count(60)) + "分钟前";
  if (count(3600) <= 23) return std::to_string(count(3600)) + "小时前";
  if (count(86400) <= 6) return std::to_string(count(86400)) + "天前";
  // Covers up to 53 weeks. At 54 weeks (32659200 seconds) the age already counts as one year of
  // 31556926 seconds, giving "1年前".
  if (count(604800) <= 53) return std::to_string(count(604800)) + "周前";
  // Keeps the year count within what a long can hold; a larger age has no text.
  if (seconds / 31556926 > 1e15) return "";
  return std::to_string(count(31556926)) + "年前";
}

std::string VQHuDongCell::postTimeText(const std::optional<std::string>& postTime, double now) {
  if (!postTime) return "";
  std::size_t used = 0;
  // Reads the number at the start of the text, and used is how many characters it took, so zero
  // means the text does not start with a number. For "1000" at now = 4600 the age is 3600 seconds,
  // which gives "1小时前".
  const double posted = NumberText::leading(*postTime, &used);
  if (used == 0 || !std::isfinite(posted)) return "";
  return getDateString(now - posted);
}

void VQHuDongCell::setObj(std::shared_ptr<HDModel> obj) {
  obj_ = std::move(obj);
  // No post (a row past the end of the list) shows an empty post, not the
  // post this reused row showed before.
  static const auto noPost = std::make_shared<HDModel>();
  // The shared empty post is static: it is made once and never changed here.
  const auto& post = obj_ ? obj_ : noPost;

  if (post->usericon && !post->usericon->empty()) {
    ImageLoader::setImageWithURL_placeholderImage(userImage_, NSURL::URLWithString(*post->usericon),
                                                  UIImage::imageNamed("defaultuser.png"));
  } else {
    // The avatar of the post this reused row showed before must not arrive.
    ImageLoader::cancelCurrentImageLoad(userImage_);
    userImage_->setImage(UIImage::imageNamed("defaultuser.png"));
  }

  const std::string name = post->name.value_or("");
  // A missing or empty name shows "未知用户"; any other name is masked by FCUtil before display.
  nameLabel_->setText(name.empty() ? std::string("未知用户") : FCUtil::maskedUserName(name));
  timeLabel_->setText(postTimeText(post->postTime, NSDate::now()));

  const std::string text = post->desc.value_or("");
  auto style = std::make_shared<NSParagraphStyle>();
  // The list measures row heights with this same line spacing and font, so the two must change
  // together.
  style->setLineSpacing(4);
  NSAttributes attributes;
  attributes.paragraphStyle = style;
  contentLabel_->setAttributedText(std::make_shared<NSAttributedString>(text, attributes));

  const bool videoPost = post->type == "vod";
  // Only the first URL is shown, and a null first entry counts as no picture.
  std::shared_ptr<NSURL> first = post->imgURLs && !post->imgURLs->empty() ? post->imgURLs->front() : nullptr;
  if (!first) {
    // Forgetting the pending clip means that a still still decoding for an earlier post is dropped
    // when it arrives.
    pendingStill_.clear();
    imgView_->setImage(nullptr);  // also stops a picture still loading for an earlier post
  } else if (videoPost) {
    showVideoStill(first);
  } else {
    pendingStill_.clear();
    ImageLoader::setImageWithURL_placeholderImage(imgView_, first, UIImage::imageNamed("defaultimg"));
  }

  // Removed first so that a reused row loses the mark of its earlier post. It is added back when
  // the post has a vodid or has the type "vod", even if there is no picture.
  maskLayer_->removeFromSuperlayer();
  if ((post->vodid && !post->vodid->empty()) || videoPost) imgView_->layer()->addSublayer(maskLayer_);
}

void VQHuDongCell::showVideoStill(const std::shared_ptr<NSURL>& clip) {
  // The clip's full URL text is the cache key.
  const std::string key = clip->absoluteString();
  if (auto kept = huDongStillCache().find(key)) {
    pendingStill_.clear();
    imgView_->setImage(kept);
    return;
  }
  // The placeholder shows until the still arrives.
  imgView_->setImage(UIImage::imageNamed("defaultimg"));
  if (pendingStill_ == key) return;  // the still of this clip is on its way to this row
  pendingStill_ = key;
  // Counted only when a decode is really started; a row already waiting for this clip starts none.
  ++huDongStillCache().started;
  // The worker holds the row weakly, so a decode does not keep a freed row alive.
  auto weak = weakSelf<VQHuDongCell>();
  huDongStillQueue().async([weak, clip, key] {
    // Runs on the worker queue; a failed decode yields a null still.
    auto still = FCUtil::thumbnailImageForVideo_atTime(clip, 1.0);
    // The cache and the row are touched only back on the main run loop.
    RunLoop::main().post([weak, key, still] {
      auto& cache = huDongStillCache();
      ++cache.made;
      // A failed decode is counted as made but nothing is cached, so the next showing of the clip
      // tries again.
      if (still) cache.keep(key, still);
      // A row that moved on to another picture meanwhile waits for nothing
      // any more, or for another clip: this still is not its picture.
      auto row = weak.lock();
      if (!row || row->pendingStill_ != key) return;
      row->pendingStill_.clear();
      if (still) row->imgView_->setImage(still);
    });
  });
}

void VQHuDongCell::jb() {
  // A row without a post sends nothing.
  if (!obj_) return;
  // The answer only chooses the toast text; the reply itself is ignored.
  FCHTTPClient_HuDong::jubaoWithID_completion(*FCHTTPClient::sharedClient(), obj_->mid,
                                              [](const nlohmann::json*, std::shared_ptr<NSError> error) {
                                                FCUtil::showTopInfo(error ? "举报失败" : "举报成功");
                                              });
}

void VQHuDongCell::clearStillCacheForTesting() {
  auto& cache = huDongStillCache();
  // A decode begun before the clear still adds to made when it finishes.
  cache.stills.clear();
  cache.order.clear();
  cache.started = 0;
  cache.made = 0;
}

long VQHuDongCell::stillsMadeForTesting() { return huDongStillCache().made; }

// Gives the number of decodes begun and not yet finished since the last clear.
long VQHuDongCell::stillsPendingForTesting() {
  const auto& cache = huDongStillCache();
  return cache.started - cache.made;
}
