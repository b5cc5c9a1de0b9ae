/*
 * Frames a window of rows between an optional toolbar at the top and an optional description pane
 * with a draggable grip at the bottom. Tree, selection and colour calls pass straight through to
 * list_, while this class keeps the band layout, the hot toolbar button, the splitter drag and the
 * map of feels. Showing, hiding or resizing a band ends in MoveList, which fits the row window
 * into the space left over. Events come back through virtual notifications, some of them as
 * messages that OnMessage turns into calls. Bands can be set before there is a window; OnCreate
 * makes the row window from whatever is set by then.
 */
#include "propertygrid/PropertiesCtrl.h"

#include <algorithm>

#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"
#include "propertygrid/GWCColorValue.h"
#include "propertygrid/GWCDateTimeValue.h"
#include "propertygrid/GWCFeel.h"
#include "propertygrid/GWCFontValue.h"
#include "propertygrid/GWCHotKeyValue.h"
#include "propertygrid/GWCListBox.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/GWCValueType.h"
#include "propertygrid/ValueText.h"

namespace pw = platform::window;
using pw::Canvas;
using pw::Rect;

namespace {

// The key colour BlitKeyed leaves out. It must equal the fill in ToolbarPicture, or the pictures
// get a coloured square behind them.
constexpr pw::Colour kMagenta = pw::Colour::Rgb(255, 0, 255);
constexpr pw::Colour kWindowWhite = pw::Colour::Rgb(255, 255, 255);

// The built-in types, in the order they take their kind numbers.
std::vector<GWCValueType*> BuiltInTypes() {
  // The constructor and the destructor both walk this list, so a type added here is registered and
  // unregistered in step.
  return {GWCBasicValueType::Instance(), GWCColorValueType::Instance(), GWCFontValueType::Instance(),
          GWCDateTimeValueType::Instance(), GWCHotKeyValueType::Instance()};
}

// The pictures of the two toolbar buttons, 16 x 16 on magenta.
platform::graphics::Surface ToolbarPicture(bool sorted) {
  using platform::graphics::MakeArgb;
  // Every pixel starts as the key colour; what is not drawn over stays transparent on the toolbar.
  platform::graphics::Surface s(16, 16, MakeArgb(255, 255, 0, 255));
  const auto ink = MakeArgb(255, 0, 0, 0);
  if (!sorted) {
    // Two groups of rows, each under a box.
    for (int group = 0; group < 2; ++group) {
      // The groups start at y = 1 and y = 9; the lower one ends with its row at 9 + 4 = 13, inside
      // the 16 pixels.
      const int y = 1 + group * 8;
      s.FillRect(1, y, 5, 5, ink);
      // White over the inner 3 x 3 leaves a one-pixel frame of the 5 x 5 ink square.
      s.FillRect(2, y + 1, 3, 3, MakeArgb(255, 255, 255, 255));
      s.FillRect(7, y + 1, 8, 1, ink);
      s.FillRect(7, y + 4, 8, 1, ink);
    }
  } else {
    // Rows with an arrow pointing down beside them.
    for (int row = 0; row < 4; ++row) s.FillRect(1, 2 + row * 4, 8, 1, ink);
    // The shaft stands in column 12. The head is 5 wide on row 11 and 3 wide on row 12, both
    // centred on that column, so it narrows downwards.
    s.FillRect(12, 1, 1, 12, ink);
    s.FillRect(10, 11, 5, 1, ink);
    s.FillRect(11, 12, 3, 1, ink);
  }
  return s;
}

// Turns a message parameter back into the iterator whose address the sender put in it. The
// sender's iterator has to live until the message is answered.
GWCDeepIterator* IteratorOf(std::intptr_t a) { return reinterpret_cast<GWCDeepIterator*>(a); }

}  // namespace

// The row list is made before anything that refers to it, and is told its owner first. No window
// exists yet; that waits for Create.
PropertiesCtrl::PropertiesCtrl()
    : list_(std::make_unique<GWCPropertyList>()),
      categorizedPicture_(ToolbarPicture(false)),
      sortedPicture_(ToolbarPicture(true)) {
  list_->SetOwner(this);
  // The feels, in the order that gives them their ids.
  AddFeel("list", std::make_unique<GWCFeelList>(this, false, false));
  // Ids run from 1 in the order of these calls, so "list" is 1, "editlist" 2 and "multilineedit"
  // 19. A feel inserted in the middle would shift the ids after it; one that a program adds later
  // gets 20.
  AddFeel("editlist", std::make_unique<GWCFeelList>(this, true, false));
  AddFeel("customlist", std::make_unique<GWCFeelList>(this, false, true));
  AddFeel("edit", std::make_unique<GWCFeelEdit>(this));
  AddFeel("editspin", std::make_unique<GWCFeelEditSpin>(this));
  AddFeel("editpwd", std::make_unique<GWCFeelEdit>(this, true));
  AddFeel("button", std::make_unique<GWCFeelButton>(this, false, false));
  AddFeel("editbutton", std::make_unique<GWCFeelButton>(this, true, false));
  AddFeel("popup", std::make_unique<GWCFeelButton>(this, false, true));
  AddFeel("editpopup", std::make_unique<GWCFeelButton>(this, true, true));
  AddFeel("fontbutton", std::make_unique<GWCFeelFontButton>(this));
  AddFeel("datetime", std::make_unique<GWCFeelDateTime>(this));
  AddFeel("hotkey", std::make_unique<GWCFeelHotKey>(this));
  AddFeel("checkbox", std::make_unique<GWCFeelChoice>(this, GWCFeelChoice::kCheckBox));
  AddFeel("multicheckbox", std::make_unique<GWCFeelChoice>(this, GWCFeelChoice::kMultiCheckBox));
  AddFeel("radiobutton", std::make_unique<GWCFeelChoice>(this, GWCFeelChoice::kRadioButton));
  AddFeel("slider", std::make_unique<GWCFeelSlider>(this, false));
  AddFeel("slideredit", std::make_unique<GWCFeelSlider>(this, true));
  AddFeel("multilineedit", std::make_unique<GWCFeelMultilineEdit>(this));
  for (GWCValueType* type : BuiltInTypes()) RegisterValueType(type);
  list_->SetSelectionColor(pw::SysColour(pw::SystemColour::Highlight));
  list_->SetBackgroundColor(pw::SysColour(pw::SystemColour::Window));
  list_->SetPainter(std::make_unique<GWCDefaultPainter>());
}

// The part of a derived class is already gone when this body runs, so notifications raised by
// Destroy reach the versions in this class and no override.
PropertiesCtrl::~PropertiesCtrl() {
  // Windows first: an editor that has the focus commits into rows that still
  // exist. Then the rows, then the feels and their controls.
  Destroy();
  list_.reset();
  feels_.clear();
  // Undoes the constructor's registrations one for one.
  for (GWCValueType* type : BuiltInTypes()) UnregisterValueType(type);
}

bool PropertiesCtrl::Create(std::uint32_t style, const Rect& rect, pw::Window* parent, int id) {
  createdByCreate_ = true;
  list_->GetFont();
  pw::CreateParams p;
  p.parent = parent;
  p.rect = rect;
  p.style = style | pw::style::kDoubleClicks;
  p.id = id;
  return Window::Create(p);
}

// OnInitControl runs before the row window is made, so a derived class can show bands there and
// CreateListWindow already sizes the rows to fit them. The IsCreated test keeps a row window that
// the hook made itself from being made twice. A row window that cannot be made gives false.
bool PropertiesCtrl::OnCreate() {
  ModifyStyle(0, pw::style::kClipChildren);
  list_->GetFont();
  OnInitControl();
  return list_->IsCreated() || CreateListWindow();
}

bool PropertiesCtrl::CreateListWindow() {
  pw::CreateParams p;
  p.parent = this;
  p.rect = GetListRect();
  p.style = pw::style::kChild | pw::style::kVisible | pw::style::kVScroll | pw::style::kDoubleClicks;
  p.id = kListWindowId;
  p.cursor.reset();
  return list_->Create(p);
}

// The object can outlive its window, and a drag left marked as running would carry over to the
// next one.
void PropertiesCtrl::OnDestroy() { splitterDragging_ = false; }

// The tree.

GWCDeepIterator PropertiesCtrl::AddCategory(int id, const std::string& caption, int image) {
  GWCDeepIterator it = list_->AddCategory(id, caption, image);
  Invalidate(false);
  return it;
}

GWCDeepIterator PropertiesCtrl::AddSubCategory(const GWCDeepIterator& parent, int id, const std::string& caption,
                                               int image) {
  return list_->AddSubCategory(parent, id, caption, image);
}

GWCDeepIterator PropertiesCtrl::AddProperty(const GWCDeepIterator& parent, int id, const std::string& name, int kind,
                                            void* data, const char* description) {
  return list_->AddProperty(parent, id, name, kind, data, description);
}

void PropertiesCtrl::RemoveAll() { list_->RemoveAll(); }
GWCDeepIterator PropertiesCtrl::FindItem(int id) const { return list_->FindItem(id); }
GWCDeepIterator PropertiesCtrl::Begin() const { return list_->Begin(); }
GWCDeepIterator PropertiesCtrl::End() const { return list_->End(); }
GWCDeepIterator PropertiesCtrl::GetFirstRow() const { return list_->GetFirstRow(); }
GWCDeepIterator PropertiesCtrl::GetLastRow() const { return list_->GetLastRow(); }
GWCDeepIterator PropertiesCtrl::GetSelectedItem() const { return list_->GetSelectedItem(); }

// An end iterator is handed to the list but opens no editor. For a real row an editor is placed
// only if none is open after the selection.
void PropertiesCtrl::SelectItem(const GWCDeepIterator& it) {
  list_->SelectItem(it);
  if (!it.IsEnd() && !list_->GetInPlaceControl()) list_->PlaceEditor(it);
  list_->Invalidate(false);
}

Rect PropertiesCtrl::GetItemRect(const GWCDeepIterator& it) { return list_->GetItemRect(it); }

void PropertiesCtrl::RefreshItem(const GWCDeepIterator& row) { list_->RefreshItem(row); }

// The leading :: picks the free function; without it the name would find this member, which would
// call itself without end.
bool PropertiesCtrl::HasVisibleChildren(const GWCDeepIterator& it) const { return ::HasVisibleChildren(it); }

void PropertiesCtrl::AutoSizeNameColumn() { list_->AutoSizeNameColumn(); }

void PropertiesCtrl::SetPainter(std::unique_ptr<GWCPainter> painter) { list_->SetPainter(std::move(painter)); }

void PropertiesCtrl::ShowMargin(bool show) { list_->ShowMargin(show); }

// Bands.

Rect PropertiesCtrl::GetToolbarRect() const {
  const Rect c = ClientRect();
  return {c.left, c.top, c.right, c.top + kToolbarHeight};
}

// Works from the flags and heights, not from GetToolbarRect and GetDescriptionRect. An override of
// those two moves what is painted and where the grip is, but not the rows.
Rect PropertiesCtrl::GetListRect() const {
  const Rect c = ClientRect();
  return {c.left, toolbarShown_ ? kToolbarHeight : c.top, c.right,
          descriptionShown_ ? c.bottom - descriptionHeight_ : c.bottom};
}

Rect PropertiesCtrl::GetDescriptionRect() const {
  const Rect c = ClientRect();
  return {c.left, c.bottom - descriptionHeight_, c.right, c.bottom};
}

// Button 0 stands for the categorized view and button 1 for the sorted one. Both are 23 x 22 with
// a gap of 3 between them, so a point is in one of them at most.
Rect PropertiesCtrl::ButtonRect(int which) const { return which == 0 ? Rect{3, 2, 26, 24} : Rect{29, 2, 52, 24}; }

void PropertiesCtrl::MoveList() {
  if (list_->IsCreated()) {
    Rect r = GetListRect();
    // A resize leaves descriptionHeight_ as it is, so the pane can be taller than the room for it.
    // With a client 40 high, the toolbar and a pane of 147, the bottom would be -107; raised to
    // the top at 28 it gives an empty list instead of an inverted one.
    r.bottom = std::max(r.top, r.bottom);
    list_->Move(r);
  }
}

void PropertiesCtrl::ShowToolbar(bool show) {
  toolbarShown_ = show;
  // Without a window the flag alone is kept, and GetListRect reads it when the row window is made.
  if (!IsCreated()) return;
  Invalidate(false);
  MoveList();
}

void PropertiesCtrl::ShowDescription(bool show) {
  descriptionShown_ = show;
  if (!IsCreated()) return;
  Invalidate(false);
  MoveList();
}

// Keeps at least kMinDescriptionHeight for the pane and as much for the rows. With a client 200
// high and the toolbar shown the most is 200 - 28 - 25 = 147. Repaints and moves the list only
// when the height really changes.
int PropertiesCtrl::SetDescriptionHeight(int height) {
  const Rect c = ClientRect();
  // With no client area to measure against, only the lower limit can be applied: 500 stays 500 and
  // 3 becomes 25.
  if (!IsCreated() || c.Height() <= 0) {
    descriptionHeight_ = std::max(height, kMinDescriptionHeight);
    return descriptionHeight_;
  }
  height = std::max(height, kMinDescriptionHeight);
  height = std::min(height, c.Height() - (toolbarShown_ ? kToolbarHeight : 0) - kMinDescriptionHeight);
  // A client too small for both bands leaves no pane rather than a negative one.
  height = std::max(height, 0);
  if (height != descriptionHeight_) {
    descriptionHeight_ = height;
    Invalidate(false);
    MoveList();
  }
  return descriptionHeight_;
}

// Feels and values.

GWCFeel* PropertiesCtrl::GetFeel(const std::string& name) const {
  const auto found = feels_.find(name);
  return found == feels_.end() ? nullptr : found->second.get();
}

// Takes ownership. A name already in the map gets the new feel and the old one is destroyed, so
// pointers to it from GetFeel go stale. A null name or feel is ignored and uses up no id.
void PropertiesCtrl::AddFeel(const char* name, std::unique_ptr<GWCFeel> feel) {
  if (!name || !feel) return;
  // Id and name are set before the move, which leaves the parameter null.
  feel->SetId(nextFeelId_++);
  feel->SetName(name);
  feels_[name] = std::move(feel);
}

void PropertiesCtrl::RegisterValueType(GWCValueType* type) { GWCValueTypes::Register(type); }

void PropertiesCtrl::UnregisterValueType(GWCValueType* type) { GWCValueTypes::Unregister(type); }

std::unique_ptr<GWCPropertyValue> PropertiesCtrl::CreateValue(int datum, int kind, void* data) {
  std::unique_ptr<GWCPropertyValue> value = GWCValueTypes::Create(datum, kind, data);
  // Create may give null, which goes back to the caller as it is; a real value learns its control
  // before anyone uses it.
  if (value) value->SetControl(this);
  return value;
}

// What items ask.

int PropertiesCtrl::GetViewMode() const { return list_->GetViewMode(); }
int PropertiesCtrl::GetNameColumnWidth() const { return list_->GetNameColumnWidth(); }
int PropertiesCtrl::GetMarginWidth() const { return list_->GetMarginWidth(); }
int PropertiesCtrl::GetRowHeight() { return list_->GetRowHeight(); }
pw::Colour PropertiesCtrl::GetLineColor() const { return list_->GetLineColor(); }
pw::Colour PropertiesCtrl::GetSelectionColor() const { return list_->GetSelectionColor(); }
pw::Colour PropertiesCtrl::GetBackgroundColor() const { return list_->GetBackgroundColor(); }
const pw::Font& PropertiesCtrl::GetFont() { return list_->GetFont(); }
// Tests list_, unlike the getters above, and answers null once the destructor has let go of the
// list. The drawing code here copes with a null painter.
GWCPainter* PropertiesCtrl::GetPainter() const { return list_ ? list_->GetPainter() : nullptr; }
bool PropertiesCtrl::DrawImage(int, Canvas&, int, int) { return false; }

// True when the list has its category flag set and the painter divides top-level rows; without a
// painter there is no division.
bool PropertiesCtrl::CategoriesDivided() const {
  const GWCPainter* painter = GetPainter();
  return list_->GetCategoryFlag() && painter && painter->DividesTopLevelRows();
}

bool PropertiesCtrl::HasFocusWithin() const {
  // System() is tested before use, and without it no window counts as having the focus.
  const pw::Window* focus = System() ? System()->Focus() : nullptr;
  return focus && (focus == this || focus->IsDescendantOf(this));
}

void PropertiesCtrl::ItemEnabled(const GWCDeepIterator& row, bool enabled, bool bound) {
  list_->OnItemEnabled(row, enabled, bound);
}

void PropertiesCtrl::InvalidateRows() {
  if (list_->IsCreated()) list_->Invalidate(false);
}

void PropertiesCtrl::RowsChanged() {
  list_->InvalidateCounts();
  list_->RecalcLayout();
  InvalidateRows();
}

// Notifications.

void PropertiesCtrl::OnPropertyExpanded(GWCDeepIterator, bool) {}
void PropertiesCtrl::OnPropertyEnabled(GWCDeepIterator, bool, bool) {}
void PropertiesCtrl::OnPropertyChanged(GWCDeepIterator) {}
void PropertiesCtrl::OnPropertyBeginEdit(GWCDeepIterator) {}
bool PropertiesCtrl::OnPropertyButtonClicked(GWCDeepIterator) { return false; }
void PropertiesCtrl::OnPropertyButtonBkgClicked(GWCDeepIterator) {}
void PropertiesCtrl::OnViewModeChanged() {}
void PropertiesCtrl::OnSelectionChanged(GWCDeepIterator) {}
void PropertiesCtrl::OnInPlaceShow(pw::Window*, GWCDeepIterator) {}
void PropertiesCtrl::OnHotLinkClicked(GWCDeepIterator) {}
// The null default travels back through OnMessage as 0.
GWCListBox* PropertiesCtrl::OnRequestListBox(GWCDeepIterator) { return nullptr; }
bool PropertiesCtrl::HandlesKey(int) { return false; }
void PropertiesCtrl::OnInitControl() {}
bool PropertiesCtrl::CanMultiSelect(GWCDeepIterator, GWCDeepIterator) { return true; }

// A positive delta raises numbers but moves down a list of options, towards the higher index. The
// new value goes in as text through SetText, so the value does its own parsing.
void PropertiesCtrl::OnPropertyUpDown(GWCDeepIterator it, int delta) {
  GWCPropertyItem* item = *it;
  GWCPropertyValue* value = item ? item->GetValue() : nullptr;
  if (!value) return;
  const int kind = value->GetValueKind();
  const std::string text = value->GetText();
  const bool options = value->GetOptionCount() > 0;
  // An integer with options is left to the last branch, where "Center" is stepped as a choice and
  // not read as a number.
  if (kind == kindInt && !options) {
    // Starts at 0 because the result of ScanSigned is not looked at.
    long long v = 0;
    gwc::ScanSigned(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
    // The sum is formed in long long, where two ints cannot overflow, then clamped: 2147483647 + 1
    // gives 2147483648 and is stored as 2147483647.
    v = std::clamp<long long>(v + delta, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    value->SetText(std::to_string(v));
  } else if (kind == kindDouble || kind == kindFloat) {
    double v = 0;
    gwc::ScanDouble(text, v);
    value->SetText(gwc::FormatFixed(v + delta, 6));
  } else if (kind == kindBool) {
    // Down goes to False and up to True whatever the value was; a delta of 0 matches neither test
    // and changes nothing.
    if (delta > 0) value->SetText("False");
    if (delta < 0) value->SetText("True");
  } else if (kind == kindCString || kind == kindStdString || kind == kindInt || kind == kindMappedInt) {
    if (!options) return;
    const int n = value->GetOptionCount();
    for (int i = 0; i < n; ++i) {
      // The current choice is found by its text. If the text matches no option the loop runs out
      // and the value stays as it is.
      if (value->GetOption(i)->GetText() != text) continue;
      // Stops at either end without wrapping: with three options, index 1 and a delta of 5, 6 is
      // clamped to 2. n is above 0 here, so the bounds are in order.
      const int to = std::clamp(i + delta, 0, n - 1);
      value->SetText(value->GetOption(to)->GetText());
      return;
    }
  }
}

// Painting.

void PropertiesCtrl::DrawToolbar(Canvas& canvas) {
  GWCPainter* painter = GetPainter();
  const Rect band = GetToolbarRect();
  if (painter) {
    painter->DrawToolbarBackground(canvas, band);
    painter->DrawToolbarEdge(canvas, band.left, band.top, band.right, band.bottom);
  }
  // Any mode other than kCategorized counts as sorted.
  const int current = GetViewMode() == GWCControl::kCategorized ? 0 : 1;
  const bool hot[2] = {firstHot_, secondHot_};
  // The button of the current mode is filled unless the mouse is over it.
  if (!hot[current]) canvas.FillSolidRect(ButtonRect(current), pw::SysColour(pw::SystemColour::ActiveBorder));
  const platform::graphics::Surface* pictures[2] = {&categorizedPicture_, &sortedPicture_};
  const pw::Point at[2] = {{6, 5}, {32, 5}};
  for (int i = 0; i < 2; ++i) {
    // Each picture goes through a 16 x 16 canvas because BlitKeyed copies from a canvas, leaving
    // out the key colour.
    Canvas picture(pw::Size{16, 16});
    picture.DrawImage(*pictures[i], {0, 0});
    canvas.BlitKeyed(Rect::At(at[i], {16, 16}), picture, {0, 0}, kMagenta);
  }
  const pw::Colour shadow = pw::SysColour(pw::SystemColour::ButtonShadow);
  // The current button and a hot other one get the same two edge colours in swapped order, which
  // sets the pressed look apart from the raised one.
  canvas.Draw3dRect(ButtonRect(current), shadow, kWindowWhite);
  if (hot[1 - current]) canvas.Draw3dRect(ButtonRect(1 - current), kWindowWhite, shadow);
}

void PropertiesCtrl::DrawDescriptionPane(Canvas& canvas) {
  GWCPainter* painter = GetPainter();
  if (!painter) return;
  const Rect pane = GetDescriptionRect();
  painter->DrawSplitter(canvas, pane.left, pane.top, pane.right);
  // The background starts below the grip, so it does not paint over the splitter just drawn.
  painter->DrawDescriptionBackground(canvas, {pane.left, pane.top + kSplitterHeight, pane.right, pane.bottom});
  const GWCDeepIterator selected = GetSelectedItem();
  if (!selected.IsEnd()) {
    canvas.SetFont(GetFont());
    canvas.SetTextColour(pw::SysColour(pw::SystemColour::WindowText));
    painter->DrawDescription(canvas, {pane.left + 4, pane.top + 8, pane.right - 4, pane.bottom}, selected);
  }
}

// Draws both bands into a canvas as large as the client, so they use the same coordinates there as
// on screen, and copies over only the bands. The middle is left to the row window. The dirty
// rectangle is not used; shown bands are painted whole.
void PropertiesCtrl::OnPaint(Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  if (client.IsEmpty()) return;
  Canvas memory(client.GetSize(), canvas.Scale());
  memory.SetFont(GetFont());
  if (toolbarShown_) {
    DrawToolbar(memory);
    // A band that reaches outside a small client is cut to it, since the memory canvas holds
    // nothing beyond.
    const Rect band = GetToolbarRect().Intersect(client);
    canvas.Blit(band, memory, band.TopLeft());
  }
  if (descriptionShown_) {
    DrawDescriptionPane(memory);
    const Rect pane = GetDescriptionRect().Intersect(client);
    canvas.Blit(pane, memory, pane.TopLeft());
  }
}

// Input.

bool PropertiesCtrl::InSplitterGrip(Point p) const {
  if (!descriptionShown_) return false;
  const Rect pane = GetDescriptionRect();
  return Rect{pane.left, pane.top, pane.right, pane.top + kSplitterHeight}.Contains(p);
}

bool PropertiesCtrl::OnSetCursor(pw::Window* over, pw::HitArea hit, pw::MouseAction action) {
  // The cursor position is in screen coordinates and has to be converted. The test on over leaves
  // child windows to choose their own cursor.
  if (over == this && hit == pw::HitArea::Client && System() &&
      InSplitterGrip(ScreenToClient(System()->CursorPosition()))) {
    System()->SetCursor(pw::CursorShape::RowResize);
    return true;
  }
  return Window::OnSetCursor(over, hit, action);
}

bool PropertiesCtrl::OnMouse(const pw::MouseEvent& event) {
  switch (event.action) {
    case pw::MouseAction::Down:
      if (event.button != pw::MouseButton::Left) return false;
      // The focus goes to the rows before anything else happens, so an editor that has it loses it
      // before the view mode changes or a drag starts.
      if (list_->IsCreated() && !list_->HasFocus()) list_->SetFocus();
      Invalidate(false);
      if (InSplitterGrip(event.point)) {
        splitterDragging_ = true;
        // With the capture, moves and the release still arrive when the pointer leaves the window.
        SetCapture();
        return true;
      }
      // The hot flags kept by the Move case serve as the hit test for the buttons.
      if (firstHot_) list_->SetViewMode(GWCControl::kCategorized);
      if (secondHot_) list_->SetViewMode(GWCControl::kFlatSorted);
      return true;
    case pw::MouseAction::Move: {
      if (splitterDragging_) {
        const Rect c = ClientRect();
        // The pane reaches from the pointer to the client's bottom. In a client 200 high without
        // the toolbar, y = -50 asks for 250 and is cut to 175.
        int height = c.bottom - event.point.y;
        height = std::max(height, kMinDescriptionHeight);
        height = std::min(height, c.bottom - (toolbarShown_ ? kToolbarHeight : 0) - c.top - kMinDescriptionHeight);
        if (height != descriptionHeight_) SetDescriptionHeight(height);
        return true;
      }
      if (!toolbarShown_) return false;
      bool* hot[2] = {&firstHot_, &secondHot_};
      for (int i = 0; i < 2; ++i) {
        const bool over = ButtonRect(i).Contains(event.point);
        // Only a change of state repaints the button, so moving about inside it costs nothing.
        if (over == *hot[i]) continue;
        *hot[i] = over;
        Invalidate(ButtonRect(i), false);
        if (over) {
          TrackMouseLeave();
        } else {
          CancelMouseLeave();
        }
      }
      return true;
    }
    case pw::MouseAction::Up:
      if (!splitterDragging_) return false;
      // Cleared before the capture is released, so OnCaptureChanged finds the drag already over.
      splitterDragging_ = false;
      ReleaseCapture();
      return true;
    case pw::MouseAction::Leave:
      if (firstHot_) {
        firstHot_ = false;
        Invalidate(ButtonRect(0), false);
      } else if (secondHot_) {
        secondHot_ = false;
        Invalidate(ButtonRect(1), false);
      }
      return true;
    default:
      return false;
  }
}

// Another window can take the capture in the middle of a drag, and then no Up arrives here to end
// it.
void PropertiesCtrl::OnCaptureChanged(pw::Window* gaining) {
  if (gaining != this) splitterDragging_ = false;
}

// The frame passes the focus on, so keys reach the rows.
void PropertiesCtrl::OnSetFocus(pw::Window*) {
  if (list_->IsCreated()) list_->SetFocus();
}

void PropertiesCtrl::OnSize(pw::Size client) {
  // A client of no height, as when the window is minimised, leaves the rows where they were.
  if (client.height == 0) return;
  MoveList();
  Invalidate(false);
}

// Turns messages that carry the address of an iterator into virtual calls, which get a copy of it.
// A zero parameter raises no notification. Commands that arrive here are passed on to the row
// window, whose answer is returned; other messages answer 0.
std::intptr_t PropertiesCtrl::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t b) {
  const GWCMessages& m = GWCMsg();
  if (id == m.hotLinkClicked) {
    if (a) OnHotLinkClicked(*IteratorOf(a));
    return 0;
  }
  if (id == m.requestListBox) return a ? reinterpret_cast<std::intptr_t>(OnRequestListBox(*IteratorOf(a))) : 0;
  if (id == gwcmsg::kCommand && list_->IsCreated()) return list_->Send(id, a, b);
  return 0;
}
