#pragma once
// The play band of the two radio lists: the disc that shows the current
// station's logo and turns while the radio plays, and the play/pause button
// over it, both following the radio player.
#include <memory>
#include <optional>

#include "uikit/NSIndexPath.h"

class FMPAImageView;
class UIButton;
class UITableView;
class XBTableSection;

namespace RadioPlayBand {

// The disc's turning animation.
inline constexpr const char* kAnimatedKey = "AnimatedKey";

// Adds the turning animation (one turn in 1.5 s, for ever) to the disc,
// standing still at angle 0.
void addTurning(const std::shared_ptr<FMPAImageView>& disc);
// The disc shows the current station's logo ("defaultimg" until it arrives).
void showStationLogo(const std::shared_ptr<FMPAImageView>& disc);
// The disc turns at a fifth of its speed while the radio plays and stands at
// its angle otherwise; the button shows pause while playing, else play.
void followPlayer(const std::shared_ptr<FMPAImageView>& disc, const std::shared_ptr<UIButton>& button);
// Deselects the row at `curpath`, then selects the lowest row of the current
// station (without scrolling) and keeps it in `curpath`.
void selectCurrentStation(const std::shared_ptr<UITableView>& table, const std::shared_ptr<XBTableSection>& section,
                          std::optional<NSIndexPath>& curpath);
// Pauses the playing station or plays the paused one; false (and nothing
// done) without a current station.
bool togglePlayback();

}  // namespace RadioPlayBand
