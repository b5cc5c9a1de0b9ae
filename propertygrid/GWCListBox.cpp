/*
 * Turns mouse events into selection changes for a drop-down list, and adds a variant whose lines
 * are pictures looked up by the line's text. Both rely on the row given through SetRow: its
 * control's painter supplies the background, and its editor window anchors the icon list. SetRow
 * therefore has to run before the list is positioned or painted.
 */
#include "propertygrid/GWCListBox.h"

#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyItem.h"

namespace pw = platform::window;

bool GWCListBox::OnMouse(const pw::MouseEvent& event) {
  switch (event.action) {
    case pw::MouseAction::Down: {
      ListBoxControl::OnMouse(event);
      SetCurSel(ItemFromPoint(event.point).first);
      // The focus goes to the owner, or to the parent if there is none, and only after the
      // selection is set, so code reacting to the focus change finds the clicked line selected.
      if (pw::Window* to = Owner() ? Owner() : Parent()) to->SetFocus();
      return true;
    }
    case pw::MouseAction::Wheel: {
      const int n = event.wheelDelta / 120;
      const int current = GetCurSel();
      if (event.wheelDelta > 0) {
        SetCurSel(current - n < 1 ? 0 : current - n);
      } else if (event.wheelDelta < 0) {
        SetCurSel(current - n < GetCount() - 1 ? current - n : GetCount() - 1);
      }
      return true;
    }
    case pw::MouseAction::Move: {
      const auto [index, outside] = ItemFromPoint(event.point);
      // Setting the selection only when the line differs avoids repeating the work for each small
      // movement within one line.
      if (!outside && index != GetCurSel()) SetCurSel(index);
      return false;
    }
    default:
      return ListBoxControl::OnMouse(event);
  }
}

GWCListBox::Colour GWCListBox::BackgroundColour() {
  // A list not (yet) placed for a row has the window colour.
  const GWCPropertyItem* item = *row_;
  if (item && item->GetControl()) {
    if (const GWCPainter* painter = item->GetControl()->GetPainter()) return painter->GetBackgroundColor();
  }
  return pw::SysColour(pw::SystemColour::Window);
}

// OnPositionChanging repeats this sum for the height of the whole list, so a change to the padding
// has to be made in both.
int GWCIconListBox::MeasureItem() { return (images_ ? images_->MaxHeight() : 0) + 8; }

void GWCIconListBox::DrawItem(pw::Canvas& canvas, int index, const Rect& r, bool selected) {
  canvas.FillSolidRect(r, selected ? pw::SysColour(pw::SystemColour::Highlight) : pw::Colour::Rgb(255, 255, 255));
  const std::string text = GetText(index);
  if (const platform::graphics::Surface* image = images_ ? images_->Find(text) : nullptr) {
    canvas.DrawImage(*image, {r.left + 4, r.top + (r.Height() - image->height()) / 2});
    return;
  }
  canvas.Save();
  pw::LogicalFont f;
  f.height = -11;
  f.weight = 700;
  f.face = "Tahoma";
  canvas.SetFont(pw::Font(f));
  canvas.SetTextColour(pw::Colour::Rgb(0, 0, 0));
  canvas.SetBackgroundMode(pw::BackgroundMode::Transparent);
  Rect box{r.left + 4, r.top, r.right, r.bottom};
  namespace tf = pw::text_format;
  // Without the no-prefix flag an ampersand in a path would be taken as a mnemonic mark and not
  // shown.
  canvas.DrawText(text, box, tf::kSingleLine | tf::kVCentre | tf::kNoPrefix);
  canvas.Restore();
}

void GWCIconListBox::OnPositionChanging(pw::WindowPosition& position) {
  // A change that keeps the size passes through untouched.
  if (position.flags & pw::position::kNoSize) return;
  const int h = ((images_ ? images_->MaxHeight() : 0) + 8) * kEntries + 2 * pw::Metric(pw::SystemMetric::BorderHeight);
  Rect r = position.rect;
  if (r.Width() < 1 || r.Height() < 1) return;
  const GWCPropertyItem* item = *Row();
  const pw::Window* editor = item ? item->GetEditorWindow() : nullptr;
  if (editor && editor->IsCreated() && System()) {
    const Rect e = editor->WindowRect();
    const Rect work = System()->WorkArea();
    // With pictures up to 24 high and a border of 1, h is 32 * 5 + 2 = 162. An editor from 700 to
    // 720 in a work area ending at 800 would need 882, so the list opens upwards from 538.
    r.top = e.bottom + h >= work.bottom ? e.top - h : e.bottom;
  }
  // The left edge is computed first because Width() still needs the proposed right edge. A
  // proposal from 100 to 300 becomes 172 to 300.
  r.left += r.Width() - kWidth;
  r.right = r.left + kWidth;
  r.bottom = r.top + h;
  position.rect = r;
}
