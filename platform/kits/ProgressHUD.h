#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UIView.h"

class UIActivityIndicatorView;
class UIColor;
class UIFont;
class UILabel;

// What the overlay's panel shows above its texts.
enum ProgressHUDMode {
  ProgressHUDModeIndeterminate = 0,  // a turning activity wheel
  ProgressHUDModeText = 1,           // the texts only
  ProgressHUDModeCustomView = 2,     // the custom view
};

// A progress and message overlay: a view covering its host view (a screen's
// view or a window) with a rounded dark panel in the middle that holds an
// activity wheel or a custom view, a message line and a detail text.
//
// The overlay takes touches by default, so the screen below waits; with
// user interaction off, taps pass through to the views beneath. Showing and
// hiding fade the overlay (0.3 s on the run loop's clock; the values apply at
// once, so it is out of sight as soon as hiding starts). A delayed hide runs
// in every run-loop mode, also while the user drags. With
// removeFromSuperViewOnHide, the overlay leaves its host once hidden.
//
// Every overlay that shows is recorded: visibleHUDs() lists them, front to
// back per host, and describeVisibleHUDs() writes them as text, so that
// tests and the terminal view can tell what a person sees.
class ProgressHUD : public UIView {
 public:
  ProgressHUD();
  explicit ProgressHUD(const CGRect& frame);
  ~ProgressHUD() override;

  // A new overlay the size of the view (not yet added or shown).
  static std::shared_ptr<ProgressHUD> HUDWithView(const std::shared_ptr<UIView>& view);
  // A new overlay added on top of the view and shown; removed from the view
  // once hidden. nullptr without a view.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo_animated(const std::shared_ptr<UIView>& view, bool animated);
  // Hides the frontmost overlay directly on the view and removes it once
  // hidden; answers whether there was one.
  static bool hideHUDForView_animated(const std::shared_ptr<UIView>& view, bool animated);
  // Hides every overlay directly on the view and removes each once hidden;
  // answers how many there were.
  static long hideAllHUDsForView_animated(const std::shared_ptr<UIView>& view, bool animated);
  // The frontmost overlay directly on the view, or nullptr.
  static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<UIView>& view);
  // Every overlay directly on the view, back to front.
  static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const std::shared_ptr<UIView>& view);

  // --- Showing ---
  // Fades in (at once without animation).
  void show(bool animated);
  // Fades out; then removed from the host when removeFromSuperViewOnHide.
  void hide(bool animated);
  // hide(animated) after the seconds on the run loop's clock.
  void hide_afterDelay(bool animated, double delay);
  // Shown and not hiding.
  bool isShowing() const { return showing_; }

  // --- Content ---
  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode mode);
  // The message line (one line; "" for none).
  const std::string& labelText() const { return labelText_; }
  void setLabelText(std::string text);
  // Default: bold system font of 16 points.
  const std::shared_ptr<UIFont>& labelFont() const { return labelFont_; }
  void setLabelFont(std::shared_ptr<UIFont> font);
  // The detail text under the message, wrapped over several lines ("" for none).
  const std::string& detailsLabelText() const { return detailsLabelText_; }
  void setDetailsLabelText(std::string text);
  // Default: bold system font of 12 points.
  const std::shared_ptr<UIFont>& detailsLabelFont() const { return detailsLabelFont_; }
  void setDetailsLabelFont(std::shared_ptr<UIFont> font);
  // The view shown in custom-view mode (an image view, say).
  const std::shared_ptr<UIView>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<UIView> view);

  // --- Look ---
  // Opacity of the black panel (default 0.8); ignored while a colour is set.
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  // The panel is at least this size (default zero).
  CGSize minSize() const { return minSize_; }
  void setMinSize(CGSize size);
  // Makes the panel as high as it is wide, or the reverse (default off).
  void setSquare(bool square);
  // Offset of the panel from the middle of the overlay (default 0, 0).
  void setYOffset(double y);
  // Whether the overlay leaves its host once hidden (default false).
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

  // --- Parts (for tests and drawing) ---
  const std::shared_ptr<UIView>& panelView() const { return panel_; }
  const std::shared_ptr<UILabel>& label() const { return label_; }
  const std::shared_ptr<UILabel>& detailsLabel() const { return detailsLabel_; }
  const std::shared_ptr<UIActivityIndicatorView>& indicator() const { return indicator_; }

  // --- What shows ---
  // Overlays that show now: shown, not hiding, in a visible window. Sorted
  // by window back to front, and within a host back to front.
  static std::vector<std::shared_ptr<ProgressHUD>> visibleHUDs();
  // One line per visible overlay: ProgressHUD "message" "detail" (with
  // [wheel] or [custom] for the other modes); "" when none shows.
  static std::string describeVisibleHUDs();

  void layoutSubviews() override;
  void didMoveToSuperview() override;
  std::string description() const override;

 private:
  void setUp();
  void updateIndicator();
  void updatePanelColor();
  void finishHiding(unsigned long generation);

  ProgressHUDMode mode_ = ProgressHUDModeIndeterminate;
  std::string labelText_;
  std::string detailsLabelText_;
  std::shared_ptr<UIFont> labelFont_;
  std::shared_ptr<UIFont> detailsLabelFont_;
  std::shared_ptr<UIView> customView_;
  double opacity_ = 0.8;
  std::shared_ptr<UIColor> color_;
  CGSize minSize_{};
  bool square_ = false;
  double margin_ = 20;
  double xOffset_ = 0, yOffset_ = 0;
  bool removeOnHide_ = false;

  std::shared_ptr<UIView> panel_;
  std::shared_ptr<UILabel> label_;
  std::shared_ptr<UILabel> detailsLabel_;
  std::shared_ptr<UIActivityIndicatorView> indicator_;
  // The view now in the panel above the texts (the wheel or the custom view).
  std::shared_ptr<UIView> topView_;

  bool showing_ = false;
  // Counts show and hide calls, so that a fade that ends after a later show
  // does not hide the overlay again.
  unsigned long generation_ = 0;
};
