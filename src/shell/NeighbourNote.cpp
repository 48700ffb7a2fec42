/*
 * Shows one note label at the top of a controller's view, found again through its accessibility
 * identifier. The first call adds the label, and later calls only change its text, so repeated
 * calls never stack labels.
 */
#include "shell/NeighbourNote.h"

#include "graphics/UIColor.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"

namespace NeighbourNote {

void show(UIViewController& controller, const std::string& text) {
  auto view = controller.view();
  for (auto& sub : view->subviews()) {
    // Only direct subviews are searched; if the view with the identifier is not a UILabel, the
    // call returns and changes nothing.
    if (sub->accessibilityIdentifier() == "neighbour-note") {
      if (auto label = std::dynamic_pointer_cast<UILabel>(sub)) label->setText(text);
      return;
    }
  }
  auto label = std::make_shared<UILabel>();
  const double width = UIScreen::mainScreen()->bounds().size.width;
  // The label spans the screen less 10 points on each side, 60 high; with unlimited lines, text
  // past that height is clipped.
  label->setFrame(CGRectMake(10, 10, width - 20, 60));
  label->setNumberOfLines(0);
  label->setTextColor(UIColor::darkGrayColor());
  label->setText(text);
  label->setAccessibilityIdentifier("neighbour-note");
  view->addSubview(label);
}

}  // namespace NeighbourNote
