/*
 * Draws the parts of the property grid, with colours, fonts and measures taken from the owning
 * control. The painter first offers glyphs, check boxes and buttons to the theme wrapper, and
 * draws the classic form itself when the wrapper answers false. The base class draws names,
 * captions, descriptions and grid lines but leaves backgrounds and edges empty, and the default
 * painter fills most of those in. Selection colours depend on whether the focus is within the
 * control. Without an owner, colours and rectangles fall back to defaults and drawing that needs
 * the owner is skipped.
 */
#include "propertygrid/GWCPainter.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/Files.h"
#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Theme.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/GWCDeepIterator.h"
#include "propertygrid/GWCPropertyItem.h"

namespace tf = platform::window::text_format;
using platform::window::Brush;
using platform::window::Canvas;
using platform::window::Colour;
using platform::window::FrameControl;
using platform::window::Rect;
using platform::window::SysColour;
using platform::window::SystemColour;
using platform::window::ThemePart;

namespace {

constexpr Colour kWhite = Colour::Rgb(255, 255, 255);
constexpr unsigned kNameFormat = tf::kSingleLine | tf::kVCentre | tf::kEndEllipsis;

// The line is one pixel high and stops before right; an empty or reversed span draws nothing.
void HorizontalLine(Canvas& canvas, int left, int right, int y, Colour c) {
  if (right > left) canvas.FillSolidRect({left, y, right, y + 1}, c);
}

}  // namespace

UxThemeWrapper::UxThemeWrapper() = default;

void UxThemeWrapper::SetWindow(platform::window::Window* window) { window_ = window; }

// The class argument does not affect the result. Null means not themed, and each drawing method
// below passes that on as false.
platform::window::Theme* UxThemeWrapper::Open(Class) {
  // The display's theme serves every class; asked each time, since the
  // painter may outlive the display it was made on.
  return manifest_ && xp_ ? platform::window::DesktopTheme() : nullptr;
}

namespace {
unsigned ButtonState(bool checked, bool enabled) {
  namespace ts = platform::window::theme_state;
  // The two flags are independent, so a box can be shown checked and disabled at once.
  return (checked ? ts::kChecked : 0u) | (enabled ? 0u : ts::kDisabled);
}
}  // namespace

// True means the glyph has been drawn and the caller must not draw its own over it. The other
// themed methods keep the same contract.
bool UxThemeWrapper::DrawTreeGlyph(Canvas& canvas, const Rect& r, bool collapsed) {
  platform::window::Theme* theme = Open(kTree);
  if (theme) theme->Draw(canvas, r, ThemePart::TreeGlyph, collapsed ? 0u : platform::window::theme_state::kExpanded);
  return theme != nullptr;
}

bool UxThemeWrapper::DrawCheckBox(Canvas& canvas, const Rect& r, bool checked, bool enabled) {
  platform::window::Theme* theme = Open(kButton);
  if (theme) theme->Draw(canvas, r, ThemePart::CheckBox, ButtonState(checked, enabled));
  return theme != nullptr;
}

bool UxThemeWrapper::DrawRadioButton(Canvas& canvas, const Rect& r, bool checked, bool enabled) {
  platform::window::Theme* theme = Open(kButton);
  if (theme) theme->Draw(canvas, r, ThemePart::RadioButton, ButtonState(checked, enabled));
  return theme != nullptr;
}

bool UxThemeWrapper::DrawPushButton(Canvas& canvas, const Rect& r, bool pressed) {
  platform::window::Theme* theme = Open(kButton);
  if (theme) theme->Draw(canvas, r, ThemePart::PushButton, pressed ? platform::window::theme_state::kPressed : 0u);
  return theme != nullptr;
}

bool UxThemeWrapper::DrawDropDownButton(Canvas& canvas, const Rect& r, bool pressed) {
  platform::window::Theme* theme = Open(kCombo);
  if (theme) theme->Draw(canvas, r, ThemePart::DropDownButton, pressed ? platform::window::theme_state::kPressed : 0u);
  return theme != nullptr;
}

char UxThemeWrapper::GetPasswordChar() const { return manifest_ && xp_ ? '\x95' : '*'; }

// With no owner this is false, so selected rows get the inactive look.
bool GWCPainter::FocusWithin() const { return owner_ && owner_->HasFocusWithin(); }

Colour GWCPainter::GetBackgroundColor() const { return owner_ ? owner_->GetBackgroundColor() : kWhite; }

// These parts stay blank in the base class, so a derived painter overrides just those it wants to
// show.
void GWCPainter::DrawBackground(Canvas&, const Rect&) {}
void GWCPainter::DrawFrame(Canvas&, const Rect&) {}
void GWCPainter::DrawMargin(Canvas&, const Rect&) {}
void GWCPainter::DrawDescriptionBackground(Canvas&, const Rect&) {}
void GWCPainter::DrawSplitter(Canvas&, int, int, int) {}
void GWCPainter::DrawCategorySelection(Canvas&, const Rect&, const GWCDeepIterator&) {}
void GWCPainter::DrawSubCategorySelection(Canvas&, const Rect&, const GWCDeepIterator&) {}
void GWCPainter::DrawToolbarBackground(Canvas&, const Rect&) {}
void GWCPainter::DrawToolbarEdge(Canvas&, int, int, int, int) {}

// Leaves the text colour alone, so the caller chooses it on the canvas beforehand. Without an
// owner the text is drawn in the canvas's current font.
void GWCPainter::DrawLabel(Canvas& canvas, const Rect& r, const std::string& text, bool bold) {
  Rect box = r;
  canvas.Save();
  if (owner_) {
    // The weight is changed on a local description of the font, and a name that is not bold keeps
    // the weight of the control's own font.
    platform::window::LogicalFont f = owner_->GetFont().Logical();
    if (bold) f.weight = 700;
    canvas.SetFont(platform::window::Font(f));
  }
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
  canvas.DrawText(text, box, kNameFormat);
  canvas.Restore();
  // Restore brings back the saved background mode, so transparent is set once more for whatever
  // the caller draws next.
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
}

// Puts the name in bold on the first line and the description, wrapped, beneath it.
void GWCPainter::DrawDescription(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  const GWCPropertyItem* item = *it;
  if (!item || !owner_) return;
  canvas.Save();
  platform::window::LogicalFont f = owner_->GetFont().Logical();
  f.weight = 700;
  const platform::window::Font bold(f);
  canvas.SetFont(bold);
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
  Rect box = r;
  canvas.DrawText(item->GetName(), box, tf::kSingleLine);
  box = r;
  // The offset is measured from the bold font, which the name was drawn in: with a height of 13
  // the description starts 16 below the top of the pane.
  box.top += bold.Metrics().height + 3;
  canvas.SetFont(owner_->GetFont());
  canvas.DrawText(item->GetDescription(), box, tf::kWordBreak);
  canvas.Restore();
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
}

void GWCPainter::DrawBoldName(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  if (const GWCPropertyItem* item = *it) DrawLabel(canvas, r, item->GetName(), true);
}

void GWCPainter::DrawCategoryCaption(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  // The cast gives null both for an empty iterator and for an item that is not a category, and
  // nothing is drawn in either case.
  if (const auto* category = dynamic_cast<const GWCCategoryItem*>(*it))
    DrawLabel(canvas, r, category->GetCaption(), true);
}

void GWCPainter::DrawSubCategoryName(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  const GWCPropertyItem* item = *it;
  if (!item) return;
  canvas.Save();
  // The colour has to be set before DrawLabel, which uses the current one. The surrounding Save
  // and Restore keep it from reaching later drawing.
  canvas.SetTextColour(item->IsSelected() && FocusWithin() ? SelectedTextOn(GetSubCategorySelectionColor(it))
                                                          : SysColour(SystemColour::WindowText));
  DrawLabel(canvas, r, item->GetName(), false);
  canvas.Restore();
  canvas.SetBackgroundMode(platform::window::BackgroundMode::Transparent);
}

void GWCPainter::DrawSubCategoryCaption(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  DrawCategoryCaption(canvas, r, it);
}

void GWCPainter::DrawName(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  const GWCPropertyItem* item = *it;
  if (!item) return;
  Rect line = r;
  // A row 60 high that spans 3 lines puts its name in the top 20. The lower bound of 1 prevents a
  // division by zero.
  line.bottom = r.top + r.Height() / std::max(1, item->GetRowSpan());
  DrawLabel(canvas, line, item->GetName(), false);
}

Colour GWCPainter::GetNameBackgroundColor(const GWCDeepIterator& it) const {
  const GWCPropertyItem* item = *it;
  // A selected row keeps a visible fill when the focus is elsewhere, but in the line colour
  // instead of the selection colour.
  if (item && item->IsSelected() && owner_) return FocusWithin() ? owner_->GetSelectionColor() : owner_->GetLineColor();
  return GetBackgroundColor();
}

Colour GWCPainter::GetSubCategorySelectionColor(const GWCDeepIterator&) const { return GetBackgroundColor(); }

Colour GWCPainter::SelectedTextOn(Colour background) {
  return platform::window::LegibleOn(background, SysColour(SystemColour::HighlightText));
}

void GWCPainter::DrawNameBackground(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  // Asking the virtual method for the colour keeps the fill in step with DrawGlyph, which picks a
  // legible colour against the same answer.
  canvas.FillSolidRect(r, GetNameBackgroundColor(it));
}

// Shows whether a row is expanded, by a themed glyph or else by a framed box holding a plus when
// collapsed and a minus when expanded.
void GWCPainter::DrawGlyph(Canvas& canvas, const Rect& row, const GWCDeepIterator& it) {
  const GWCPropertyItem* item = *it;
  if (!item) return;
  const Rect g = item->GetGlyphRect(row, it);
  const bool collapsed = !item->IsExpanded();
  if (theme_.DrawTreeGlyph(canvas, g, collapsed)) return;
  Colour c = canvas.TextColour();
  // Only a selected row that has a parent switches to the selected text colour; other rows use the
  // canvas's current text colour.
  if (item->IsSelected() && it.HasParent() && FocusWithin()) c = SelectedTextOn(GetNameBackgroundColor(it));
  canvas.FrameRect(g, Brush::Solid(c));
  const int cx = (g.left + g.right) / 2;
  const int cy = (g.top + g.bottom) / 2;
  // Both bars are 5 pixels long and 1 thick, crossing at the centre. In a box from 0 to 9, cx is 4
  // and the bar covers pixels 2 to 6.
  canvas.FillSolidRect({cx - 2, cy, cx + 3, cy + 1}, c);
  if (collapsed) canvas.FillSolidRect({cx, cy - 2, cx + 1, cy + 3}, c);
}

void GWCPainter::DrawGridLines(Canvas& canvas, const Rect& row, const Rect& name, const GWCDeepIterator& it) {
  if (!owner_) return;
  const GWCPropertyItem* item = *it;
  const Colour line = owner_->GetLineColor();
  // The divider after the name is left out only for a top-level item when the painter does not
  // divide such rows. An empty iterator still gets one.
  if (!(item && item->GetLevel() == 0 && !DividesTopLevelRows())) {
    if (name.bottom > name.top) canvas.FillSolidRect({name.right, name.top, name.right + 1, name.bottom}, line);
  }
  // The line lies on the last pixel row inside the row and starts past the margin: with a margin
  // of 16 and a left edge of 0, it begins at 17.
  HorizontalLine(canvas, row.left + owner_->GetMarginWidth() + 1, row.right, row.bottom - 1, line);
}

void GWCPainter::DrawCheckBox(Canvas& canvas, const Rect& r, bool checked, bool enabled) {
  if (theme_.DrawCheckBox(canvas, r, checked, enabled)) return;
  namespace fs = platform::window::frame_state;
  // The classic control has its own state flags, so the theme's flags cannot be passed on here.
  canvas.DrawFrameControl(r, FrameControl::CheckBox, (checked ? fs::kChecked : 0u) | (enabled ? 0u : fs::kInactive));
}

void GWCPainter::DrawRadioButton(Canvas& canvas, const Rect& r, bool checked, bool enabled) {
  if (theme_.DrawRadioButton(canvas, r, checked, enabled)) return;
  namespace fs = platform::window::frame_state;
  canvas.DrawFrameControl(r, FrameControl::RadioButton, (checked ? fs::kChecked : 0u) | (enabled ? 0u : fs::kInactive));
}

void GWCPainter::DrawPushButton(Canvas& canvas, const Rect& r, bool pressed) {
  if (theme_.DrawPushButton(canvas, r, pressed)) return;
  canvas.DrawFrameControl(r, FrameControl::PushButton, pressed ? platform::window::frame_state::kPushed : 0u);
}

void GWCPainter::DrawDropDownButton(Canvas& canvas, const Rect& r, bool pressed) {
  if (theme_.DrawDropDownButton(canvas, r, pressed)) return;
  canvas.DrawFrameControl(r, FrameControl::ScrollDown, pressed ? platform::window::frame_state::kPushed : 0u);
}

// The whole window rectangle is client area here, which matches the empty DrawFrame of this class.
Rect GWCPainter::GetClientArea(const Rect& proposed) { return proposed; }

Rect GWCPainter::GetListRect() { return owner_ ? owner_->GetListRect() : Rect{}; }

// Goes through the virtual GetListRect, so an override of that one changes the content area too.
Rect GWCPainter::GetContentRect() { return GetListRect(); }

void GWCDefaultPainter::DrawBackground(Canvas& canvas, const Rect& r) { canvas.FillSolidRect(r, GetBackgroundColor()); }

void GWCDefaultPainter::DrawMargin(Canvas& canvas, const Rect& r) {
  if (!GetOwner() || r.bottom <= r.top) return;
  // Draws just the margin's last pixel column, as the line between the margin and the rows.
  canvas.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, GetOwner()->GetLineColor());
}

void GWCDefaultPainter::DrawDescriptionBackground(Canvas& canvas, const Rect& r) {
  canvas.FillSolidRect(r, SysColour(SystemColour::ButtonFace));
}

void GWCDefaultPainter::DrawSplitter(Canvas& canvas, int left, int top, int right) {
  const Colour light = SysColour(SystemColour::Light3D);
  const Colour lines[6] = {
      kWhite, light, kWhite, light, SysColour(SystemColour::ButtonShadow), SysColour(SystemColour::DarkShadow3D)};
  // The six lines run downwards from top, so a splitter at 100 covers 100 to 105, ending in the
  // two shadow colours.
  for (int i = 0; i < 6; ++i) HorizontalLine(canvas, left, right, top + i, lines[i]);
}

void GWCDefaultPainter::DrawCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  DrawNameBackground(canvas, r, it);
}

void GWCDefaultPainter::DrawSubCategorySelection(Canvas& canvas, const Rect& r, const GWCDeepIterator& it) {
  DrawCategorySelection(canvas, r, it);
}

void GWCDefaultPainter::DrawToolbarBackground(Canvas& canvas, const Rect& r) {
  canvas.FillSolidRect(r, SysColour(SystemColour::ButtonFace));
}

// Uses only the lowest three pixel rows of the band, going from white to shadow: with bottom at 30
// these are 27, 28 and 29. Drawn before the toolbar background, they would be covered where the
// two overlap.
void GWCDefaultPainter::DrawToolbarEdge(Canvas& canvas, int left, int, int right, int bottom) {
  HorizontalLine(canvas, left, right, bottom - 3, kWhite);
  HorizontalLine(canvas, left, right, bottom - 2, SysColour(SystemColour::Light3D));
  HorizontalLine(canvas, left, right, bottom - 1, SysColour(SystemColour::ButtonShadow));
}
