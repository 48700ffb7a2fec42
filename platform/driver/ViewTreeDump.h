#pragma once

#include <memory>
#include <string>

class UIView;

// Writes a view tree as indented text, one view a line: class, frame in the
// superview's coordinates, what it shows (text, title, placeholder, image
// name), and marks (#identifier, selected, highlighted, disabled, editing,
// hidden). A button's own title label and image views are folded into its
// line. Tests assert on it; people read it in the terminal.
struct ViewTreeDumpOptions {
  bool includeHidden = false;  // hidden views (and their subtrees) too
  int maxDepth = 64;
  bool frames = true;
};

namespace ViewTreeDump {
// One view and its subtree, starting at the indentation level.
std::string dump(const std::shared_ptr<UIView>& view, const ViewTreeDumpOptions& options = {}, int level = 0);
// One view's line without indentation: class, the frame text when given,
// what it shows and its marks.
std::string line(const UIView& view, const std::string& frame = "");
// The class name shown for a view ("UILabel").
std::string className(const UIView& view);
// The text a view shows ("" for none): a label's text, a button's current
// title, a text field's text (dots for secure entry) or placeholder, a text
// view's text.
std::string shownText(const UIView& view);
// Whether the view is a button's own title label or image view.
bool isButtonPart(const UIView& view);
// The names of the pictures a view shows (image view, button images, layer
// contents), space-separated.
std::string shownImageNames(const UIView& view);
}  // namespace ViewTreeDump
