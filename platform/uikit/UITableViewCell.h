#pragma once

#include <memory>
#include <optional>
#include <string>

#include "uikit/UIView.h"

class UIButton;
class UIImageView;
class UILabel;
class UITableView;

enum UITableViewCellStyle {
  UITableViewCellStyleDefault = 0,
  UITableViewCellStyleValue1 = 1,
  UITableViewCellStyleValue2 = 2,
  UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellAccessoryType {
  UITableViewCellAccessoryNone = 0,
  UITableViewCellAccessoryDisclosureIndicator = 1,
  UITableViewCellAccessoryDetailDisclosureButton = 2,
  UITableViewCellAccessoryCheckmark = 3,
  UITableViewCellAccessoryDetailButton = 4,
};

enum UITableViewCellSelectionStyle {
  UITableViewCellSelectionStyleNone = 0,
  UITableViewCellSelectionStyleBlue = 1,
  UITableViewCellSelectionStyleGray = 2,
  UITableViewCellSelectionStyleDefault = 3,
};

enum UITableViewCellEditingStyle {
  UITableViewCellEditingStyleNone = 0,
  UITableViewCellEditingStyleDelete = 1,
  UITableViewCellEditingStyleInsert = 2,
};

// A row of a table: a content view (where subclasses put their views) with
// the style's image view, text label and detail label (the default style
// has no detail label), an accessory on the right, selection and highlight.
// A tap on the row selects it in its table. In a table that is editing, a
// deletable row shows a round red editing control on its left; a tap on it,
// or a left swipe across the row, shows the red "删除" button on the right,
// whose tap deletes the row (a right swipe or a tap on the row hides it).
class UITableViewCell : public UIView {
 public:
  UITableViewCell();
  UITableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

  UITableViewCellStyle style() const { return style_; }
  const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }

  std::shared_ptr<UIView> contentView() const { return contentView_; }
  std::shared_ptr<UILabel> textLabel() const { return textLabel_; }
  // nullptr for the default style.
  std::shared_ptr<UILabel> detailTextLabel() const { return detailTextLabel_; }
  std::shared_ptr<UIImageView> imageView() const { return imageView_; }

  UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(UITableViewCellAccessoryType type);
  // A custom accessory (replaces the accessory type's).
  const std::shared_ptr<UIView>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<UIView> view);
  // The view shown as accessory now (custom or the type's), or nullptr.
  std::shared_ptr<UIView> shownAccessoryView() const;
  UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
  const std::shared_ptr<UIView>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<UIView> view);
  UIEdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(UIEdgeInsets inset) { separatorInset_ = inset; }

  bool isSelected() const { return selected_; }
  virtual void setSelected_animated(bool selected, bool animated);
  virtual void setHighlighted_animated(bool highlighted, bool animated);
  virtual void setEditing_animated(bool editing, bool animated);

  // The editing control (shown while editing a deletable row), and the
  // delete button (nullptr until first shown).
  const std::shared_ptr<UIButton>& editingControl() const { return editingControl_; }
  bool isShowingDeleteConfirmation() const { return showingDelete_; }

  // Used by the table: the row's editing style while the table edits.
  void setEditingStyleForTable(UITableViewCellEditingStyle style);
  void showDeleteConfirmation(const std::string& title);
  void hideDeleteConfirmation();

  // Called when the table hands the cell out again for another row; the
  // base clears the selection and highlight. Overrides call the base.
  virtual void prepareForReuse();

  // The table showing this cell, or nullptr.
  UITableView* tableViewPtr() const;

  void layoutSubviews() override;
  void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  std::string description() const override;

  // Drawing (ViewDrawing.h):
  void drawOverSubviews(ViewDrawing& drawing) const override;

 private:
  void updateAccessory();
  UITableViewCellStyle style_ = UITableViewCellStyleDefault;
  std::optional<std::string> reuseIdentifier_;
  void highlightContent();
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UILabel> textLabel_;
  std::shared_ptr<UILabel> detailTextLabel_;
  std::shared_ptr<UIImageView> imageView_;
  UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryNone;
  std::shared_ptr<UIView> accessoryView_;
  std::shared_ptr<UIView> typeAccessory_;
  UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleBlue;
  std::shared_ptr<UIView> backgroundView_;
  std::shared_ptr<UIView> selectedBackgroundView_;
  UIEdgeInsets separatorInset_{0, 15, 0, 0};
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  bool touchMoved_ = false;
  CGPoint touchStart_{};
  UITableViewCellEditingStyle editingStyle_ = UITableViewCellEditingStyleNone;
  std::shared_ptr<UIButton> editingControl_;
  std::shared_ptr<UIButton> deleteButton_;
  bool showingDelete_ = false;
};
