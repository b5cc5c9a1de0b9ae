/*
 * Places an in-place control over the cell of a grid row, with one class for each style of
 * editing. A feel owns its control: most create it on the first Show and reuse it for later rows,
 * while the date and time feel builds a new one each time. Show obtains the control, announces it
 * to the list window, attaches it to the row, positions it and finally makes it visible. Move
 * positions the control for a given cell, and Unbind replaces its row with an empty iterator but
 * keeps the control. The font comes from the owning grid.
 */
#include "propertygrid/GWCFeel.h"

#include "platform/window/Canvas.h"
#include "propertygrid/DateFormat.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/GWCHotKeyValue.h"
#include "propertygrid/GWCInPlaceButton.h"
#include "propertygrid/GWCInPlaceChoice.h"
#include "propertygrid/GWCInPlaceDateTime.h"
#include "propertygrid/GWCInPlaceEdit.h"
#include "propertygrid/GWCInPlaceHotKey.h"
#include "propertygrid/GWCInPlaceList.h"
#include "propertygrid/GWCInPlaceSlider.h"
#include "propertygrid/GWCInPlaceSpin.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPainter.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

namespace pw = platform::window;

namespace {

// Binds an in-place edit to its row and cell and loads the row's text; a
// control that has the focus keeps what the user typed.
void BindEdit(GWCInPlaceEdit& edit, pw::Rect cell, const GWCDeepIterator& row) {
  edit.Bind(row);
  edit.SetCell(cell);
  // Row and cell are updated even for a focused control; only loading the text is skipped.
  if (edit.HasFocus()) return;
  const GWCPropertyItem* item = *row;
  const GWCPropertyValue* value = item ? item->GetValue() : nullptr;
  const std::string text = value ? value->GetDisplayText() : std::string();
  if (edit.Text() != text) edit.SetText(text);
}

}  // namespace

// Without an owner the list window stays null, and CreateControl then refuses to build anything.
GWCFeel::GWCFeel(PropertiesCtrl* owner) : list_(owner ? owner->GetListWindow() : nullptr), owner_(owner) {}

GWCFeel::~GWCFeel() = default;

void GWCFeel::SetFont() {
  if (!control_ || !owner_) return;
  const pw::Font& font = owner_->GetFont();
  // The branches are tried in order and the first matching type wins. An edit control also gets
  // its margins set again here, because the grid's text indent is derived from the edit margin in
  // the list font and the two must agree for painted and edited text to line up.
  if (auto* edit = dynamic_cast<pw::controls::EditControl*>(control_.get())) {
    edit->SetFont(font);
    SetGridEditMargins(*edit);
  } else if (auto* composite = dynamic_cast<GWCInPlaceComposite*>(control_.get())) {
    composite->SetFont(font);
  } else if (auto* drawn = dynamic_cast<GWCInPlaceOwnerDrawn*>(control_.get())) {
    drawn->SetFont(font);
  } else if (auto* hotKey = dynamic_cast<GWCInPlaceHotKey*>(control_.get())) {
    hotKey->SetFont(font);
  } else if (auto* picker = dynamic_cast<DateTimePickerControl*>(control_.get())) {
    picker->SetFont(font);
  }
  control_->Invalidate();
}

bool GWCFeel::CreateControl(std::unique_ptr<pw::Window> control, std::uint32_t controlStyle) {
  if (!list_ || !list_->IsCreated()) return false;
  pw::CreateParams p;
  p.parent = list_;
  // The control starts with an empty rectangle; its real place comes from the Move that follows in
  // Show.
  p.rect = {0, 0, 0, 0};
  p.style = pw::style::kChild;
  p.controlStyle = controlStyle;
  p.id = id_;
  // control_ is assigned only after the window was created, so on failure it stays as it was and
  // the rejected object is destroyed with the parameter.
  if (!control->Create(p)) return false;
  control_ = std::move(control);
  // Has to come after the assignment, since SetFont works on control_.
  SetFont();
  return true;
}

void GWCFeel::Announce() {
  // The list window receives a plain pointer to the control, while ownership stays with this feel.
  // The Show methods announce before they make the control visible.
  if (list_ && control_) list_->Send(GWCMsg().inplaceShow, reinterpret_cast<std::intptr_t>(control_.get()));
}

pw::Window* GWCFeel::Show(Rect, const GWCDeepIterator&) {
  if (control_) control_->Show(pw::ShowCommand::Show);
  return control_.get();
}

void GWCFeel::Move(Rect cell, const GWCDeepIterator&) {
  if (!control_) return;
  // The bottom row of pixels is left uncovered: a cell from 20 to 40 gives a control from 20 to
  // 39. Moving is done without repainting, so the Redraw below has to repaint the control with its
  // frame and children at once.
  control_->SetPosition({cell.left, cell.top, cell.right, cell.bottom - 1},
                        pw::position::kNoZOrder | pw::position::kNoRedraw | pw::position::kNoActivate);
  control_->Redraw(nullptr, pw::redraw::kInvalidate | pw::redraw::kErase | pw::redraw::kAllChildren |
                                pw::redraw::kUpdateNow | pw::redraw::kFrame);
}

void GWCFeel::Unbind() {}

// Edit.

char GWCFeel::MaskChar(const GWCControl* owner) {
  const GWCPainter* painter = owner != nullptr ? owner->GetPainter() : nullptr;
  // An asterisk stands in when there is no owner or no painter to ask.
  return painter != nullptr ? painter->GetPasswordChar() : '*';
}

pw::Window* GWCFeelEdit::Show(Rect cell, const GWCDeepIterator& row) {
  if (!control_ && !CreateControl(std::make_unique<GWCInPlaceEdit>())) return nullptr;
  auto* edit = static_cast<GWCInPlaceEdit*>(control_.get());
  // Set on every Show and not only at creation, so a reused control picks up the mask character of
  // the current painter.
  if (password_) edit->SetPasswordChar(MaskChar(owner_));
  Announce();
  Move(cell, row);
  BindEdit(*edit, cell, row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelEdit::Move(Rect cell, const GWCDeepIterator& row) {
  if (!control_ || !owner_) return;
  GWCPropertyItem* item = *row;
  GWCPropertyValue* value = item ? item->GetValue() : nullptr;
  const pw::Font& font = owner_->GetFont();
  // A one-pixel canvas is enough, as it only carries the font that GetTextRect measures with.
  pw::Canvas canvas(pw::Size{1, 1});
  canvas.SetFont(font);
  Rect text = cell;
  if (value) text = value->GetTextRect(canvas, font, cell);
  // The control starts TextIndent to the left of the text, which leaves room for its own left
  // margin.
  const int x = text.left - TextIndent;
  const int height = font.Metrics().height;
  const int t = text.top + 1;
  const int b = text.bottom - 1;
  // Centres one line of text between the two insets. For a text rectangle from 20 to 40 and a font
  // height of 13, t is 21 and b is 39, so top is 21 + (18 - 13) / 2 = 23 and the control covers 23
  // to 39.
  const int top = t + (b - t - height) / 2;
  control_->Move({x, top, cell.right, b}, true);
}

void GWCFeelEdit::Unbind() {
  // The cast yields null when no control exists yet, so Unbind may be called before the first
  // Show.
  if (auto* edit = dynamic_cast<GWCInPlaceEdit*>(control_.get())) edit->Bind(GWCDeepIterator());
}

// Multi-line edit.

pw::Window* GWCFeelMultilineEdit::Show(Rect cell, const GWCDeepIterator& row) {
  if (!control_ && !CreateControl(std::make_unique<GWCInPlaceMultiLineEdit>())) return nullptr;
  auto* edit = static_cast<GWCInPlaceEdit*>(control_.get());
  Announce();
  Move(cell, row);
  BindEdit(*edit, cell, row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelMultilineEdit::Move(Rect cell, const GWCDeepIterator& row) {
  if (!control_ || !owner_) return;
  GWCPropertyItem* item = *row;
  GWCPropertyValue* value = item ? item->GetValue() : nullptr;
  const pw::Font& font = owner_->GetFont();
  pw::Canvas canvas(pw::Size{1, 1});
  canvas.SetFont(font);
  Rect text = cell;
  if (value) text = value->GetTextRect(canvas, font, cell);
  const int x = text.left - TextIndent;
  // Several lines have to fit, so the text is not centred: the control starts 2 below the top of
  // the text rectangle and fills the cell down to its last pixel row.
  const int y = text.top + 2;
  control_->Move({x, y, cell.right, cell.bottom - 1}, true);
}

void GWCFeelMultilineEdit::Unbind() {
  if (auto* edit = dynamic_cast<GWCInPlaceEdit*>(control_.get())) edit->Bind(GWCDeepIterator());
}

// List.

pw::Window* GWCFeelList::Show(Rect cell, const GWCDeepIterator& row) {
  // The two flags take effect only when the control is built; a reused control keeps those it was
  // made with.
  if (!control_ && !CreateControl(std::make_unique<GWCInPlaceList>(editable_, custom_))) return nullptr;
  Announce();
  auto* list = static_cast<GWCInPlaceList*>(control_.get());
  list->Bind(row);
  Move(cell, row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelList::Move(Rect cell, const GWCDeepIterator& row) {
  GWCFeel::Move(cell, row);
  // The base Move has already positioned the window by now, and Place then receives the full cell,
  // including the bottom row that the window leaves free.
  if (auto* list = dynamic_cast<GWCInPlaceList*>(control_.get())) list->Place(cell);
}

void GWCFeelList::Unbind() {
  if (auto* list = dynamic_cast<GWCInPlaceList*>(control_.get())) list->Bind(GWCDeepIterator());
}

// Button.

pw::Window* GWCFeelButton::Show(Rect cell, const GWCDeepIterator& row) {
  if (!control_ && !CreateControl(std::make_unique<GWCInPlaceButton>(editable_, popup_))) return nullptr;
  control_->SetText("...");
  Announce();
  auto* button = static_cast<GWCInPlaceButton*>(control_.get());
  button->Bind(row);
  Move(cell, row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelButton::Move(Rect cell, const GWCDeepIterator& row) {
  GWCFeel::Move(cell, row);
  if (auto* button = dynamic_cast<GWCInPlaceButton*>(control_.get())) button->Place(cell);
}

void GWCFeelButton::Unbind() {
  if (auto* button = dynamic_cast<GWCInPlaceButton*>(control_.get())) button->Bind(GWCDeepIterator());
}

// Spin edit.

pw::Window* GWCFeelEditSpin::Show(Rect cell, const GWCDeepIterator& row) {
  if (!control_ && !CreateControl(std::make_unique<GWCInPlaceSpin>())) return nullptr;
  Announce();
  auto* spin = static_cast<GWCInPlaceSpin*>(control_.get());
  spin->Bind(row);
  Move(cell, row);
  // Place comes after Move, the same order that the list and button feels keep inside their own
  // Move.
  spin->Place(cell);
  return GWCFeel::Show(cell, row);
}

void GWCFeelEditSpin::Unbind() {
  if (auto* spin = dynamic_cast<GWCInPlaceSpin*>(control_.get())) spin->Bind(GWCDeepIterator());
}

// Check boxes and radio buttons.

pw::Window* GWCFeelChoice::Show(Rect cell, const GWCDeepIterator& row) {
  if (!control_) {
    // The three controls share this base class, which lets Show, Unbind and SetFont treat them
    // alike. kind_ is read only while no control exists, and any kind other than the two tested
    // here gives radio buttons.
    std::unique_ptr<GWCInPlaceOwnerDrawn> control;
    if (kind_ == kCheckBox) {
      control = std::make_unique<GWCInPlaceCheckBox>();
    } else if (kind_ == kMultiCheckBox) {
      control = std::make_unique<GWCInPlaceMultiCheck>();
    } else {
      control = std::make_unique<GWCInPlaceRadio>();
    }
    if (!CreateControl(std::move(control))) return nullptr;
  }
  Announce();
  Move(cell, row);
  static_cast<GWCInPlaceOwnerDrawn*>(control_.get())->Bind(row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelChoice::Unbind() {
  if (auto* drawn = dynamic_cast<GWCInPlaceOwnerDrawn*>(control_.get())) drawn->Bind(GWCDeepIterator());
}

// Date and time.

pw::Window* GWCFeelDateTime::Show(Rect cell, const GWCDeepIterator& row) {
  const GWCPropertyItem* item = *row;
  const auto* value = item ? dynamic_cast<const GWCDateTimeValue*>(item->GetValue()) : nullptr;
  const bool time = value && value->GetValueKind() == kindTime;
  // Whether the picker edits a date or a time is a style passed at creation, so a control made for
  // the previous row cannot simply be reused. The old window is destroyed now, but its object is
  // kept in retired_ until the next replacement, so code still running inside it does not lose the
  // object under it.
  if (control_) {
    control_->Destroy();
    retired_ = std::move(control_);
  }
  if (!CreateControl(std::make_unique<GWCInPlaceDateTime>(), time ? DateTimePickerControl::kTimeFormat : 0)) {
    return nullptr;
  }
  Announce();
  auto* picker = static_cast<GWCInPlaceDateTime*>(control_.get());
  // The time is loaded before Bind, while the new picker is not yet attached to a row. A row
  // without a date or time value skips this and gets the date format.
  if (value) picker->SetTime(GWCInPlaceDateTime::DateTimeOf(*value));
  picker->SetFormat(time ? gwc::ProcessTimeFormat() : gwc::ProcessDateFormat());
  picker->SetTextMargin(TextIndent);
  picker->Bind(row);
  picker->SetCell(cell);
  Move(cell, row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelDateTime::Unbind() {
  if (auto* picker = dynamic_cast<GWCInPlaceDateTime*>(control_.get())) picker->Bind(GWCDeepIterator());
}

// Hot key.

pw::Window* GWCFeelHotKey::Show(Rect cell, const GWCDeepIterator& row) {
  if (!control_ && !CreateControl(std::make_unique<GWCInPlaceHotKey>())) return nullptr;
  Announce();
  auto* hotKey = static_cast<GWCInPlaceHotKey*>(control_.get());
  const GWCPropertyItem* item = *row;
  // The cast also serves as the check that the row holds a hot key value; for other values the
  // control's key is left alone.
  if (const auto* value = item ? dynamic_cast<const GWCHotKeyValue*>(item->GetValue()) : nullptr) {
    hotKey->SetHotKey(value->GetHotKey());
  }
  hotKey->Bind(row);
  Move(cell, row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelHotKey::Move(Rect cell, const GWCDeepIterator&) {
  if (!control_ || !owner_) return;
  const int height = owner_->GetFont().Metrics().height;
  const int b = cell.bottom - 1;
  // Centres by the cell and not by the value's text rectangle. For a cell from 20 to 40 and a font
  // height of 13, b is 39 and top is 20 + (19 - 13) / 2 = 23.
  const int top = cell.top + (b - cell.top - height) / 2;
  // The kShow flag makes the control visible here already, before Show reaches the base method.
  control_->SetPosition({cell.left + 1, top, cell.right, b},
                        pw::position::kNoZOrder | pw::position::kNoActivate | pw::position::kShow);
}

void GWCFeelHotKey::Unbind() {
  if (auto* hotKey = dynamic_cast<GWCInPlaceHotKey*>(control_.get())) hotKey->Bind(GWCDeepIterator());
}

// Slider.

pw::Window* GWCFeelSlider::Show(Rect cell, const GWCDeepIterator& row) {
  if (!control_ && !CreateControl(std::make_unique<GWCInPlaceSlider>(withEdit_))) return nullptr;
  Announce();
  auto* slider = static_cast<GWCInPlaceSlider*>(control_.get());
  slider->Bind(row);
  Move(cell, row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelSlider::Move(Rect cell, const GWCDeepIterator& row) {
  if (!control_) return;
  if (withEdit_) {
    GWCFeel::Move(cell, row);
  } else {
    // A slider without an edit starts at the text indent. The minimum keeps left from passing
    // right in a narrow column: with a cell from 100 to 104 and an indent of 6, left is 104 and
    // the width 0, not negative.
    const int left = std::min(cell.right, cell.left + TextIndent);
    control_->SetPosition({left, cell.top, cell.right, cell.bottom - 1},
                          pw::position::kNoZOrder | pw::position::kNoRedraw | pw::position::kNoActivate);
    control_->Redraw(nullptr, pw::redraw::kInvalidate | pw::redraw::kErase | pw::redraw::kUpdateNow);
  }
  // Place gets the full cell in both cases, even when the window itself starts further right.
  static_cast<GWCInPlaceSlider*>(control_.get())->Place(cell);
}

void GWCFeelSlider::Unbind() {
  if (auto* slider = dynamic_cast<GWCInPlaceSlider*>(control_.get())) slider->Bind(GWCDeepIterator());
}

// Font button.

pw::Window* GWCFeelFontButton::Show(Rect cell, const GWCDeepIterator& row) {
  if (!control_) {
    if (!CreateControl(std::make_unique<GWCInPlaceFontButton>())) return nullptr;
    // The caption never changes, so it is set once at creation and a reused button keeps it.
    control_->SetText("...");
  }
  Announce();
  Move(cell, row);
  static_cast<GWCInPlaceFontButton*>(control_.get())->Bind(row);
  return GWCFeel::Show(cell, row);
}

void GWCFeelFontButton::Move(Rect cell, const GWCDeepIterator& row) {
  GWCFeel::Move(cell, row);
  if (auto* button = dynamic_cast<GWCInPlaceFontButton*>(control_.get())) button->Place(cell);
}

void GWCFeelFontButton::Unbind() {
  // The button stays created after this and is bound again by the next Show.
  if (auto* button = dynamic_cast<GWCInPlaceFontButton*>(control_.get())) button->Bind(GWCDeepIterator());
}
