#pragma once

#include <memory>
#include <vector>

#include "uikit/UIButton.h"

class UIColor;

// A radio button: a round icon left of the title, filled with a dot while
// the button is selected. Buttons linked with setOtherButtons form one
// group in which at most one is selected: selecting one (by a tap or from
// code) deselects the others. A tap selects the tapped button before its
// touch-up-inside actions run; a tap on the selected button keeps it
// selected. The group holds its buttons weakly.
class RadioButton : public UIButton {
 public:
  RadioButton();
  explicit RadioButton(const CGRect& frame);
  ~RadioButton() override;

  // --- The group ---
  // Puts the buttons in this button's group (with the members of their own
  // groups). When more than one of them is selected, the first selected one
  // in the order [this, others...] stays selected.
  void setOtherButtons(const std::vector<std::shared_ptr<RadioButton>>& others);
  // The other living members of the group, in the order they joined.
  std::vector<std::shared_ptr<RadioButton>> otherButtons() const;
  // The selected button of the group (this one included), or nullptr.
  std::shared_ptr<RadioButton> selectedButton() const;

  // --- The icon ---
  // The ring's colour (default: black) and the dot's (default: the ring's).
  const std::shared_ptr<UIColor>& iconColor() const { return iconColor_; }
  void setIconColor(std::shared_ptr<UIColor> color);
  std::shared_ptr<UIColor> indicatorColor() const;
  void setIndicatorColor(std::shared_ptr<UIColor> color);
  // The icon's diameter (default 15) and the room between icon and title (default 5).
  double iconSize() const { return iconSize_; }

  void setSelected(bool selected) override;

 protected:
  void endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                      const std::shared_ptr<UIEvent>& event) override;

 private:
  struct Group;
  void setUpRadio();
  void updateIcons();

  std::shared_ptr<Group> group_;
  std::shared_ptr<UIColor> iconColor_;
  std::shared_ptr<UIColor> indicatorColor_;
  double iconSize_ = 15;
  double marginWidth_ = 5;
};
