/*
 * Runs an in-place control built from a button strip and, if editable, a child edit to the left of
 * it. ButtonRect decides the split for layout and painting alike. Keys pressed in the edit go to
 * the composite's OnPartKey first, and text to be stored passes through its OnPartCommit. The
 * composite and the edit are each bound to the row, so Bind has to reach both, and focus moving
 * between the parts does not count as leaving.
 */
#include "propertygrid/GWCInPlaceComposite.h"

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

namespace pw = platform::window;
namespace vk = pw::vk;

bool GWCPartEdit::OnKey(const pw::KeyEvent& event) {
  // SysDown is included because Alt+Down arrives as a system key. Characters and releases go
  // straight to the edit.
  const bool down = event.action == pw::KeyAction::Down || event.action == pw::KeyAction::SysDown;
  if (down && owner_.OnPartKey(event)) return true;
  return GWCInPlaceEdit::OnKey(event);
}

std::string GWCPartEdit::TextToCommit() { return owner_.OnPartCommit(Text()); }

GWCInPlaceComposite::GWCInPlaceComposite(bool editable)
    : GWCInPlaceBase(static_cast<pw::Window&>(*this)), editable_(editable) {}

// The window is destroyed while the edit object still exists, so handlers that run during it can
// still use edit_.
GWCInPlaceComposite::~GWCInPlaceComposite() {
  Destroy();
  edit_.reset();
}

bool GWCInPlaceComposite::OnCreate() {
  if (!editable_) return true;
  edit_ = std::make_unique<GWCPartEdit>(*this);
  pw::CreateParams p;
  p.parent = this;
  p.style = pw::style::kChild | pw::style::kVisible;
  p.rect = ButtonRect();
  // A failed edit does not fail the composite. `editable_` can therefore be true with no edit,
  // which is why the other methods test edit_ before using it.
  if (!edit_->Create(p)) edit_.reset();
  return true;
}

void GWCInPlaceComposite::SetFont(const pw::Font& font) {
  font_ = font;
  if (edit_) {
    edit_->SetFont(font);
    SetGridEditMargins(*edit_);
  }
  Invalidate();
}

void GWCInPlaceComposite::Bind(const GWCDeepIterator& row) {
  GWCInPlaceBase::Bind(row);
  if (edit_) edit_->Bind(row);
  Invalidate();
}

GWCInPlaceComposite::Rect GWCInPlaceComposite::ButtonRect() const {
  const Rect c = ClientRect();
  // The width of the drop button is the height of a horizontal scroll bar.
  const int width = std::min(c.Width(), pw::Metric(pw::SystemMetric::HScrollHeight));
  return {c.right - width, 0, c.right, c.bottom};
}

void GWCInPlaceComposite::Place(const Rect& cell) {
  SetCell(cell);
  if (edit_) {
    const Rect c = ClientRect();
    edit_->Move({0, 0, ButtonRect().left, c.bottom});
    if (GWCPropertyValue* value = Value()) {
      // Text being typed survives a new layout; the value is shown again only while the edit lacks
      // the focus.
      if (!edit_->HasFocus()) edit_->SetText(value->GetEditText());
    }
  }
  Invalidate();
}

void GWCInPlaceComposite::OnSize(pw::Size client) {
  if (edit_) edit_->Move({0, 0, ButtonRect().left, client.height});
}

void GWCInPlaceComposite::OnSetFocus(pw::Window*) {
  if (GWCPropertyList* list = ListWindow())
    list->Post(GWCMsg().inplaceGainFocus, reinterpret_cast<std::intptr_t>(this));
  Invalidate();
}

bool GWCInPlaceComposite::IsPart(const pw::Window* w) const { return w && (w == this || w->IsDescendantOf(this)); }

void GWCInPlaceComposite::OnKillFocus(pw::Window* other) {
  Invalidate();
  // Focus going to the edit part stays inside the control. A null window is no part, so it counts
  // as leaving.
  if (IsPart(other)) return;
  FocusLeft(other);
}

bool GWCInPlaceComposite::TakesKey(int) const { return editable_; }

// Answers once: the remembered key is forgotten even when another key asks. If Return brought the
// focus, the first Return gives true and the next one false.
bool GWCInPlaceComposite::TakeFocusKey(int key) {
  if (focusKey_ == 0) return false;
  const bool same = focusKey_ == key;
  focusKey_ = 0;
  return same;
}

bool GWCInPlaceComposite::ForwardToEdit(const pw::KeyEvent& event) {
  if (!edit_) return false;
  if (!edit_->HasFocus()) edit_->SetFocus();
  return edit_->HandleKey(event);
}

bool GWCInPlaceComposite::OnPartKey(const pw::KeyEvent& event) {
  if (event.vk == vk::kTab) {
    PostNextControl((event.modifiers & pw::modifier::kShift) != 0);
    return true;
  }
  return false;
}

std::intptr_t GWCInPlaceComposite::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t b) {
  const GWCMessages& m = GWCMsg();
  // 0 accepts the focus, -1 refuses it. Tab and Return are accepted even without an edit; other
  // keys need an editable control and TakesKey's consent.
  if (id == m.wantFocus) {
    const int key = static_cast<int>(a);
    if (key == vk::kTab || key == vk::kReturn) {
      focusKey_ = key;
      return 0;
    }
    if (!editable_ || key == vk::kControl || key == vk::kShift || !TakesKey(key)) return -1;
    // A zero `b` clears the remembered key and leaves the selection alone.
    focusKey_ = b != 0 ? key : 0;
    // What is typed on the row replaces the value shown.
    if (b != 0 && edit_) edit_->SetSel(0, -1);
    return 0;
  }
  if (id == m.updateValue) {
    if (edit_) {
      // Unlike Place, this replaces the text even while the edit has the focus.
      if (GWCPropertyValue* value = Value()) edit_->SetText(value->GetEditText());
    }
    Invalidate();
    return 0;
  }
  if (id == gwcmsg::kCommand && edit_) return edit_->Send(id, a, b);
  return 0;
}

void GWCInPlaceComposite::DrawValueArea(pw::Canvas& canvas, bool selectedLook) {
  const Rect area{0, 0, ButtonRect().left, ClientRect().bottom};
  PropertiesCtrl* control = Control();
  GWCPainter* painter = control ? control->GetPainter() : nullptr;
  canvas.FillSolidRect(area, painter ? painter->GetBackgroundColor() : pw::SysColour(pw::SystemColour::Window));
  GWCPropertyValue* value = Value();
  // An editable control needs just the background, as its edit covers this area and shows the
  // text.
  if (!value || editable_) return;
  canvas.SetFont(font_);
  if (selectedLook && control) {
    canvas.FillSolidRect(area, control->GetSelectionColor());
    canvas.DrawFocusRect(area.Inflate(-1, -1));
    canvas.SetTextColour(pw::SysColour(pw::SystemColour::HighlightText));
  } else {
    canvas.SetTextColour(pw::SysColour(pw::SystemColour::WindowText));
  }
  canvas.SetBackgroundMode(pw::BackgroundMode::Transparent);
  canvas.Save();
  // Keeps a long value from running over the button; Restore lifts the clip again.
  canvas.IntersectClip(area);
  // A renderer set on the value takes precedence over the value's own drawing.
  if (GWCValueRenderer* renderer = value->GetRenderer()) {
    renderer->Draw(canvas, area, &row_, true);
  } else {
    value->Draw(canvas, area, &row_, true);
  }
  canvas.Restore();
}
