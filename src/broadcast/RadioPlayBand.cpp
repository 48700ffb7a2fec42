/*
 * Ties a disc image and a play button to the shared radio player through free functions.
 * addTurning must run first: it puts a repeating rotation on the disc's layer with the layer's
 * speed at 0, and followPlayer then pauses or resumes that animation by changing the layer's
 * speed, beginTime and timeOffset. showStationLogo and selectCurrentStation read the player's
 * current station; togglePlayback changes the player's state but not the disc or button, so
 * followPlayer has to be called after it.
 */
#include "broadcast/RadioPlayBand.h"

#include <cfloat>
#include <cmath>

#include "broadcast/CustomPlayer.h"
#include "framework/FMPAImageView.h"
#include "framework/XBTableSection.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "portal/VQLiveObj.h"
#include "uikit/CAAnimation.h"
#include "uikit/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UITableView.h"

void RadioPlayBand::addTurning(const std::shared_ptr<FMPAImageView>& disc) {
  auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  turn->setToValue(static_cast<float>(M_PI * 2));
  turn->setDuration(1.5);
  turn->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
  // Kept after finishing and repeated FLT_MAX times, so in practice it never ends.
  turn->setRemovedOnCompletion(false);
  turn->setRepeatCount(FLT_MAX);
  auto layer = disc->layer();
  layer->addAnimation_forKey(turn, kAnimatedKey);
  // Speed 0 freezes the layer's clock, so the disc stands at angle 0 until followPlayer starts it.
  layer->setSpeed(0);
  layer->setBeginTime(0);
}

void RadioPlayBand::showStationLogo(const std::shared_ptr<FMPAImageView>& disc) {
  if (!disc) return;
  auto station = CustomPlayer::sharedInstance()->playobj();
  ImageLoader::setImageWithURL_placeholderImage(disc, station ? station->picURL : nullptr,
                                                UIImage::imageNamed("defaultimg"));
}

void RadioPlayBand::followPlayer(const std::shared_ptr<FMPAImageView>& disc, const std::shared_ptr<UIButton>& button) {
  if (!disc || !button) return;
  auto layer = disc->layer();
  const bool playing = CustomPlayer::sharedInstance()->isPlaying();
  if (playing) {
    // Resumes from the stored offset: beginTime becomes now minus the paused time so the angle
    // continues where it stopped; at speed 0.2 one turn takes 1.5 / 0.2 = 7.5 s.
    layer->setSpeed(0.2);
    const double paused = layer->timeOffset();
    layer->setBeginTime(layer->convertTime_fromLayer(CACurrentMediaTime(), nullptr) - paused);
  } else {
    // The layer time is read before the clock is stopped and kept as timeOffset, which fixes the
    // angle shown.
    const double now = layer->convertTime_fromLayer(CACurrentMediaTime(), nullptr);
    layer->setSpeed(0);
    layer->setTimeOffset(now);
  }
  button->setImage_forState(UIImage::imageNamed(playing ? "video_control_btn_pause.png" : "video_control_btn_play.png"),
                            UIControlStateNormal);
}

void RadioPlayBand::selectCurrentStation(const std::shared_ptr<UITableView>& table,
                                         const std::shared_ptr<XBTableSection>& section,
                                         std::optional<NSIndexPath>& curpath) {
  // Deselects first, so with no match curpath still names the old row but nothing stays selected.
  if (curpath) table->deselectRowAtIndexPath_animated(*curpath, false);
  auto current = CustomPlayer::sharedInstance()->playobj();
  if (!section || !current) return;
  // Walks from the last row upward, so the lowest matching row is the one selected.
  for (long row = static_cast<long>(section->rows.size()) - 1; row >= 0; --row) {
    auto station = std::dynamic_pointer_cast<VQLiveObj>(section->rows[static_cast<std::size_t>(row)]);
    if (!station || !station->isEqual(current.get())) continue;
    curpath = NSIndexPath::indexPathForRow_inSection(row, 0);
    table->selectRowAtIndexPath_animated_scrollPosition(curpath, false, UITableViewScrollPositionNone);
    return;
  }
}

bool RadioPlayBand::togglePlayback() {
  auto player = CustomPlayer::sharedInstance();
  // With no station nothing changes and the caller gets false.
  if (!player->playobj()) return false;
  if (player->isPlaying()) {
    player->pause();
  } else {
    player->play();
  }
  return true;
}
