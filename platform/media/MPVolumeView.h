#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/CallRecord.h"
#include "uikit/UIView.h"

class UIButton;

// Stand-in for the volume view: a volume slider (not drawn) and the route
// button (accessibility identifier "AirPlay"). A tap on the route button
// opens the route picker, as the platform does:
// - on a phone, an action sheet of the routes in a window of its own, which
//   becomes the key window; when the sheet is answered that window resigns
//   key before the sheet goes, then hides;
// - on a tablet, a popover: a sublayer named "MPRoutePickerPopover" on the
//   application window's layer, with the same sheet of routes; answering it
//   removes the sublayer.
// The chosen route is recorded. Main thread only.
class MPVolumeView : public UIView {
 public:
  MPVolumeView();
  explicit MPVolumeView(const CGRect& frame);

  void setShowsRouteButton(bool shows);
  bool showsVolumeSlider() const { return showsVolumeSlider_; }
  void setShowsVolumeSlider(bool shows) { showsVolumeSlider_ = shows; }
  const std::shared_ptr<UIButton>& routeButton() const { return routeButton_; }

  void layoutSubviews() override;

  // Opens the route picker (what a tap on the route button does).
  void showRoutePicker();

  // --- For tests and a person ---
  // The route chosen last ("iPhone" until one is chosen).
  static std::string currentRoute();
  // What the pickers did: "picker phone", "picker tablet", "route NAME", "cancel".
  static CallRecord& routeRecord();
  // Back to the default routes and route; the record is cleared and open
  // pickers are forgotten.
  static void resetForTesting();

  static constexpr const char* kPopoverLayerName = "MPRoutePickerPopover";

 private:
  void setUp();
  std::shared_ptr<UIButton> routeButton_;
  bool showsVolumeSlider_ = true;
};
