/*
 * Turns a view and its subviews into indented text, one line per view: its class name, an optional
 * frame, the text or placeholder it shows, its image names, its accessibility identifier and state
 * flags. dump walks the tree depth first, indenting two spaces per level. It drops views deeper
 * than maxDepth, and hidden or near-transparent views with everything under them unless
 * includeHidden is set. It also skips a button's own title label, image view and background image
 * view, whose text and images the button's line already shows.
 */
#include "driver/ViewTreeDump.h"

#include <cstdio>
#include <sstream>

#include "foundation/NumberText.h"
#include "foundation/TypeName.h"
#include "graphics/UIImage.h"
#include "uikit/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKitInternal.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextInput.h"

namespace ViewTreeDump {

std::string className(const UIView& view) {
  std::string name = TypeName::ofObject(view);
  const std::string anon = "(anonymous namespace)::";
  // Only the first occurrence of the prefix is erased, so "(anonymous namespace)::Row" becomes
  // "Row".
  if (auto at = name.find(anon); at != std::string::npos) name.erase(at, anon.size());
  return name;
}

std::string shownText(const UIView& view) {
  // A button with no current title gives an empty string, which the caller treats as no text.
  if (auto* label = dynamic_cast<const UILabel*>(&view)) return label->text();
  if (auto* button = dynamic_cast<const UIButton*>(&view)) return button->currentTitle().value_or("");
  if (auto* input = dynamic_cast<const UITextInput*>(&view)) return input->displayedText();
  return "";
}

namespace {
void addName(std::string& names, const std::shared_ptr<UIImage>& image) {
  // Null or unnamed images add nothing; named ones are joined with single spaces.
  if (!image || !image->name()) return;
  if (!names.empty()) names += " ";
  names += *image->name();
}

std::string fmt(double v) { return NumberText::general(v); }
}  // namespace

bool isButtonPart(const UIView& view) {
  // True only for the three image and title parts of the button directly holding the view; any
  // other subview of a button is still dumped.
  auto* parent = dynamic_cast<const UIButton*>(view.superviewPtr());
  if (!parent) return false;
  return static_cast<const UIView*>(parent->titleLabel().get()) == &view ||
         static_cast<const UIView*>(parent->imageView().get()) == &view ||
         static_cast<const UIView*>(parent->backgroundImageView().get()) == &view;
}

std::string shownImageNames(const UIView& view) {
  std::string names;
  if (auto* imageView = dynamic_cast<const UIImageView*>(&view)) addName(names, imageView->displayedImage());
  if (auto* button = dynamic_cast<const UIButton*>(&view)) {
    addName(names, button->currentImage());
    addName(names, button->currentBackgroundImage());
  }
  // Only a layer that already exists is read, and only its direct sublayers, so a name can repeat
  // when two sources hold the same named image.
  if (auto& layer = view.existingLayer()) {
    addName(names, layer->contents());
    for (auto& sub : layer->sublayers()) addName(names, sub->contents());
  }
  return names;
}

std::string line(const UIView& view, const std::string& frame) {
  std::ostringstream out;
  out << className(view);
  if (!frame.empty()) out << " " << frame;
  const std::string text = shownText(view);
  auto* input = dynamic_cast<const UITextInput*>(&view);
  // An empty field shows its placeholder.
  if (input && input->text().empty() && !text.empty()) {
    out << " placeholder \"" << text << "\"";
  } else if (!text.empty()) {
    out << " \"" << text << "\"";
  }
  const std::string images = shownImageNames(view);
  if (!images.empty()) out << " [image: " << images << "]";
  if (!view.accessibilityIdentifier().empty()) out << " #" << view.accessibilityIdentifier();
  if (auto* control = dynamic_cast<const UIControl*>(&view)) {
    if (control->isSelected()) out << " [selected]";
    if (control->isHighlighted()) out << " [highlighted]";
    if (!control->isEnabled()) out << " [disabled]";
  }
  if (auto* cell = dynamic_cast<const UITableViewCell*>(&view); cell && cell->isSelected()) out << " [selected]";
  if (input && input->isEditing()) out << " [editing]";
  if (view.isHidden()) out << " [hidden]";
  return out.str();
}

std::string dump(const std::shared_ptr<UIView>& view, const ViewTreeDumpOptions& options, int level) {
  if (!view || level > options.maxDepth) return "";
  // Returning here drops the view's whole subtree, not only its own line.
  if (!options.includeHidden && (view->isHidden() || view->alpha() < 0.01)) return "";
  std::ostringstream out;
  std::string frame;
  if (options.frames) {
    const CGRect f = view->frame();
    // A frame at x 10, y 20, 100 by 44 prints as "(10 20; 100 44)".
    frame = "(" + fmt(f.origin.x) + " " + fmt(f.origin.y) + "; " + fmt(f.size.width) + " " + fmt(f.size.height) + ")";
  }
  out << std::string(static_cast<std::size_t>(level) * 2, ' ') << line(*view, frame);
  out << "\n";
  for (const auto& sub : view->subviews()) {
    if (isButtonPart(*sub)) continue;
    out << dump(sub, options, level + 1);
  }
  return out.str();
}

}  // namespace ViewTreeDump
