/*
 * Computes where the parts of a grid row lie and draws them in a fixed order through the control's
 * painter. Horizontal positions start from the margin and add the indent, which depends on the
 * item's level, its visible children and the view mode, so drawing and geometry share the same
 * functions. Categories and sub-categories override the indent, the name's right edge or the
 * drawing order. An item without a control can still answer geometry, with default measures, but
 * it draws nothing and notifies no one.
 */
#include "propertygrid/GWCPropertyItem.h"

#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/GWCFeel.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyValue.h"

using platform::window::Rect;

// The gap in pixels before texts and glyphs, shared by all grids. It is read on each geometry
// call, so a change moves the rows at the next drawing.
int TextIndent = 0;

namespace {

constexpr int kGlyphSide = 9;

// One step of indentation: the glyph and the gaps around it.
int IndentStep() { return TextIndent + kGlyphSide; }

}  // namespace

// Also true for sub-categories, which derive from GWCCategoryItem; code that must tell them apart
// has to ask IsSubCategoryItem first. A null item gives false.
bool IsCategoryItem(const GWCPropertyItem* item) { return dynamic_cast<const GWCCategoryItem*>(item) != nullptr; }

bool IsSubCategoryItem(const GWCPropertyItem* item) { return dynamic_cast<const GWCSubCategoryItem*>(item) != nullptr; }

bool IsHotLinkItem(const GWCPropertyItem* item) { return dynamic_cast<const GWCHotLinkItem*>(item) != nullptr; }

// Looks at direct children and their own visible flag, not at whether this item is expanded. A
// collapsed parent therefore keeps its glyph and indent.
bool HasVisibleChildren(const GWCDeepIterator& it) {
  const GWCItemList* children = it.ChildrenOf();
  if (!children) return false;
  for (const GWCItemNode* n = children->First(); n != children->EndNode(); n = n->NextSibling()) {
    if (n->GetItem() && n->GetItem()->IsVisible()) return true;
  }
  return false;
}

GWCPropertyItem::GWCPropertyItem(int id)
    : id_(id), textColour_(platform::window::SysColour(platform::window::SystemColour::WindowText)) {}

GWCPropertyItem::~GWCPropertyItem() = default;

// The count starts at 0 and grows through AddRef. The item may be gone after this call, so the
// caller must not touch it again without holding another reference.
void GWCPropertyItem::Release() {
  if (--references_ <= 0) delete this;
}

int GWCPropertyItem::ViewMode() const { return control_ ? control_->GetViewMode() : GWCControl::kCategorized; }
int GWCPropertyItem::Margin() const { return control_ ? control_->GetMarginWidth() : 16; }
int GWCPropertyItem::RowHeight() const { return control_ ? control_->GetRowHeight() : 0; }

// In the categorized view a row with visible children moves one step further right, to make room
// for its glyph. With a step of 12, a level 1 parent gets 12, a level 1 leaf 0 and a level 2 leaf
// 12. The other views ignore the level and use at most one step.
int GWCPropertyItem::GetIndent(const GWCDeepIterator& it) const {
  const bool children = HasVisibleChildren(it);
  if (ViewMode() == GWCControl::kCategorized) {
    if (level_ == 0) return 0;
    return (children ? level_ : level_ - 1) * IndentStep();
  }
  return children || it.HasParent() ? IndentStep() : 0;
}

// The box leaves two pixels above and below: a row height of 17 gives a side of 13. It takes the
// place where the name would start, and GetNameRect moves the name past it.
Rect GWCPropertyItem::GetCheckBoxRect(const Rect& row, const GWCDeepIterator& it) const {
  const int side = RowHeight() - 4;
  const int left = row.left + Margin() + 1 + GetIndent(it) + TextIndent;
  return {left, row.top + 2, left + side, row.top + 2 + side};
}

Rect GWCPropertyItem::GetNameRect(const Rect& row, const GWCDeepIterator& it) const {
  int left = row.left + Margin() + 1 + GetIndent(it) + TextIndent;
  // With a step of 12 and a 13 pixel box, a level 1 parent's name moves from x = 32 to 32 + 13 + 3
  // = 48. The right edge stays at the name column.
  if (HasCheckBox()) left += RowHeight() - 4 + TextIndent;
  const int right = row.left + Margin() + (control_ ? control_->GetNameColumnWidth() : 0);
  return {left, row.top, right, row.bottom};
}

// The fill starts right after the margin whatever the indent is. The right edge comes from the
// virtual GetNameRect, so a sub-category without a divided column is filled across the row.
Rect GWCPropertyItem::GetNameCellRect(const Rect& row, const GWCDeepIterator& it) const {
  return {row.left + Margin() + 1, row.top, GetNameRect(row, it).right, row.bottom};
}

Rect GWCPropertyItem::GetGlyphRect(const Rect& row, const GWCDeepIterator&) const {
  int x;
  if (ViewMode() == GWCControl::kCategorized) {
    // At level 0 the glyph sits inside the margin: 16 - 3 - 9 = 4. At level 2 it starts at 16 + 12
    // + 3 + 1 = 32 and ends at 41, TextIndent before the name of a row with children.
    x = level_ == 0 ? Margin() - 3 - kGlyphSide : Margin() + IndentStep() * (level_ - 1) + TextIndent + 1;
  } else {
    x = Margin() + TextIndent + 1;
  }
  x += row.left;
  const int top = (row.top + row.bottom) / 2 - 4;
  return {x, top, x + kGlyphSide, top + kGlyphSide};
}

Rect GWCPropertyItem::GetValueRect(const Rect& row) const {
  const int name = control_ ? control_->GetNameColumnWidth() : 0;
  // The name column's line and the column beside it stay free: 150 + 16 + 2 = 168, while the line
  // is at 166.
  return {row.left + name + Margin() + 2, row.top, row.right, row.bottom};
}

bool GWCPropertyItem::OnSetCursor(Point, const Rect&, const GWCDeepIterator&) { return false; }

void GWCPropertyItem::OnClick(Point, const Rect&, const GWCDeepIterator&) {}

void GWCPropertyItem::SetName(const std::string& name) {
  name_ = name;
  if (control_) control_->InvalidateRows();
}

// The item owns the value, and the previous one is destroyed here, so pointers from an earlier
// GetValue become invalid. Nothing is repainted.
void GWCPropertyItem::SetValue(std::unique_ptr<GWCPropertyValue> value) { value_ = std::move(value); }

int GWCPropertyItem::GetValueKind() const { return value_ ? value_->GetValueKind() : -1; }

// The bool stays with the caller and must outlive its use here, because IsEnabled reads it each
// time. Null takes the check box away and makes the enabled flag count again.
void GWCPropertyItem::SetCheckBox(bool* variable) {
  checkVariable_ = variable;
  checkBox_ = variable != nullptr;
}

bool GWCPropertyItem::IsEnabled() const { return checkBox_ && checkVariable_ ? *checkVariable_ : enabled_; }

void GWCPropertyItem::SetEnabled(const GWCDeepIterator& it, bool enabled, bool keep, bool bound) {
  // `keep` protects the flag against enabling only; disabling always goes through. Without
  // `bound`, enabling an item that has a variable copies the variable: if that is false, the flag
  // becomes false although `enabled` is true.
  if (!(enabled && keep)) {
    if (checkVariable_ && !bound) {
      enabled_ = enabled ? *checkVariable_ : false;
    } else {
      enabled_ = enabled;
    }
  }
  // Written before the control is told, so that a handler which asks IsEnabled already sees the
  // new state. This happens even when `keep` left the flag alone.
  if (checkVariable_ && bound) *checkVariable_ = enabled;
  if (control_) control_->ItemEnabled(it, enabled, bound);
}

void GWCPropertyItem::SetRowSpan(int span) {
  rowSpan_ = span < 1 ? 1 : span;
  if (control_) control_->RowsChanged();
}

// Uses the children's current texts and doesn't descend further, so nested parents must be updated
// from the bottom up. Hidden children count; children without a value are skipped. If none has a
// value, the text becomes empty.
void GWCPropertyItem::SetValueFromChildren(const GWCDeepIterator& it) {
  const GWCItemList* children = it.ChildrenOf();
  if (!value_ || !children) return;
  const std::string separator = std::string(1, value_->GetSeparator()) + " ";
  std::string text;
  bool first = true;
  for (const GWCItemNode* n = children->First(); n != children->EndNode(); n = n->NextSibling()) {
    const GWCPropertyItem* child = n->GetItem();
    if (child && child->GetValue()) {
      // A flag rather than a test for empty text, so that an empty first child keeps its place:
      // "", "b" gives "; b".
      if (!first) text += separator;
      text += child->GetValue()->GetText();
      first = false;
    }
  }
  value_->SetText(text);
}

GWCCategoryItem::GWCCategoryItem(int id, const std::string& caption, int image) : GWCPropertyItem(id), image_(image) {
  // No control is set yet at this point, so naming the item here repaints nothing.
  SetName(caption);
}

int GWCCategoryItem::NameRight(const Rect& row) const {
  const bool divided = GetControl() && GetControl()->CategoriesDivided();
  // A caption needs the value column, so the name has to end at the column even when categories
  // aren't divided. With neither, the name may use the whole row.
  if (!caption_.empty() || divided)
    return row.left + Margin() + (GetControl() ? GetControl()->GetNameColumnWidth() : 0);
  return row.right;
}

Rect GWCCategoryItem::GetNameRect(const Rect& row, const GWCDeepIterator& it) const {
  int left = row.left + Margin() + 1 + GetIndent(it) + TextIndent;
  if (HasCheckBox()) left += RowHeight() - 4 + TextIndent;
  return {left, row.top, NameRight(row), row.bottom};
}

Rect GWCCategoryItem::GetCheckBoxRect(const Rect& row, const GWCDeepIterator& it) const {
  return GWCPropertyItem::GetCheckBoxRect(row, it);
}

GWCSubCategoryItem::GWCSubCategoryItem(int id, const std::string& caption, int image)
    : GWCCategoryItem(id, caption, image) {}

// Children and view mode make no difference here: level 1 is always one step, even for an empty
// sub-category.
int GWCSubCategoryItem::GetIndent(const GWCDeepIterator&) const { return GetLevel() * IndentStep(); }

Rect GWCSubCategoryItem::GetNameRect(const Rect& row, const GWCDeepIterator& it) const {
  return GWCCategoryItem::GetNameRect(row, it);
}

Rect GWCSubCategoryItem::GetCheckBoxRect(const Rect& row, const GWCDeepIterator& it) const {
  return GWCPropertyItem::GetCheckBoxRect(row, it);
}

// Drawing.

namespace {

using platform::window::Canvas;
using platform::window::SysColour;
using platform::window::SystemColour;

// The row's text colour: grey when disabled, the selection text colour on
// the selected row while the grid has the focus.
platform::window::Colour RowTextColour(const GWCPropertyItem& item, bool focus) {
  // Disabled wins over selected, so a disabled row stays grey even under the selection.
  if (!item.IsEnabled()) return SysColour(SystemColour::GrayText);
  if (item.IsSelected() && focus) return SysColour(SystemColour::HighlightText);
  return item.GetTextColor();
}

// Whether the item's parent is enabled (true at the top).
bool ParentEnabled(const GWCDeepIterator& it) {
  if (!it.HasParent()) return true;
  const GWCPropertyItem* parent = *it.Parent();
  // A parent node without an item counts as enabled.
  return !parent || parent->IsEnabled();
}

}  // namespace

// Backgrounds come first and lines, box and texts after them, because each fill would cover what
// was drawn before it. The outer Save and Restore keep the row's colours and clip from leaking
// into the next row.
void GWCPropertyItem::Draw(Canvas& canvas, const Rect& row, const GWCDeepIterator& it) {
  GWCPainter* painter = control_ ? control_->GetPainter() : nullptr;
  if (!painter) return;
  const bool focus = control_->HasFocusWithin();
  canvas.Save();
  // The selected name stands out on whatever the painter fills it with.
  canvas.SetTextColour(IsEnabled() && IsSelected() && focus ? GWCPainter::SelectedTextOn(painter->GetNameBackgroundColor(it))
                                                           : RowTextColour(*this, focus));
  const Rect name = GetNameRect(row, it);
  painter->DrawNameBackground(canvas, GetNameCellRect(row, it), it);
  // Has to follow the name background: below level 0 the glyph lies inside the name cell.
  if (HasVisibleChildren(it)) painter->DrawGlyph(canvas, row, it);
  const Rect value = GetValueRect(row);
  painter->DrawBackground(canvas, value);
  painter->DrawGridLines(canvas, row, name, it);
  if (HasCheckBox()) painter->DrawCheckBox(canvas, GetCheckBoxRect(row, it), IsEnabled(), ParentEnabled(it));
  // The clip on the name needs its own Save and Restore. Clips intersect, so without the Restore
  // the later clip on the value would leave an empty area and no value would show.
  canvas.Save();
  canvas.IntersectClip(name);
  painter->DrawName(canvas, name, it);
  canvas.Restore();
  if (value_) {
    // The value keeps the row's own colour: the selection colour belongs to
    // the name cell, and would vanish on the value's background.
    canvas.SetTextColour(IsEnabled() ? textColour_ : SysColour(SystemColour::GrayText));
    canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
    canvas.IntersectClip(value);
    // Checked before the renderer, so a custom renderer can't bring a masked text to the screen.
    if (feel_ != nullptr && feel_->MasksValue()) {
      // A password shows as many mask characters as it has, never itself.
      const std::string mask(value_->GetText().size(), GWCFeel::MaskChar(control_));
      Rect text{value.left + TextIndent, value.top, value.right, value.bottom};
      namespace tf = platform::window::text_format;
      canvas.DrawText(mask, text, tf::kSingleLine | tf::kVCentre | tf::kEndEllipsis | tf::kNoPrefix);
    } else if (GWCValueRenderer* renderer = value_->GetRenderer()) {
      renderer->Draw(canvas, value, &it, true);
    } else {
      value_->Draw(canvas, value, &it, true);
    }
  }
  canvas.Restore();
}

// The 16 pixel picture is centred on the row: top = (0 + 17) / 2 - 8 = 0 for a row from 0 to 17.
// The result is 19 with a TextIndent of 3, or 0 when nothing was drawn, so that the name doesn't
// leave a gap.
int GWCCategoryItem::DrawImage(Canvas& canvas, const Rect& row, const Rect& name) {
  if (image_ == -1 || !GetControl()) return 0;
  const int top = (row.top + row.bottom) / 2 - 8;
  return GetControl()->DrawImage(image_, canvas, name.left, top) ? 16 + TextIndent : 0;
}

void GWCCategoryItem::Draw(Canvas& canvas, const Rect& row, const GWCDeepIterator& it) {
  GWCPainter* painter = GetControl() ? GetControl()->GetPainter() : nullptr;
  if (!painter) return;
  canvas.Save();
  canvas.SetTextColour(IsEnabled() ? GetTextColor() : SysColour(SystemColour::GrayText));
  // The glyph may come before the fill at level 0, because it lies in the margin and
  // DrawCategorySelection starts to the right of that.
  if (HasVisibleChildren(it)) painter->DrawGlyph(canvas, row, it);
  Rect name = GetNameRect(row, it);
  painter->DrawCategorySelection(canvas, {row.left + Margin() + 1, row.top, row.right, row.bottom}, it);
  painter->DrawGridLines(canvas, row, name, it);
  if (HasCheckBox()) painter->DrawCheckBox(canvas, GetCheckBoxRect(row, it), IsEnabled(), ParentEnabled(it));
  // Moved after the grid lines and the check box, which use the position without the picture.
  name.left += DrawImage(canvas, row, name);
  painter->DrawBoldName(canvas, name, it);
  if (!caption_.empty()) painter->DrawCategoryCaption(canvas, GetValueRect(row), it);
  canvas.Restore();
}

// Unlike a category, a sub-category has its glyph inside the filled name cell from level 1 on: it
// starts at x = 20 and the fill at 17. Glyph and check box are therefore drawn last.
void GWCSubCategoryItem::Draw(Canvas& canvas, const Rect& row, const GWCDeepIterator& it) {
  GWCPainter* painter = GetControl() ? GetControl()->GetPainter() : nullptr;
  if (!painter) return;
  canvas.Save();
  canvas.SetTextColour(IsEnabled() ? GetTextColor() : SysColour(SystemColour::GrayText));
  Rect name = GetNameRect(row, it);
  painter->DrawSubCategorySelection(canvas, GetNameCellRect(row, it), it);
  painter->DrawGridLines(canvas, row, name, it);
  name.left += DrawImage(canvas, row, name);
  painter->DrawSubCategoryName(canvas, name, it);
  if (!GetCaption().empty()) painter->DrawSubCategoryCaption(canvas, GetValueRect(row), it);
  if (HasVisibleChildren(it)) painter->DrawGlyph(canvas, row, it);
  if (HasCheckBox()) painter->DrawCheckBox(canvas, GetCheckBoxRect(row, it), IsEnabled(), ParentEnabled(it));
  canvas.Restore();
}
