/*
 * Builds a table row view. A content view fills the cell and holds an image view, a text label
 * and, in every style but the default, a detail label; the accessory, editing control, delete
 * button and selected background are direct subviews of the cell. The cell finds its table by
 * walking up its superviews, and it passes touches, accessory taps and delete requests to that
 * table, which calls back into the selection, highlight, editing and delete-confirmation setters.
 * Layout places the accessory on the right, the editing control on the left and the delete button
 * over the right edge, then fits the content view and the style's labels into the space that is
 * left. Button callbacks capture a raw pointer for the call and a weak reference to check that the
 * cell still exists, so they do nothing once the cell is gone.
 */
#include "uikit/UITableViewCell.h"

#include <algorithm>

#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "uikit/CALayer.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITouch.h"

namespace {
// Room kept on the left for the editing control: the control sits at x 8 with width 24, and the
// content starts at 38.
constexpr double kTableCellEditingInset = 38;
// Width of the delete button; outside editing it is also how far the content slides left.
constexpr double kTableCellDeleteWidth = 74;
// How far a finger must move sideways, more than up or down, to be a swipe.
constexpr double kTableCellSwipeDistance = 30;
}  // namespace

UITableViewCell::UITableViewCell() : UITableViewCell(UITableViewCellStyleDefault, std::nullopt) {}

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(UIColor::whiteColor());
  contentView_ = std::make_shared<UIView>(bounds());
  contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  addSubview(contentView_);
  imageView_ = std::make_shared<UIImageView>();
  contentView_->addSubview(imageView_);
  textLabel_ = std::make_shared<UILabel>();
  textLabel_->setFont(UIFont::systemFontOfSize(17));
  contentView_->addSubview(textLabel_);
  // Default-style cells have no detail label, so every later use of detailTextLabel_ checks it for
  // null first.
  if (style != UITableViewCellStyleDefault) {
    detailTextLabel_ = std::make_shared<UILabel>();
    switch (style) {
      case UITableViewCellStyleValue1:
        detailTextLabel_->setFont(UIFont::systemFontOfSize(17));
        detailTextLabel_->setTextColor(UIColorRGB255(142, 142, 147));
        detailTextLabel_->setTextAlignment(NSTextAlignmentRight);
        break;
      case UITableViewCellStyleValue2:
        textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
        textLabel_->setTextColor(UIColorRGB255(0, 122, 255));
        textLabel_->setTextAlignment(NSTextAlignmentRight);
        detailTextLabel_->setFont(UIFont::systemFontOfSize(15));
        break;
      // Every style other than Value1 and Value2, Subtitle included, gets a 12-point detail label.
      default:
        detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
        break;
    }
    contentView_->addSubview(detailTextLabel_);
  }
}

// Returns the nearest UITableView ancestor, not only a direct parent; callers skip their work when
// this is nullptr.
UITableView* UITableViewCell::tableViewPtr() const {
  for (UIView* v = superviewPtr(); v; v = v->superviewPtr()) {
    if (auto* table = dynamic_cast<UITableView*>(v)) return table;
  }
  return nullptr;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
  accessoryType_ = type;
  updateAccessory();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
  // The old view is removed only while this cell is still its superview, so a view already moved
  // elsewhere is not pulled out.
  if (accessoryView_ && accessoryView_->superviewPtr() == this) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  updateAccessory();
}

// A custom accessory view takes priority over the one built from the accessory type.
std::shared_ptr<UIView> UITableViewCell::shownAccessoryView() const {
  return accessoryView_ ? accessoryView_ : typeAccessory_;
}

void UITableViewCell::updateAccessory() {
  // The type-built accessory is dropped and rebuilt on every call, so switching types never leaves
  // two accessories behind.
  if (typeAccessory_ && typeAccessory_->superviewPtr() == this) typeAccessory_->removeFromSuperview();
  typeAccessory_ = nullptr;
  // While a custom view is set, accessoryType_ is kept but nothing is built from it.
  if (accessoryView_) {
    addSubview(accessoryView_);
  } else {
    switch (accessoryType_) {
      case UITableViewCellAccessoryDisclosureIndicator:
      case UITableViewCellAccessoryCheckmark: {
        const bool disclosure = accessoryType_ == UITableViewCellAccessoryDisclosureIndicator;
        // The check mark is a wider glyph than the chevron: room for it whole.
        auto mark = std::make_shared<UILabel>(CGRectMake(0, 0, disclosure ? 10 : 20, 20));
        mark->setText(disclosure ? "›" : "✓");
        mark->setTextColor(disclosure ? UIColorRGB255(199, 199, 204) : tintColor());
        mark->setAccessibilityIdentifier(disclosure ? "disclosure-indicator" : "checkmark");
        typeAccessory_ = mark;
        break;
      }
      case UITableViewCellAccessoryDetailDisclosureButton:
      case UITableViewCellAccessoryDetailButton: {
        auto button = UIButton::buttonWithType(UIButtonTypeSystem);
        button->setTitle_forState(std::string("ⓘ"), UIControlStateNormal);
        button->setFrame(CGRectMake(0, 0, 22, 22));
        button->setAccessibilityIdentifier("detail-button");
        UITableViewCell* raw = this;
        std::weak_ptr<NSObject> weak = weak_from_this();
        // The weak pointer is only locked to check that the cell is still alive and to keep it
        // alive during the call; the table is looked up at tap time.
        button->addTargetAction_forControlEvents(UITargetAction::makeBlock([raw, weak](const auto&) {
                                                   auto keep = weak.lock();
                                                   if (!keep) return;
                                                   if (auto* table = raw->tableViewPtr())
                                                     table->cellAccessoryTapped(*raw);
                                                 }),
                                                 UIControlEventTouchUpInside);
        typeAccessory_ = button;
        break;
      }
      default:
        break;
    }
    if (typeAccessory_) addSubview(typeAccessory_);
  }
  setNeedsLayout();
}

void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
  if (selectedBackgroundView_ && selectedBackgroundView_->superviewPtr() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }
  selectedBackgroundView_ = std::move(view);
  setNeedsLayout();
}

namespace {

// Labels and image views of a cell's content follow its selection.
void tableCellHighlightSubtree(UIView& view, bool on) {
  if (auto* label = dynamic_cast<UILabel*>(&view)) label->setHighlighted(on);
  if (auto* image = dynamic_cast<UIImageView*>(&view)) image->setHighlighted(on);
  for (const auto& sub : view.subviews())
    if (sub) tableCellHighlightSubtree(*sub, on);
}

}  // namespace

void UITableViewCell::highlightContent() {
  // The highlighted look stays on while either flag is set; for example, deselecting during a
  // press keeps the content highlighted.
  const bool on = selected_ || highlighted_;
  // These are set directly because they may have been moved out of the content view, where the
  // subtree walk would miss them.
  textLabel_->setHighlighted(on);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(on);
  imageView_->setHighlighted(on);
  if (contentView_) tableCellHighlightSubtree(*contentView_, on);
}

// The animated flag is ignored; the state applies at once, and its look is applied on the next
// layout.
void UITableViewCell::setSelected_animated(bool selected, bool) {
  selected_ = selected;
  highlightContent();
  setNeedsLayout();
}

void UITableViewCell::setHighlighted_animated(bool highlighted, bool) {
  highlighted_ = highlighted;
  highlightContent();
  setNeedsLayout();
}

void UITableViewCell::setEditing_animated(bool editing, bool) {
  editing_ = editing;
  // Leaving editing clears the style, so the table must call setEditingStyleForTable again before
  // the next setEditing(true) if the control is to appear.
  if (!editing) editingStyle_ = UITableViewCellEditingStyleNone;
  // Any change of editing mode closes an open delete button.
  hideDeleteConfirmation();
  const bool control = editing_ && editingStyle_ == UITableViewCellEditingStyleDelete;
  // The control is created once and kept; later calls only add it to or remove it from the cell.
  if (control && !editingControl_) {
    editingControl_ = UIButton::buttonWithType(UIButtonTypeCustom);
    editingControl_->setFrame(CGRectMake(0, 0, 24, 24));
    editingControl_->setBackgroundColor(UIColorRGB255(255, 59, 48));
    editingControl_->layer()->setCornerRadius(12);
    editingControl_->setTitle_forState(std::string("−"), UIControlStateNormal);
    editingControl_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    editingControl_->setAccessibilityIdentifier("editing-control");
    UITableViewCell* raw = this;
    std::weak_ptr<NSObject> weak = weak_from_this();
    editingControl_->addTargetAction_forControlEvents(UITargetAction::makeBlock([raw, weak](const auto&) {
                                                        auto keep = weak.lock();
                                                        if (!keep) return;
                                                        if (auto* table = raw->tableViewPtr()) {
                                                          table->cellAskedForDeleteConfirmation(*raw);
                                                        }
                                                      }),
                                                      UIControlEventTouchUpInside);
  }
  if (control && editingControl_->superviewPtr() != this) addSubview(editingControl_);
  if (!control && editingControl_ && editingControl_->superviewPtr() == this) editingControl_->removeFromSuperview();
  setNeedsLayout();
}

// Takes effect only on the next setEditing_animated call, which decides from it whether the
// control is shown.
void UITableViewCell::setEditingStyleForTable(UITableViewCellEditingStyle style) { editingStyle_ = style; }

// The button is created lazily and reused; its title is set on every call, so the table can change
// it for each row.
void UITableViewCell::showDeleteConfirmation(const std::string& title) {
  if (!deleteButton_) {
    deleteButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    deleteButton_->setBackgroundColor(UIColorRGB255(255, 59, 48));
    deleteButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    deleteButton_->setAccessibilityIdentifier("delete-confirmation");
    UITableViewCell* raw = this;
    std::weak_ptr<NSObject> weak = weak_from_this();
    deleteButton_->addTargetAction_forControlEvents(UITargetAction::makeBlock([raw, weak](const auto&) {
                                                      auto keep = weak.lock();
                                                      if (!keep) return;
                                                      if (auto* table = raw->tableViewPtr()) {
                                                        table->cellDeleteConfirmed(*raw);
                                                      }
                                                    }),
                                                    UIControlEventTouchUpInside);
  }
  deleteButton_->setTitle_forState(title, UIControlStateNormal);
  if (deleteButton_->superviewPtr() != this) addSubview(deleteButton_);
  showingDelete_ = true;
  setNeedsLayout();
}

void UITableViewCell::hideDeleteConfirmation() {
  // Returns early when no button is shown, so the calls from setEditing_animated and
  // prepareForReuse cost nothing in that case.
  if (!showingDelete_) return;
  showingDelete_ = false;
  if (deleteButton_ && deleteButton_->superviewPtr() == this) deleteButton_->removeFromSuperview();
  setNeedsLayout();
}

// Clears the highlight, selection and delete button before a pooled cell is reused; text,
// accessory and editing state stay as they are.
void UITableViewCell::prepareForReuse() {
  setHighlighted_animated(false, false);
  setSelected_animated(false, false);
  hideDeleteConfirmation();
}

void UITableViewCell::layoutSubviews() {
  UIView::layoutSubviews();
  const double w = bounds().size.width, h = bounds().size.height;
  if (backgroundView_) backgroundView_->setFrame(bounds());
  // Selection style none hides only the gray background; highlightContent still highlights the
  // labels.
  const bool showSelected = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
  if (showSelected) {
    if (!selectedBackgroundView_) {
      selectedBackgroundView_ = std::make_shared<UIView>();
      selectedBackgroundView_->setBackgroundColor(UIColorRGB255(217, 217, 217));
    }
    selectedBackgroundView_->setFrame(bounds());
    if (selectedBackgroundView_->superviewPtr() != this) {
      // Inserted at index 1 when a background view is set, otherwise at the bottom, so it lies
      // beneath the content view added in the constructor.
      insertSubview_atIndex(selectedBackgroundView_, backgroundView_ ? 1 : 0);
    }
  } else if (selectedBackgroundView_ && selectedBackgroundView_->superviewPtr() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }

  double contentWidth = w;
  if (auto accessory = shownAccessoryView()) {
    const CGRect f = accessory->frame();
    // The accessory keeps its own size, sits 15 points from the right edge and is centered
    // vertically; the content ends 8 points before it. For example, with w 320 and a 10-wide
    // chevron, x is 295 and contentWidth is 287.
    const double x = w - 15 - f.size.width;
    accessory->setFrame(CGRectMake(x, (h - f.size.height) / 2, f.size.width, f.size.height));
    contentWidth = std::max(0.0, x - 8);
  }
  double contentX = 0;
  if (editingControl_ && editingControl_->superviewPtr() == this) {
    editingControl_->setFrame(CGRectMake(8, (h - 24) / 2, 24, 24));
    contentX = kTableCellEditingInset;
    // Continuing the example, the content starts at 38 and narrows from 287 to 249.
    contentWidth = std::max(0.0, contentWidth - kTableCellEditingInset);
  }
  if (showingDelete_ && deleteButton_) {
    deleteButton_->setFrame(CGRectMake(w - kTableCellDeleteWidth, 0, kTableCellDeleteWidth, h));
    // Brought to the front so the button covers the content and the accessory. With w 320, the
    // button spans x 246 to 320 at full height.
    bringSubviewToFront(deleteButton_);
    // Outside editing the row slides left to make room; in editing it narrows.
    if (contentX == 0)
      contentX = -kTableCellDeleteWidth;
    else
      contentWidth = std::max(0.0, contentWidth - kTableCellDeleteWidth);
  }
  contentView_->setFrame(CGRectMake(contentX, 0, contentWidth, h));

  // The style's views, while they are still in the content view.
  const bool ownImage = imageView_->superviewPtr() == contentView_.get();
  double textX = 15;
  if (ownImage) {
    if (auto image = imageView_->image()) {
      // The image keeps its natural width; only its height is capped at the row height. The text
      // starts 15 points after the image, so a 29-wide image gives textX 59.
      CGSize s = imageView_->sizeThatFits(CGSizeZero);
      s.height = std::min(s.height, h);
      imageView_->setFrame(CGRectMake(15, (h - s.height) / 2, s.width, s.height));
      textX = 15 + s.width + 15;
      imageView_->setHidden(false);
    } else {
      imageView_->setHidden(true);
    }
  }
  // Right margin of 15 inside the content view; every style measures its widths against this
  // value.
  const double right = contentWidth - 15;
  const bool ownText = textLabel_->superviewPtr() == contentView_.get();
  const bool ownDetail = detailTextLabel_ && detailTextLabel_->superviewPtr() == contentView_.get();
  switch (style_) {
    case UITableViewCellStyleValue1: {
      const CGSize d = ownDetail ? detailTextLabel_->sizeThatFits(CGSizeZero) : CGSizeZero;
      const CGSize t = ownText ? textLabel_->sizeThatFits(CGSizeZero) : CGSizeZero;
      // The detail label is sized first, at up to its natural width, and the text gets what
      // remains less an 8-point gap. With right 305, textX 15 and a 60-wide detail, the text may
      // be at most 222 wide.
      const double detailWidth = std::min(d.width, std::max(0.0, right - textX));
      const double textWidth =
          std::min(t.width, std::max(0.0, right - textX - detailWidth - (detailWidth > 0 ? 8 : 0)));
      if (ownText) textLabel_->setFrame(CGRectMake(textX, (h - t.height) / 2, textWidth, t.height));
      if (ownDetail)
        detailTextLabel_->setFrame(CGRectMake(right - detailWidth, (h - d.height) / 2, detailWidth, d.height));
      break;
    }
    case UITableViewCellStyleValue2: {
      const CGSize t = ownText ? textLabel_->sizeThatFits(CGSizeZero) : CGSizeZero;
      const CGSize d = ownDetail ? detailTextLabel_->sizeThatFits(CGSizeZero) : CGSizeZero;
      // Value2 gives the text a fixed 67-point column; the detail label starts 6 points after it
      // and runs to the right margin.
      if (ownText) textLabel_->setFrame(CGRectMake(textX, (h - t.height) / 2, 67, t.height));
      if (ownDetail) {
        const double x = textX + 67 + 6;
        detailTextLabel_->setFrame(CGRectMake(x, (h - d.height) / 2, std::max(0.0, right - x), d.height));
      }
      break;
    }
    case UITableViewCellStyleSubtitle: {
      const CGSize t = ownText ? textLabel_->sizeThatFits(CGSizeZero) : CGSizeZero;
      const CGSize d = ownDetail ? detailTextLabel_->sizeThatFits(CGSizeZero) : CGSizeZero;
      // The text and detail labels are stacked, and the pair is centered vertically as a block.
      const double top = (h - t.height - d.height) / 2;
      if (ownText) textLabel_->setFrame(CGRectMake(textX, top, std::max(0.0, right - textX), t.height));
      if (ownDetail) {
        detailTextLabel_->setFrame(CGRectMake(textX, top + t.height, std::max(0.0, right - textX), d.height));
      }
      break;
    }
    default:
      // The default style's label spans the full row height rather than being sized to its text.
      if (ownText) textLabel_->setFrame(CGRectMake(textX, 0, std::max(0.0, right - textX), h));
      break;
  }
}

void UITableViewCell::touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
  // Each touch starts unmoved; the start point is in window coordinates, like the end point it is
  // compared with.
  touchMoved_ = false;
  if (!touches.empty()) touchStart_ = touches.front()->locationInView(nullptr);
  if (auto* table = tableViewPtr()) table->cellTouchBegan(*this);
}

void UITableViewCell::touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
  // Only the first touch counts, and once the touch is marked moved it stays moved until it ends.
  if (touches.empty() || touchMoved_) return;
  const CGPoint now = touches.front()->locationInView(nullptr);
  const CGPoint before = touches.front()->previousLocationInView(nullptr);
  // Compares consecutive samples, not the distance from the start. A step of 6 across and 5 down
  // gives 11 and marks the touch moved, while a slow drag in small steps never does.
  if (std::abs(now.x - before.x) + std::abs(now.y - before.y) > 10) {
    touchMoved_ = true;
    // A touch that has moved is no longer a tap, so the press highlight is dropped.
    setHighlighted_animated(false, false);
  }
}

void UITableViewCell::touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>&) {
  // Holds a strong reference for the rest of the method, so the cell outlives anything the table's
  // calls release.
  auto keep = weak_from_this().lock();
  auto* table = tableViewPtr();
  if (!table) return;
  if (!touches.empty()) {
    const CGPoint end = touches.front()->locationInView(nullptr);
    const double dx = end.x - touchStart_.x, dy = end.y - touchStart_.y;
    // A swipe needs at least 30 points of sideways travel from the start, more than the vertical
    // travel. For example, dx −40 and dy 10 is a left swipe. A left swipe outside editing asks for
    // the delete button, and a right swipe hides it.
    if (std::abs(dx) >= kTableCellSwipeDistance && std::abs(dx) > std::abs(dy)) {
      table->cellTouchEnded(*this, false);
      if (dx < 0 && !editing_) table->cellAskedForDeleteConfirmation(*this);
      if (dx > 0) hideDeleteConfirmation();
      return;
    }
  }
  if (showingDelete_ && !touchMoved_) {
    // A tap on a row showing its delete button only hides the button.
    table->cellTouchEnded(*this, false);
    hideDeleteConfirmation();
    return;
  }
  // Counts as a tap only if no single step moved more than 10 points.
  table->cellTouchEnded(*this, !touchMoved_);
}

// A cancelled touch never counts as a tap.
void UITableViewCell::touchesCancelled_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
  auto keep = weak_from_this().lock();
  if (auto* table = tableViewPtr()) table->cellTouchEnded(*this, false);
}

std::string UITableViewCell::description() const {
  std::string d = UIView::description();
  // The reuse identifier is appended only when the cell has one.
  if (reuseIdentifier_) d += " reuseIdentifier = " + *reuseIdentifier_;
  return d;
}
