/*
 * Lists properties in rows, the name on the left and an editable value on the right, and handles
 * their scrolling, selection and editing. Rows live in tree_; a second list, flat_, can hold the
 * same items without categories, and shown_ points at the list on display. The scroll state is the
 * row top_ plus topLine_, the 1-based line of that row at the client's top; position_ caches the
 * same place as a line number and the scroll bar is set from it. Selecting a row lets its feel
 * show an editor window, remembered in inPlace_, which answers through OnMessage, and most news
 * goes on to owner_. Code that moves rows or the top finishes with RecalcLayout, which brings
 * scroll bar and editor back in line.
 */
#include "propertygrid/GWCPropertyList.h"

#include <algorithm>
#include <vector>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/controls/EditControl.h"
#include "propertygrid/GWCFeel.h"
#include "propertygrid/GWCInPlaceComposite.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/GWCToolTip.h"
#include "propertygrid/PropertiesCtrl.h"

namespace pw = platform::window;
namespace vk = pw::vk;
using pw::Canvas;
using pw::Rect;
using pw::ScrollBarKind;
using pw::ScrollCode;

namespace {

// Means that a row was not found. Its height is zero, while a laid-out row is at least one pixel
// high, so comparing with it is unambiguous.
constexpr Rect kNoRect{-1, -1, -1, -1};
// The narrowest name column, and the room a name column leaves the values.
constexpr int kMinNameWidth = 20;
constexpr int kMinValueWidth = 20;

// Messages carry the address of the sender's iterator, so the result is good only while that
// iterator lives. Handlers use it during the call or copy it.
GWCDeepIterator* ListIteratorOf(std::intptr_t a) { return reinterpret_cast<GWCDeepIterator*>(a); }

}  // namespace

// Nothing is selected and nothing is at the top yet. Code throughout dereferences such an end
// iterator and tests the item for null instead of calling IsEnd first.
GWCPropertyList::GWCPropertyList() : selected_(tree_.End()), top_(tree_.End()) {}

GWCPropertyList::~GWCPropertyList() {
  // The window goes first, so that an editor commits into rows that still
  // exist; then the rows.
  Destroy();
  tip_.reset();
  // flat_ goes before tree_, because its nodes refer to the same items as the tree's.
  flat_.Clear();
  tree_.Clear();
}

// The tree.

bool GWCPropertyList::AncestorDisabled(const GWCDeepIterator& it) const {
  // Starts at the parent, so the row's own state does not count.
  for (GWCDeepIterator p = it.Parent(); !p.IsEnd(); p = p.Parent()) {
    if (!(*p)->IsEnabled()) return true;
    // A top-level row ends the climb here, without being asked for a parent it lacks.
    if (!p.HasParent()) break;
  }
  return false;
}

// An end iterator as parent means a new top-level row; otherwise the item becomes the parent's
// last child, one level deeper, so a child of a level 1 row gets level 2. The returned iterator is
// what callers need to address the row later.
GWCDeepIterator GWCPropertyList::InsertItem(const GWCDeepIterator& parent, GWCPropertyItem* item) {
  if (viewMode_ == GWCControl::kCategorized && !IsCategoryItem(item) && owner_) item->SetFeel(owner_->GetDefaultFeel());
  Repaint();
  GWCItemNode* node;
  if (parent.IsEnd()) {
    item->SetLevel(0);
    node = shown_->Append(item);
  } else {
    item->SetLevel((*parent)->GetLevel() + 1);
    node = parent.ChildrenOf()->Append(item);
  }
  // The first row to show in an empty list becomes the top. GetFirstRow is asked because the top
  // has to be a row on display, which the new node need not be.
  if (top_.IsEnd()) {
    top_ = GetFirstRow();
    topLine_ = 1;
  }
  InvalidateCounts();
  return GWCDeepIterator(node, node->ParentList());
}

GWCDeepIterator GWCPropertyList::AddCategory(int id, const std::string& caption, int image) {
  auto* item = new GWCCategoryItem(id, caption, image);
  item->SetControl(owner_);
  Repaint();
  return InsertItem(End(), item);
}

GWCDeepIterator GWCPropertyList::AddSubCategory(const GWCDeepIterator& parent, int id, const std::string& caption,
                                                int image) {
  auto* item = new GWCSubCategoryItem(id, caption, image);
  item->SetControl(owner_);
  GWCDeepIterator it = InsertItem(parent, item);
  // A row added below a disabled ancestor starts disabled, in keeping with the rest of its branch.
  if (AncestorDisabled(it)) item->SetEnabled(it, false);
  RecalcLayout();
  return it;
}

// The owner makes the value, so without an owner the row has a name and description but no value.
// The value can be told its row only after InsertItem, since the iterator does not exist before.
GWCDeepIterator GWCPropertyList::AddProperty(const GWCDeepIterator& parent, int id, const std::string& name, int kind,
                                             void* data, const char* description) {
  auto* item = new GWCPropertyItem(id);
  if (owner_) item->SetValue(owner_->CreateValue(id, kind, data));
  item->SetName(name);
  item->SetDescription(description ? description : "");
  item->SetControl(owner_);
  GWCDeepIterator it = InsertItem(parent, item);
  // The new row has no children yet, so what this brings about is above it: a parent that is not a
  // category rebuilds its value from its children, the new one included.
  if (data) RefreshItem(it);
  if (GWCPropertyValue* value = item->GetValue()) value->SetItem(it);
  if (AncestorDisabled(it)) item->SetEnabled(it, false);
  RecalcLayout();
  return it;
}

// The order matters: the editor is hidden and the feels let go of their rows while these still
// exist, then both lists are emptied, and selected_ and top_ are reset at once because they would
// otherwise refer to removed nodes.
void GWCPropertyList::RemoveAll() {
  InvalidateCounts();
  HideEditor();
  if (owner_) {
    for (const auto& [name, feel] : owner_->Feels()) feel->Unbind();
  }
  flat_.Clear();
  tree_.Clear();
  selected_ = shown_->End();
  top_ = shown_->End();
  topLine_ = 1;
  Repaint();
  RepaintOwner();
  if (IsCreated() && HasStyle(pw::style::kVScroll)) {
    SetScrollPosition(ScrollBarKind::Vertical, 0);
    // With no lines left, the layout finds that everything fits and takes the scroll bar away.
    RecalcLayout();
  }
}

// Stepping back from the end gives the last row shown. An empty list gives an end iterator, which
// callers have to test for.
GWCDeepIterator GWCPropertyList::GetLastRow() const {
  GWCDeepIterator it = End();
  --it;
  return it;
}

// A linear search that compares the iterator with the rows present and does not dereference it, so
// a remembered iterator can be checked before use.
bool GWCPropertyList::Holds(const GWCDeepIterator& it) const {
  if (it.IsEnd()) return false;
  for (GWCDeepIterator walk = Begin(); !walk.IsEnd(); walk.Next()) {
    if (walk == it) return true;
  }
  return false;
}

// The number of text lines a row takes up. The floor of 1 means that each row adds height, so
// walks that add up rows move forward.
int GWCPropertyList::RowSpanOf(const GWCDeepIterator& it) const {
  const GWCPropertyItem* item = *it;
  return item ? std::max(1, item->GetRowSpan()) : 1;
}

// Counts the rows on show and their lines until the next InvalidateCounts. Rows spanning 1, 3 and
// 1 lines give a rowCount_ of 3 and a lineCount_ of 5.
void GWCPropertyList::CountRows() {
  if (countsValid_) return;
  rowCount_ = 0;
  lineCount_ = 0;
  for (GWCDeepIterator it = GetFirstRow(); !it.IsEnd(); ++it) {
    ++rowCount_;
    lineCount_ += RowSpanOf(it);
  }
  countsValid_ = true;
}

int GWCPropertyList::GetLineCount() {
  CountRows();
  return lineCount_;
}

// The number of lines hidden above the client. With rows spanning 1, 3 and 1 lines, the second row
// on top and topLine_ at 2, it is 1 + (2 - 1) = 2. Code that sets top_ or topLine_ directly has to
// clear positionValid_ or the old number stays.
int GWCPropertyList::TopPosition() {
  if (!positionValid_) {
    position_ = 0;
    if (!top_.IsEnd()) {
      for (GWCDeepIterator it = GetFirstRow(); !it.IsEnd() && it != top_; ++it) position_ += RowSpanOf(it);
      position_ += topLine_ - 1;
    }
    positionValid_ = true;
  }
  return position_;
}

// Geometry.

int GWCPropertyList::GetRowHeight() {
  if (rowHeight_ < 0) CalcRowHeight();
  return rowHeight_;
}

// -1 marks the height as unknown. On first use GetFont can run SetFont, which comes back here with
// the font set; the outer call then works out the same height again. Text 13 pixels high gives
// rows of 17, and the floor of 1 keeps divisions by the height defined.
void GWCPropertyList::CalcRowHeight() {
  if (rowHeight_ != -1) return;
  Canvas canvas(pw::Size{1, 1});
  canvas.SetFont(GetFont());
  rowHeight_ = std::max(1, canvas.TextExtent("A0j").height + 4);
}

// Finds a row from the top row down to the client's bottom edge; a row above or below that stretch
// gives kNoRect. The first rectangle may start above the client: with rows 17 high and topLine_ at
// 3 its top is at -34. GetItemPosition is the one to use for rows scrolled out of sight.
Rect GWCPropertyList::GetItemRect(const GWCDeepIterator& it) {
  if (it.IsEnd() || !IsCreated()) return kNoRect;
  const Rect client = ClientRect();
  const int h = GetRowHeight();
  Rect r{client.left, client.top - (topLine_ - 1) * h, client.right, 0};
  for (GWCDeepIterator row = top_; !row.IsEnd(); ++row) {
    if (r.top >= client.bottom) break;
    r.bottom = r.top + RowSpanOf(row) * h;
    if (row == it) return r;
    r.top = r.bottom;
  }
  return kNoRect;
}

// Unlike GetItemRect, this also places rows outside the client, in the same coordinates. With the
// client's top at 0, rows 17 high and topLine_ at 1, a two-line row just above the top lies from
// -34 to 0. A row that is not on show, such as one under a collapsed parent, gives kNoRect.
Rect GWCPropertyList::GetItemPosition(const GWCDeepIterator& it) {
  if (it.IsEnd() || top_.IsEnd()) return kNoRect;
  const Rect client = ClientRect();
  const int h = GetRowHeight();
  const int topY = client.top - (topLine_ - 1) * h;
  // Upwards from the top row first.
  int y = topY;
  GWCDeepIterator row = top_;
  for (--row; !row.IsEnd(); --row) {
    y -= RowSpanOf(row) * h;
    if (row == it) return {client.left, y, client.right, y + RowSpanOf(row) * h};
  }
  y = topY;
  for (row = top_; !row.IsEnd(); ++row) {
    const int bottom = y + RowSpanOf(row) * h;
    if (row == it) return {client.left, y, client.right, bottom};
    y = bottom;
  }
  return kNoRect;
}

// rowRect may be null. When no row is hit it receives kNoRect, so a caller does not see a leftover
// rectangle.
GWCDeepIterator GWCPropertyList::RowFromPoint(Point p, Rect* rowRect) {
  if (rowRect) *rowRect = kNoRect;
  const Rect client = ClientRect();
  if (p.y >= client.bottom || p.y < client.top || top_.IsEnd()) return End();
  const int h = GetRowHeight();
  Rect r{client.left, client.top - (topLine_ - 1) * h, client.right, 0};
  for (GWCDeepIterator row = top_; !row.IsEnd() && r.top < client.bottom; ++row) {
    r.bottom = r.top + RowSpanOf(row) * h;
    if (r.Contains(p)) {
      if (rowRect) *rowRect = r;
      return row;
    }
    r.top = r.bottom;
  }
  return End();
}

// The order of tests decides where zones overlap: splitter, then glyph, then check box, then
// value. With a name column of 100 and a margin of 16, x from 116 to 118 is the splitter and the
// value starts at 119.
int GWCPropertyList::HitTest(Point p) {
  Rect row;
  const GWCDeepIterator it = RowFromPoint(p, &row);
  GWCPropertyItem* item = *it;
  if (!item) return HitNone;
  const int split = nameColumn_ + margin_;
  // A hot link row has no splitter, and this strip then counts as no zone at all.
  if (p.x >= split && p.x <= split + 2) return IsHotLinkItem(item) ? HitNone : HitSplitter;
  // A glyph counts only when there are visible children for it to open.
  if (item->GetGlyphRect(row, it).Contains(p) && HasVisibleChildren(it)) return HitGlyph;
  // A row with a check box ends here, so it does not report a value zone.
  if (item->HasCheckBox()) return item->GetCheckBoxRect(row, it).Contains(p) ? HitCheckBox : HitNone;
  if (p.x > split + 2 && !IsCategoryItem(item)) return HitValue;
  return HitNone;
}

// Layout.

int GWCPropertyList::ScrollMax() const { return GetScrollInfo(ScrollBarKind::Vertical).max; }
int GWCPropertyList::ScrollPage() const { return GetScrollInfo(ScrollBarKind::Vertical).page; }

// Brings the scroll bar, its arrows and the editor into line with the rows and the top. It does
// nothing before the window exists or while the client has no height, so callers need not check.
void GWCPropertyList::RecalcLayout() {
  if (!IsCreated() || ClientRect().Height() <= 0) return;
  CountRows();
  const int h = GetRowHeight();
  const int H = ClientRect().Height();
  // Multiplied in 64 bits, so that a very long list does not overflow the pixel height.
  const long long L = static_cast<long long>(lineCount_) * h;
  pw::ScrollInfo info;
  info.mask = pw::scroll_info::kRange | pw::scroll_info::kPage;
  if (L > H) {
    if (!HasStyle(pw::style::kVScroll)) {
      ShowScrollBar(ScrollBarKind::Vertical, true);
      // The new bar changes the frame, so that is redrawn too.
      Redraw(nullptr, pw::redraw::kInvalidate | pw::redraw::kErase | pw::redraw::kFrame);
    }
    info.min = 0;
    // 30 lines of 17 pixels in a client 200 high give max 29 and page 11. The last position is
    // then 29 - 11 + 1 = 19, the limit that LineDownStep keeps as well.
    info.max = lineCount_ - 1;
    info.page = ClientRect().Height() / h;
    SetScrollInfo(ScrollBarKind::Vertical, info);
  } else if (HasStyle(pw::style::kVScroll)) {
    ShowScrollBar(ScrollBarKind::Vertical, false);
    info.mask |= pw::scroll_info::kPosition;
    // Everything goes to zero, the page included; a page of 0 is how LineDownStep knows that there
    // is nothing to scroll.
    info.min = info.max = info.page = info.position = 0;
    SetScrollInfo(ScrollBarKind::Vertical, info);
  }
  EnableScrollArrows(ScrollBarKind::Vertical, pw::scroll_arrows::kBoth);
  const pw::ScrollInfo now = GetScrollInfo(ScrollBarKind::Vertical);
  // Both arrows were enabled just above, so only the one that leads nowhere is turned off here.
  if (now.position == now.max - now.page + 1) {
    EnableScrollArrows(ScrollBarKind::Vertical, pw::scroll_arrows::kDisableForward);
  } else if (now.position == 0) {
    EnableScrollArrows(ScrollBarKind::Vertical, pw::scroll_arrows::kDisableBack);
  }
  // top_ and topLine_ decide, and the bar is corrected to match them. This is why scrolling code
  // can move the top first and leave the bar to this method.
  const int position = TopPosition();
  if (position != ScrollPosition(ScrollBarKind::Vertical)) SetScrollPosition(ScrollBarKind::Vertical, position);

  // The editor follows its row, or goes when the row left the client area.
  GWCPropertyItem* item = *selected_;
  if (item && item->IsEnabled() && item->GetFeel()) {
    const Rect row = GetItemRect(selected_);
    // The value cell starts 2 pixels past the split, beside the strip that HitTest treats as the
    // splitter.
    const Rect cell{row.left + nameColumn_ + margin_ + 2, row.top, row.right, row.bottom};
    if (row != kNoRect && cell.bottom > ClientRect().top && cell.top < ClientRect().bottom) {
      // A selected row that scrolls into view gets its editor here, because PlaceEditor leaves
      // rows off the screen without one. An editor already present is moved, so it is not closed
      // by scrolling.
      if (!GetInPlaceControl()) {
        if (pw::Window* control = item->GetFeel()->Show(cell, selected_)) inPlace_ = control->Handle();
      } else {
        item->GetFeel()->Move(cell, selected_);
      }
      return;
    }
  }
  // Reached when nothing is selected, when the item is disabled or has no feel, and when its row
  // is out of the client.
  HideEditor();
}

// Closes a gap below the last row by scrolling back. With a client 200 high, the last row ending
// at 140 and rows 17 high, three steps bring the end to 191; the 9 pixels left are less than a
// line, so it stops. Ends in RecalcLayout whether or not anything moved.
void GWCPropertyList::ScrollToFit() {
  if (IsCreated() && !GetLastRow().IsEnd()) {
    const int h = GetRowHeight();
    const Rect last = GetItemPosition(GetLastRow());
    int bottom = last.bottom;
    // Each line up moves the rows one row height down.
    while (ClientBottom() - bottom >= h && TopPosition() >= 1) {
      if (!LineUpStep()) break;
      bottom += h;
    }
  }
  RecalcLayout();
  if (pw::Window* control = GetInPlaceControl()) control->Invalidate();
}

// The width excludes the margin. A client 200 wide with a margin of 16 allows at most 200 - 16 -
// 20 = 164. Before the window exists there is nothing to measure against, so the value is kept as
// given and OnSize fits it later.
void GWCPropertyList::SetNameColumnWidth(int width) {
  if (IsCreated()) {
    const int clientWidth = ClientRect().Width();
    if (width < kMinNameWidth) {
      width = kMinNameWidth;
    } else if (clientWidth > 0 && width > clientWidth - margin_ - kMinValueWidth) {
      width = clientWidth - margin_ - kMinValueWidth;
    }
  }
  nameColumn_ = width;
  if (!IsCreated()) return;
  Repaint();
  // The editor covers the value cell, whose left edge has just moved.
  if (GetInPlaceControl()) {
    GWCPropertyItem* item = *selected_;
    if (item && item->GetFeel()) {
      const Rect row = GetItemRect(selected_);
      item->GetFeel()->Move({row.left + nameColumn_ + margin_ + 2, row.top, row.right, row.bottom}, selected_);
    }
  }
}

// Measures the names of the rows on show; categories are left out because they have no value
// column. A widest name of 80 with an indent of 10 and a TextIndent of 5 gives 100. Returns 0 when
// there is no such row, which AutoSizeNameColumn takes as a reason to leave the width alone.
int GWCPropertyList::CalcNameColumnWidth() {
  Canvas canvas(pw::Size{1, 1});
  canvas.SetFont(GetFont());
  int widest = -1;
  const int h = GetRowHeight();
  for (GWCDeepIterator it = GetFirstRow(); !it.IsEnd(); ++it) {
    const GWCPropertyItem* item = *it;
    if (IsCategoryItem(item)) continue;
    Rect r{0, 0, 0, 0};
    namespace tf = pw::text_format;
    canvas.DrawText(item->GetName(), r, tf::kCalcRect | tf::kSingleLine | tf::kVCentre);
    int width = r.Width() + item->GetIndent(it);
    // The check box takes a square as wide as the row is high, plus a gap before the text.
    if (item->HasCheckBox()) width += RowSpanOf(it) * h + TextIndent;
    widest = std::max(widest, width);
  }
  return widest < 0 ? 0 : widest + 2 * TextIndent;
}

void GWCPropertyList::AutoSizeNameColumn() {
  const int width = CalcNameColumnWidth();
  if (width != 0) SetNameColumnWidth(width);
}

void GWCPropertyList::ShowMargin(bool show) {
  // -1, not 0, stands for no margin: OnPaint draws the margin margin_ + 1 wide, which then comes
  // to nothing.
  margin_ = show ? 16 : -1;
  Repaint();
}

// Takes ownership. A null painter is allowed, and background, margin and frame are then not drawn
// by one.
void GWCPropertyList::SetPainter(std::unique_ptr<GWCPainter> painter) {
  painter_ = std::move(painter);
  if (painter_) {
    painter_->SetOwner(owner_);
    painter_->Theme().SetWindow(this);
  }
  Repaint();
}

void GWCPropertyList::SetBackgroundColor(Colour c) {
  backgroundColour_ = c;
  Repaint();
}

// The icon title font is the default, chosen on first use. That first call goes through SetFont,
// so it also sets the row height and TextIndent and runs the layout.
const pw::Font& GWCPropertyList::GetFont() {
  if (!font_) SetFont(pw::Font(pw::IconTitleFont()));
  return *font_;
}

// font_ has to be set before CalcRowHeight, whose GetFont would otherwise call back into this
// method. The height is reset to -1 first, because CalcRowHeight returns at once for any other
// value.
void GWCPropertyList::SetFont(const pw::Font& font) {
  pw::Window* control = GetInPlaceControl();
  const bool hidden = control && control->IsVisible();
  if (hidden) control->Show(pw::ShowCommand::Hide);
  font_ = font;
  rowHeight_ = -1;
  CalcRowHeight();
  if (owner_) {
    for (const auto& [name, feel] : owner_->Feels()) feel->SetFont();
  }
  TextIndent = pw::controls::EditControl::DefaultMargin(font) + 2;
  if (hidden) {
    // The editor is hidden already. Forgetting it makes PlaceEditor show one afresh at the new row
    // height instead of hiding it again first.
    inPlace_ = pw::WindowHandle();
    PlaceEditor(selected_);
  }
  RecalcLayout();
}

// Rows.

void GWCPropertyList::Repaint() {
  if (IsCreated()) Invalidate(false);
}

// An end iterator repaints the whole list. A row outside the client invalidates nothing.
void GWCPropertyList::RepaintRow(const GWCDeepIterator& it) {
  const GWCPropertyItem* item = *it;
  if (item == nullptr) {
    Repaint();
    return;
  }
  if (!IsVisible()) return;
  // Found by its item among the rows shown, whatever the view mode: a flat
  // view's rows are other iterators over the same items.
  const Rect client = ClientRect();
  const int h = GetRowHeight();
  Rect r{client.left, client.top - (topLine_ - 1) * h, client.right, 0};
  for (GWCDeepIterator row = top_; !row.IsEnd() && r.top < client.bottom; ++row) {
    r.bottom = r.top + RowSpanOf(row) * h;
    if (*row == item) Invalidate(r.Intersect(client), false);
    r.top = r.bottom;
  }
}

void GWCPropertyList::RepaintOwner() {
  if (owner_ && owner_->IsCreated()) owner_->Invalidate(false);
}

pw::Window* GWCPropertyList::GetInPlaceControl() const { return inPlace_.Get(); }

// Judged by whether the selected item has an editor window of its own. While it has, changes of
// focus do not close or replace the in-place control.
bool GWCPropertyList::IsDropDownOpen() const {
  const GWCPropertyItem* item = *selected_;
  return item && item->GetEditorWindow() != nullptr;
}

// True for the list itself and for a window anywhere below it, such as a field inside an editor.
bool GWCPropertyList::FocusInside() const {
  const pw::Window* focus = System() ? System()->Focus() : nullptr;
  return focus && (focus == this || focus->IsDescendantOf(this));
}

// Choosing the row already selected does nothing, and the owner is not told. An end iterator
// clears the selection.
void GWCPropertyList::SelectItem(const GWCDeepIterator& it) {
  if (it == selected_) return;
  if (!it.IsEnd()) {
    if (GWCPropertyItem* old = *selected_) old->SetSelected(false);
    // Set before the editor is placed, because showing it can bring a message back to OnMessage,
    // which passes selected_ on to the owner.
    selected_ = it;
    if (IsCreated()) {
      const Rect r = GetItemPosition(it);
      // A row outside the client is selected without an editor; RecalcLayout supplies it when the
      // row scrolls in.
      if (r != kNoRect && r.top < ClientRect().bottom && r.bottom > ClientRect().top) PlaceEditor(it);
    }
    (*it)->SetSelected(true);
  } else {
    // The editor goes while its row is still the selected one.
    HideEditor();
    if (GWCPropertyItem* old = *selected_) old->SetSelected(false);
    selected_ = End();
  }
  if (owner_) owner_->OnSelectionChanged(selected_);
  Repaint();
  RepaintOwner();
}

// A disabled row gets no editor and loses the one on show. The old editor is hidden before a new
// one appears, so there is one in place at a time, and if the feel shows none, inPlace_ stays
// empty.
void GWCPropertyList::PlaceEditor(const GWCDeepIterator& it) {
  GWCPropertyItem* item = *it;
  if (!item) return;
  if (!item->IsEnabled()) {
    HideEditor();
    return;
  }
  const Rect row = GetItemRect(it);
  if (GetInPlaceControl()) HideEditor();
  // A row off the screen gets its editor when it scrolls in.
  if (row == kNoRect) return;
  const int valueLeft = row.left + nameColumn_ + margin_ + 2;
  if (GWCFeel* feel = item->GetFeel()) {
    if (pw::Window* control = feel->Show({valueLeft, row.top, row.right, row.bottom}, it)) inPlace_ = control->Handle();
  }
}

void GWCPropertyList::HideEditor() {
  pw::Window* control = GetInPlaceControl();
  if (!control) return;
  // Forgotten before it is hidden: hiding can move the focus, which may lead back here through
  // OnKillFocus or a message, and that inner call then finds nothing to do.
  inPlace_ = pw::WindowHandle();
  // Asked before hiding, as the answer may change with it. Focus returns to the list only if it
  // was inside before and is outside afterwards, so it is not taken from another window.
  const bool hadFocus = FocusInside();
  control->Show(pw::ShowCommand::Hide);
  if (hadFocus && IsCreated() && !FocusInside()) SetFocus();
}

// Does nothing for an end iterator or when the row is already in the wanted state.
void GWCPropertyList::Expand(const GWCDeepIterator& it, bool expand) {
  GWCPropertyItem* item = *it;
  if (!item || item->IsExpanded() == expand) return;
  InvalidateCounts();
  if (!expand) {
    // True for rows at any depth under the one being collapsed, but not for that row itself.
    auto below = [&it](const GWCDeepIterator& x) {
      for (GWCDeepIterator p = x; p.HasParent();) {
        p = p.Parent();
        if (p == it) return true;
      }
      return false;
    };
    // The rows below are about to leave the display, so a selection or top among them moves up to
    // the collapsing row while they can still be walked.
    if (below(selected_)) SelectItem(it);
    if (below(top_)) {
      top_ = it;
      topLine_ = 1;
    }
  }
  item->SetExpanded(expand);
  if (owner_) owner_->OnPropertyExpanded(it, expand);
  if (IsCreated()) {
    // Collapsing may leave a gap at the bottom, and this also renews the layout.
    ScrollToFit();
    Repaint();
  }
}

void GWCPropertyList::OnItemEnabled(const GWCDeepIterator& it, bool enabled, bool bound) {
  if (owner_) owner_->OnPropertyEnabled(it, enabled, bound);
}

// A row with visible children takes its whole subtree with it; any other row changes alone. The
// editor is then hidden or placed to suit if the row is the selected one.
void GWCPropertyList::EnableItem(const GWCDeepIterator& it, bool enable) {
  GWCPropertyItem* item = *it;
  if (!item || item->IsEnabled() == enable) return;
  if (HasVisibleChildren(it)) {
    item->SetEnabled(it, enable, false, true);
    // The subtree only: the walk is bounded by the item's children.
    GWCDeepIterator child = it.ChildrenOf()->Begin(true);
    for (; !child.IsEnd(); child.Next()) (*child)->SetEnabled(child, enable, false, true);
  } else {
    item->SetEnabled(it, enable, false, true);
  }
  if (it == selected_) {
    if (!enable) {
      HideEditor();
    } else if (!GetInPlaceControl()) {
      PlaceEditor(it);
    }
  }
  Repaint();
}

void GWCPropertyList::ShowItem(const GWCDeepIterator& it, bool visible) {
  GWCPropertyItem* item = *it;
  if (!item) return;
  if (item->IsVisible() == visible) return;
  if (!visible) {
    // The neighbours are found while the item still shows.
    GWCDeepIterator next = it;
    ++next;
    GWCDeepIterator prev = it;
    --prev;
    // The row below takes over, or the row above when the hidden one was last. If it was the only
    // row, this is the end, which clears both selection and top.
    const GWCDeepIterator instead = next.IsEnd() ? prev : next;
    item->SetVisible(false);
    // Before SelectItem, since that measures rows and must not work from the old counts.
    InvalidateCounts();
    if (it == selected_) SelectItem(instead);
    if (it == top_) {
      top_ = instead;
      topLine_ = 1;
    }
  } else {
    item->SetVisible(true);
    InvalidateCounts();
  }
  if (IsCreated()) {
    ScrollToFit();
    Repaint();
  }
}

// Opens and shows the ancestors, then scrolls just as far as needed. Returns false only for an end
// iterator; true does not mean that something scrolled, as the window may not exist yet.
bool GWCPropertyList::EnsureVisible(const GWCDeepIterator& it) {
  if (it.IsEnd()) return false;
  // The other modes show flat_, which has no categories to open.
  if (viewMode_ == GWCControl::kCategorized) {
    std::vector<GWCDeepIterator> ancestors;
    for (GWCDeepIterator p = it; p.HasParent();) {
      p = p.Parent();
      ancestors.push_back(p);
    }
    // Outermost first, so that each ancestor is itself on display by the time it is opened.
    for (auto a = ancestors.rbegin(); a != ancestors.rend(); ++a) {
      if (!(*a)->IsExpanded() || !(*a)->IsVisible()) {
        ShowItem(*a, true);
        Expand(*a, true);
      }
    }
  }
  if (!IsCreated()) return true;
  Rect r = GetItemPosition(it);
  const Rect client = ClientRect();
  if (r != kNoRect) {
    // A row above the client becomes the top in one go.
    if (r.top < client.top) {
      top_ = it;
      topLine_ = 1;
      positionValid_ = false;
      SetScrollPosition(ScrollBarKind::Vertical, TopPosition());
    } else if (r.bottom > client.bottom) {
      // Down a line at a time; a step that does not move ends it (a client
      // shorter than a row, or the end of the range).
      const int h = GetRowHeight();
      const int cap = GetLineCount();
      // Each step moves the rows up by one height, so the rectangle is shifted instead of searched
      // for again. With rows 17 high and a client ending at 200, a row ending at 238 takes three
      // steps, to 187.
      for (int i = 0; i < cap && r.bottom > client.bottom; ++i) {
        if (!LineDownStep()) break;
        r = r.Offset(0, -h);
      }
    }
  }
  ScrollToFit();
  return true;
}

// Call after an item's value has changed. The editor in place is told to reload even if it belongs
// to another row, as with a parent that has just been rebuilt. Returns the editor's answer, or 0
// without one.
std::intptr_t GWCPropertyList::RefreshItem(const GWCDeepIterator& it) {
  SyncCompositeValue(it);
  RepaintRow(it);
  if (pw::Window* control = GetInPlaceControl()) {
    control->Invalidate();
    return control->Send(GWCMsg().updateValue, 0, 0);
  }
  return 0;
}

// Hands a composite text down to the children piece by piece, then lets the row and its parent
// rebuild their values. With ';' as separator, "10; 20; 30" gives three children "10", "20" and
// "30".
void GWCPropertyList::SyncCompositeValue(const GWCDeepIterator& it) {
  if (synchronising_) return;
  GWCPropertyItem* item = *it;
  if (!item || !item->GetValue()) return;
  // Blocks a second round if setting a child's text reports a change that leads back here.
  synchronising_ = true;
  const std::string text = item->GetValue()->GetText();
  GWCItemList* children = it.ChildrenOf();
  if (children && !children->IsEmpty()) {
    const char separator = item->GetValue()->GetSeparator();
    std::size_t at = 0;
    for (GWCItemNode* n = children->First(); n != children->EndNode(); n = n->NextSibling()) {
      GWCPropertyItem* child = n->GetItem();
      const bool last = n->NextSibling() == children->EndNode();
      // The last child takes all that is left, separators included: "a;b;c" over two children
      // gives "a" and "b;c". If the text runs out early, the remaining children get empty text.
      std::size_t end = last ? std::string::npos : text.find(separator, at);
      std::string piece = at == std::string::npos
                              ? std::string()
                              : text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      // Leading blanks go, trailing ones stay. For a piece made of blanks the search gives npos,
      // and the erase then removes all of it.
      piece.erase(0, piece.find_first_not_of(" \t"));
      if (piece.find_first_not_of(" \t") == std::string::npos) piece.clear();
      if (child && child->GetValue()) child->GetValue()->SetText(piece);
      // After a separator at the very end this equals the text's length, which substr accepts and
      // answers with an empty piece.
      at = end == std::string::npos ? std::string::npos : end + 1;
    }
    item->SetValueFromChildren(it);
  }
  // Goes one level up and no further. A category is passed over, as it has no value to build.
  if (it.HasParent()) {
    const GWCDeepIterator parent = it.Parent();
    if (!IsCategoryItem(*parent)) (*parent)->SetValueFromChildren(parent);
  }
  synchronising_ = false;
}

// View modes.

void GWCPropertyList::BuildFlatList() {
  // Editors bound to the old flat rows let go of them first.
  if (owner_) {
    for (const auto& [name, feel] : owner_->Feels()) feel->Unbind();
  }
  flat_.Clear();
  GWCItemNode* lastTop = nullptr;
  // Walks the tree in order and skips categories. A property at the top or directly under a
  // category becomes a row of its own; deeper ones become children of the latest such row, all on
  // one level. A with children x and y, and z under y, becomes A with x, y and z.
  for (GWCDeepIterator it = tree_.Begin(); !it.IsEnd(); it.Next()) {
    GWCPropertyItem* item = *it;
    if (IsCategoryItem(item)) continue;
    const bool topLevel = !it.HasParent() || IsCategoryItem(*it.Parent());
    if (topLevel || !lastTop) {
      lastTop = flat_.Append(item);
    } else {
      lastTop->Children()->Append(item);
    }
  }
  if (viewMode_ == GWCControl::kFlatSorted) flat_.SortByName();
}

// The selection is carried over by id, because an iterator belongs to one list and means nothing
// in the other. Both branches set shown_, selected_ and top_ together, so that the three agree on
// the list.
void GWCPropertyList::SetViewMode(int mode) {
  if (mode == viewMode_) return;
  viewMode_ = mode;
  HideEditor();
  const GWCPropertyItem* was = *selected_;
  const bool hadSelection = was != nullptr;
  const int id = hadSelection ? was->GetId() : 0;
  const bool wasCategory = IsCategoryItem(was);
  InvalidateCounts();
  if (mode == GWCControl::kCategorized) {
    if (GWCPropertyItem* old = *selected_) old->SetSelected(false);
    shown_ = &tree_;
    selected_ = hadSelection ? GWCDeepIterator::Find(tree_, id) : tree_.End();
    if (GWCPropertyItem* now = *selected_) now->SetSelected(true);
    top_ = tree_.FirstRow();
    topLine_ = 1;
    if (owner_) {
      for (const auto& [name, feel] : owner_->Feels()) feel->Unbind();
    }
    // By now shown_, selected_ and top_ all refer to the tree, so nothing is left pointing into
    // the flat list.
    flat_.Clear();
    HideEditor();
  } else {
    // Runs while shown_ is still the old list, so the old item is unmarked and the owner hears of
    // the empty selection before the rows change.
    SelectItem(End());
    shown_ = &tree_;  // emptied below; nothing may point into it
    selected_ = tree_.End();
    top_ = tree_.End();
    BuildFlatList();
    shown_ = &flat_;
    selected_ = flat_.End();
    top_ = flat_.FirstRow();
    topLine_ = 1;
    InvalidateCounts();
    // A selected category has no flat counterpart, so nothing is selected then. If nothing was
    // selected before, the first flat row is.
    GWCDeepIterator select = hadSelection && !wasCategory ? GWCDeepIterator::Find(flat_, id) : flat_.End();
    if (!hadSelection) select = flat_.FirstRow();
    if (!select.IsEnd()) SelectItem(select);
  }
  positionValid_ = false;
  // May move the top to reach the selected row; RecalcLayout below then sets the bar to wherever
  // the top ended up.
  EnsureVisible(selected_);
  if (IsCreated()) SetScrollPosition(ScrollBarKind::Vertical, 0);
  positionValid_ = false;
  RecalcLayout();
  Repaint();
  if (owner_) owner_->OnViewModeChanged();
}

// Scrolling.

bool GWCPropertyList::LineUpStep() {
  // TopPosition is called for its effect as well: it makes position_ valid, so the decrement at
  // the end gives the right number. A false result means that nothing moved.
  if (TopPosition() <= 0 || top_.IsEnd()) return false;
  if (topLine_ > 1) {
    --topLine_;
  } else {
    GWCDeepIterator prev = top_;
    --prev;
    if (prev.IsEnd()) return false;
    top_ = prev;
    // Coming from below, the previous row first shows its last line.
    topLine_ = RowSpanOf(top_);
  }
  --position_;
  return true;
}

// Moves the top one line down and stops once the last page is on show, or at once when the page is
// 0. Like LineUpStep it touches neither the bar nor the screen; the caller has to repaint and lay
// out.
bool GWCPropertyList::LineDownStep() {
  const int page = ScrollPage();
  if (page == 0 || TopPosition() >= ScrollMax() - page + 1 || top_.IsEnd()) return false;
  if (topLine_ >= RowSpanOf(top_)) {
    GWCDeepIterator next = top_;
    ++next;
    if (next.IsEnd()) return false;
    top_ = next;
    topLine_ = 1;
  } else {
    ++topLine_;
  }
  ++position_;
  return true;
}

// Moves the top by single line steps, whatever the code, so that the limits are kept in one place.
void GWCPropertyList::VScroll(ScrollCode code, int target) {
  const int position = TopPosition();
  const int page = ScrollPage();
  switch (code) {
    case ScrollCode::LineUp:
      LineUpStep();
      break;
    case ScrollCode::LineDown:
      LineDownStep();
      break;
    case ScrollCode::PageUp: {
      // A page moves page - 1 lines, leaving one line in common: from position 19 with a page of
      // 11 it goes to 9.
      const int to = std::max(0, position + 1 - page);
      for (int i = position; i > to; --i) {
        if (!LineUpStep()) break;
      }
      break;
    }
    case ScrollCode::PageDown: {
      const int h = GetRowHeight();
      const int bottom = ClientBottom();
      GWCDeepIterator row = top_;
      // Looks for the first row that reaches past the client's bottom. If there is none,
      // everything below is already in view.
      for (; !row.IsEnd(); ++row) {
        if (GetItemPosition(row).bottom > bottom) break;
      }
      if (row.IsEnd()) break;
      // The line of `row` at the client's bottom, then a page of lines.
      int bottomLine = (bottom - GetItemPosition(row).top) / h + 1;
      for (int i = 0; i < page - 1; ++i) {
        if (bottomLine > RowSpanOf(row)) {
          GWCDeepIterator next = row;
          ++next;
          if (next.IsEnd()) break;
          row = next;
          bottomLine = 1;
        }
        if (!LineDownStep()) break;
        ++bottomLine;
      }
      break;
    }
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: {
      // The thumb gives a target line, reached step by step from the present one. A target out of
      // range stops at the first step that cannot move.
      for (int i = 0, n = std::abs(target - position); i < n; ++i) {
        if (!(target < position ? LineUpStep() : LineDownStep())) break;
      }
      break;
    }
    case ScrollCode::Top:
    case ScrollCode::Bottom:
    case ScrollCode::EndScroll:
      break;
  }
  Repaint();
  if (code == ScrollCode::EndScroll) return;
  // Scrolling brings the focus to the list, also from an editor that had it.
  if (!HasFocus()) SetFocus();
  RecalcLayout();
}

void GWCPropertyList::OnScroll(ScrollBarKind bar, ScrollCode code, int position) {
  if (bar == ScrollBarKind::Vertical) VScroll(code, position);
}

// Window events.

bool GWCPropertyList::OnCreate() {
  // Called for its effects: loading the font also fixes the row height and TextIndent before the
  // first layout.
  if (!font_) GetFont();
  return true;
}

void GWCPropertyList::OnDestroy() { HideEditor(); }

void GWCPropertyList::OnShowWindow(bool) {
  if (rowHeight_ == -1) CalcRowHeight();
}

void GWCPropertyList::OnSize(pw::Size client) {
  // With no height there is nothing to fit; the name column and the scroll position stay as they
  // are.
  if (client.height == 0) return;
  // The split has fallen outside the client, so the width is shared out: 100 wide with a margin of
  // 16 gives a name column of 42. In the milder case below, a column of 70 in the same client is
  // cut to 64.
  if (client.width != 0 && nameColumn_ + margin_ > client.width) {
    nameColumn_ = (client.width - margin_) / 2;
  } else if (client.width != 0 && nameColumn_ > client.width - margin_ - kMinValueWidth) {
    // A name column set before the list had its width (or a scroll bar
    // that came since) would leave the values no room.
    nameColumn_ = std::max(kMinNameWidth, client.width - margin_ - kMinValueWidth);
  }
  // A taller client may leave a gap under the last row.
  ScrollToFit();
  Repaint();
}

void GWCPropertyList::OnNonClientCalcSize(Rect& client) {
  // The painter takes its frame off first and the base class works on what is left. In painting
  // the order is reversed, so the painter's frame lies over the base drawing.
  if (painter_) client = painter_->GetClientArea(client);
  Window::OnNonClientCalcSize(client);
}

void GWCPropertyList::OnNonClientPaint(Canvas& canvas) {
  Window::OnNonClientPaint(canvas);
  if (painter_) painter_->DrawFrame(canvas, Rect::OfSize(Bounds().GetSize()));
}

void GWCPropertyList::OnPaint(Canvas& canvas, const Rect& dirty) {
  const Rect client = ClientRect();
  if (client.IsEmpty()) return;
  // The picture is put together off screen and copied in one go, which avoids flicker.
  Canvas memory(client.GetSize(), canvas.Scale());
  memory.SetFont(GetFont());
  if (painter_) {
    painter_->DrawBackground(memory, client);
    painter_->DrawMargin(memory, {client.left, client.top, client.left + margin_ + 1, client.bottom});
  }
  const int h = GetRowHeight();
  Rect r{client.left, client.top - (topLine_ - 1) * h, client.right, 0};
  // Only the rows in the part to paint: the rest of the memory picture is
  // never shown.
  for (GWCDeepIterator row = top_; !row.IsEnd() && r.top < client.bottom && r.top < dirty.bottom; ++row) {
    r.bottom = r.top + RowSpanOf(row) * h;
    // Rows above the dirty part are not drawn, but their height is still added so that the later
    // ones land in place.
    if (r.bottom > dirty.top) {
      // Keeps fonts, colours or clipping set by one row from reaching the next.
      memory.Save();
      (*row)->Draw(memory, r, row);
      memory.Restore();
    }
    r.top = r.bottom;
  }
  canvas.Blit(client, memory, {0, 0});
}

// False leaves the cursor to someone else, as over an editor. Inside the client the splitter comes
// first, then the item, then the arrow.
bool GWCPropertyList::OnSetCursor(pw::Window* over, pw::HitArea hit, pw::MouseAction) {
  if (over != this || hit != pw::HitArea::Client || !System()) return false;
  const Point p = ScreenToClient(System()->CursorPosition());
  if (HitTest(p) == HitSplitter) {
    System()->SetCursor(pw::CursorShape::ColumnResize);
    return true;
  }
  Rect row;
  const GWCDeepIterator it = RowFromPoint(p, &row);
  if (GWCPropertyItem* item = *it) {
    if (item->OnSetCursor(p, row, it)) return true;
  }
  System()->SetCursor(pw::CursorShape::Arrow);
  return true;
}

// Looks at the direct parent's own flag, unlike AncestorDisabled, which climbs all the way.
bool GWCPropertyList::ParentDisabled(const GWCDeepIterator& it) const {
  if (!it.HasParent()) return false;
  const GWCPropertyItem* parent = *it.Parent();
  return parent && !parent->GetEnabledFlag();
}

void GWCPropertyList::ToggleCheck(const GWCDeepIterator& it) {
  GWCPropertyItem* item = *it;
  // A check box cannot enable a row whose parent is switched off.
  if (item && !ParentDisabled(it)) EnableItem(it, !item->IsEnabled());
}

// Queues a second press at the same point, for the editor that the first press has just put there.
// No release is queued, as that of the real button is still to come.
void GWCPropertyList::SynthesiseClick(Point screen) {
  pw::InputEvent e;
  e.type = pw::InputEvent::Type::ButtonDown;
  e.button = pw::MouseButton::Left;
  e.screen = screen;
  System()->QueueInput(e);
}

// Going through the input queue lets PreTranslate treat it like a typed Return and pass it to the
// editor or open its list.
void GWCPropertyList::SynthesiseEnter() {
  // The key goes down and comes up again, so that no key stays held.
  pw::InputEvent e;
  e.type = pw::InputEvent::Type::KeyDown;
  e.vk = vk::kReturn;
  System()->QueueInput(e);
  e.type = pw::InputEvent::Type::KeyUp;
  System()->QueueInput(e);
}

void GWCPropertyList::Click(const pw::MouseEvent& event) {
  if (!HasFocus()) {
    SetFocus();
    Repaint();
  }
  const Point pt = event.point;
  const int hit = HitTest(pt);
  if (hit == HitSplitter) {
    // The capture keeps the moves coming when the pointer leaves the list. OnMouse ends the drag
    // on release, OnCaptureChanged if the capture is lost.
    SetCapture();
    splitterDragging_ = true;
    return;
  }
  Rect row;
  const GWCDeepIterator it = RowFromPoint(pt, &row);
  GWCPropertyItem* item = *it;
  if (!item) return;
  // The glyph opens or closes the row without selecting it, though an enabled item still gets its
  // OnClick below.
  if (hit == HitGlyph) {
    Expand(it, !item->IsExpanded());
  } else {
    SelectItem(it);
    if (pw::Window* control = GetInPlaceControl(); control && control->IsVisible()) {
      const Rect r = control->Bounds();
      if (r.Contains(pt)) {
        const Point local = control->ScreenToClient(event.screen);
        // Any answer but 0 keeps the press from being repeated in the editor, which has just
        // appeared under the pointer.
        if (control->Send(GWCMsg().forbidClickThrough, gwcmsg::Pack(local.x, local.y), 0) == 0) {
          SynthesiseClick(event.screen);
        }
      }
    }
  }
  if (hit == HitCheckBox) {
    // Comes before the enabled test, because the box is how a disabled row is switched on again.
    ToggleCheck(it);
  } else if (item->IsEnabled()) {
    if (IsHotLinkItem(item) && owner_) {
      // The message carries an address, so the receiver gets that of a copy and cannot alter the
      // iterator still used below.
      GWCDeepIterator copy = it;
      owner_->Send(GWCMsg().hotLinkClicked, reinterpret_cast<std::intptr_t>(&copy), 0);
    }
    item->OnClick(pt, row, it);
  }
}

void GWCPropertyList::DoubleClick(const pw::MouseEvent& event) {
  Rect row;
  const GWCDeepIterator it = RowFromPoint(event.point, &row);
  GWCPropertyItem* item = *it;
  if (!item) return;
  const int hit = HitTest(event.point);
  if (hit == HitCheckBox) {
    ToggleCheck(it);
  } else if (hit == HitSplitter) {
    AutoSizeNameColumn();
  } else if (it.ChildrenOf() && !it.ChildrenOf()->IsEmpty()) {
    Expand(it, !item->IsExpanded());
  } else if (item->IsEnabled() && !IsCategoryItem(item)) {
    SynthesiseEnter();
  }
}

bool GWCPropertyList::OnMouse(const pw::MouseEvent& event) {
  switch (event.action) {
    case pw::MouseAction::Down:
      if (event.button != pw::MouseButton::Left) return false;
      Click(event);
      return true;
    case pw::MouseAction::DoubleClick:
      if (event.button != pw::MouseButton::Left) return false;
      DoubleClick(event);
      return true;
    case pw::MouseAction::Move:
      if (splitterDragging_) {
        const int before = nameColumn_;
        // The pointer's x includes the margin and the width does not: x = 136 with a margin of 16
        // gives 120.
        SetNameColumnWidth(event.point.x - margin_);
        if (nameColumn_ != before) Redraw(nullptr, pw::redraw::kInvalidate | pw::redraw::kErase | pw::redraw::kFrame);
        return true;
      }
      UpdateToolTip(event.point);
      return false;
    case pw::MouseAction::Up:
      if (splitterDragging_) {
        splitterDragging_ = false;
        ReleaseCapture();
        return true;
      }
      return false;
    case pw::MouseAction::Wheel: {
      // One wheel notch is 120, so 240 scrolls two lines up, and a delta under 120 comes to 0 and
      // does not scroll.
      const int n = event.wheelDelta / 120;
      for (int i = 0; i < std::abs(n); ++i) VScroll(n > 0 ? ScrollCode::LineUp : ScrollCode::LineDown);
      return true;
    }
    default:
      return false;
  }
}

// The tip lies over a name, so a press on it counts as one on the row. Click tests the event's
// point directly, which therefore has to be in the list's client coordinates.
void GWCPropertyList::ClickFromTip(const pw::MouseEvent& event) { Click(event); }

// Shows the full name while the pointer is over one that is too wide for its column; in all other
// cases the text stays empty and the tip goes.
void GWCPropertyList::UpdateToolTip(Point p) {
  Rect row;
  const GWCDeepIterator it = RowFromPoint(p, &row);
  const GWCPropertyItem* item = *it;
  std::string text;
  Rect name;
  if (item && System()) {
    name = item->GetNameRect(row, it);
    // A row may span several lines, but the tip belongs to the first one.
    name.bottom = name.top + GetRowHeight();
    if (name.Contains(p)) {
      Canvas measure(pw::Size{1, 1});
      measure.SetFont(GetFont());
      if (measure.TextExtent(item->GetName()).width > name.Width()) text = item->GetName();
    }
  }
  if (text.empty()) {
    if (tip_) tip_->TrackActivate(false);
    return;
  }
  if (!tip_) tip_ = std::make_unique<GWCToolTip>(this);
  if (!tip_->Make(TopLevel(), GetFont())) return;
  const int border = pw::Metric(pw::SystemMetric::BorderWidth);
  // Over the name, so that its text stays where it was.
  tip_->TrackPosition(
      ClientToScreen(Point{name.left - 2 - border, name.top + (name.Height() - tip_->BubbleSize(text).height) / 2}));
  tip_->TrackActivate(true, text);
}

void GWCPropertyList::OnCaptureChanged(pw::Window* gaining) {
  if (gaining != this) splitterDragging_ = false;
}

void GWCPropertyList::OnSetFocus(pw::Window* previous) {
  pw::Window* control = GetInPlaceControl();
  // Focus coming back from the editor itself leaves that editor as it is.
  if (previous && control && previous == control) return;
  Repaint();
  if (!selected_.IsEnd() && !IsDropDownOpen()) PlaceEditor(selected_);
  // Fetched again, as PlaceEditor may have replaced it.
  control = GetInPlaceControl();
  // Shift+Tab into the grid enters from behind: the editor gets the focus and the posted message,
  // with 1 for backwards, goes on to its last stop.
  if (System() && System()->IsKeyDown(vk::kTab) && System()->IsKeyDown(vk::kShift) && previous == Parent() && control &&
      control->IsVisible()) {
    control->SetFocus();
    control->Post(gwcmsg::kNextDlgCtl, 1, 0);
  }
}

void GWCPropertyList::OnKillFocus(pw::Window* next) {
  // The editor stays if the focus goes to a window inside the list or while a drop-down is open.
  if (!IsDropDownOpen() && !(next && next->IsDescendantOf(this))) HideEditor();
  Repaint();
}

// Keys.

void GWCPropertyList::KeyUp() {
  // Scrolls first and selects afterwards, so that SelectItem finds the row in the client and can
  // place its editor.
  GWCDeepIterator prev = selected_;
  --prev;
  if (prev.IsEnd()) return;
  Rect r = GetItemPosition(prev);
  const Rect client = ClientRect();
  const int cap = GetLineCount() + 1;
  if (r.top < client.top) {
    for (int guard = 0; guard < cap && r.top < client.top; ++guard) {
      // Goes back to the first line of a partly hidden top row, or else up by the whole height of
      // the row wanted. With topLine_ at 3 that is two steps.
      const int steps = topLine_ > 1 ? topLine_ - 1 : RowSpanOf(prev);
      bool moved = false;
      for (int i = 0; i < steps; ++i) moved = LineUpStep() || moved;
      if (!moved) break;
      r = GetItemPosition(prev);
    }
  } else if (r.bottom > client.bottom) {
    for (int guard = 0; guard < cap && r.bottom > client.bottom; ++guard) {
      if (!LineDownStep()) break;
      r = r.Offset(0, -GetRowHeight());
    }
  }
  RecalcLayout();
  SelectItem(prev);
}

void GWCPropertyList::KeyDown() {
  GWCDeepIterator next = selected_;
  ++next;
  if (next.IsEnd()) return;
  Rect r = GetItemPosition(next);
  const Rect client = ClientRect();
  const int h = GetRowHeight();
  const int cap = GetLineCount() + 1;
  if (r.top < client.top) {
    for (int guard = 0; guard < cap && r.top < client.top; ++guard) {
      if (!LineUpStep()) break;
      r = r.Offset(0, h);
    }
  } else if (r.bottom > client.bottom) {
    // The test on the top stops a row taller than the client from being pushed out at the upper
    // edge.
    for (int guard = 0; guard < cap && r.bottom > client.bottom && r.top > client.top; ++guard) {
      if (!LineDownStep()) break;
      r = r.Offset(0, -h);
    }
  }
  RecalcLayout();
  SelectItem(next);
}

void GWCPropertyList::KeyPageUp() {
  // Taken from the client's height, because the scroll bar's page is 0 while no bar is shown.
  const int page = ClientRect().Height() / std::max(1, GetRowHeight());
  GWCDeepIterator row = selected_;
  int line = RowSpanOf(row);
  int walked = 0;
  // Moves a row and line pair up by one line and enters a previous row at its last line. False
  // means that the first line was reached, and the pair is unchanged.
  auto upOne = [&](GWCDeepIterator& r, int& l) {
    if (l > 1) {
      --l;
      return true;
    }
    GWCDeepIterator prev = r;
    --prev;
    if (prev.IsEnd()) return false;
    r = prev;
    l = RowSpanOf(r);
    return true;
  };
  while (walked < page - 1 && upOne(row, line)) ++walked;
  // In a client only one line high the walk has no length, so the key moves one row instead.
  if (walked == 0) {
    GWCDeepIterator prev = selected_;
    --prev;
    if (!prev.IsEnd()) row = prev;
  }
  const Rect r = GetItemPosition(row);
  const Rect client = ClientRect();
  // The selection was far below the view, so the row found is still under it. The top is set a
  // walk's length above that row, which puts it near the bottom.
  if (r.bottom > client.bottom) {
    GWCDeepIterator topRow = row;
    int topLine = 1;
    for (int i = 0; i < walked && upOne(topRow, topLine); ++i) {
    }
    top_ = topRow;
    topLine_ = topLine;
    positionValid_ = false;
  } else if (r.top < client.top) {
    top_ = row;
    topLine_ = 1;
    positionValid_ = false;
  }
  RecalcLayout();
  SelectItem(row);
  Update();
}

void GWCPropertyList::KeyPageDown() {
  const int page = ClientRect().Height() / std::max(1, GetRowHeight());
  GWCDeepIterator row = selected_;
  // Counting starts at the first line in view when the selected row is the top one, since its
  // earlier lines are hidden.
  int line = row == top_ ? topLine_ : 1;
  for (int walked = 0; walked < page - 1; ++walked) {
    if (line < RowSpanOf(row)) {
      ++line;
      continue;
    }
    GWCDeepIterator next = row;
    ++next;
    if (next.IsEnd()) break;
    row = next;
    line = 1;
  }
  SelectItem(row);
  EnsureVisible(row);
  Repaint();
}

// Also the way in when nothing is selected yet, as OnKey uses it for the first arrow key.
void GWCPropertyList::KeyHome() {
  top_ = GetFirstRow();
  topLine_ = 1;
  positionValid_ = false;
  SetScrollPosition(ScrollBarKind::Vertical, 0);
  RecalcLayout();
  SelectItem(GetFirstRow());
}

void GWCPropertyList::KeyEnd() {
  const GWCDeepIterator last = GetLastRow();
  if (last.IsEnd()) return;
  top_ = last;
  topLine_ = 1;
  positionValid_ = false;
  const int h = GetRowHeight();
  int lines = RowSpanOf(last);
  const int cap = GetLineCount();
  // Starts with the last row on top and moves the top up while another line fits. A client 200
  // high with rows of 17 stops at 11 lines, with 13 pixels over.
  for (int guard = 0; guard < cap && ClientRect().Height() - lines * h >= h; ++guard) {
    if (topLine_ > 1) {
      --topLine_;
    } else {
      GWCDeepIterator prev = top_;
      --prev;
      if (prev.IsEnd()) break;
      top_ = prev;
      topLine_ = RowSpanOf(prev);
    }
    ++lines;
  }
  positionValid_ = false;
  RecalcLayout();
  SelectItem(last);
}

bool GWCPropertyList::OnKey(const pw::KeyEvent& event) {
  if (event.action != pw::KeyAction::Down) return false;
  GWCPropertyItem* item = *selected_;
  if (!item) {
    // Nothing selected yet (the grid reached by the keyboard): the arrows
    // and Home start at the first row.
    if (event.vk != vk::kDown && event.vk != vk::kUp && event.vk != vk::kHome) return false;
    KeyHome();
    return true;
  }
  // The flat list can have children too, so this asks the row and not the view mode.
  const bool hasChildren = selected_.ChildrenOf() && !selected_.ChildrenOf()->IsEmpty();
  switch (event.vk) {
    case vk::kReturn:
    case vk::kSpace:
      if (item->HasCheckBox()) {
        ToggleCheck(selected_);
      } else if (IsHotLinkItem(item) && item->IsEnabled() && owner_) {
        GWCDeepIterator copy = selected_;
        owner_->Send(GWCMsg().hotLinkClicked, reinterpret_cast<std::intptr_t>(&copy), 0);
      }
      return true;
    case vk::kLeft:
    case vk::kSubtract:
      // Left closes an open row and otherwise moves up; the minus key only closes. Right and plus
      // mirror this. The key counts as used even if nothing changed.
      if (hasChildren && item->IsExpanded() && HasVisibleChildren(selected_)) {
        Expand(selected_, false);
      } else if (event.vk == vk::kLeft) {
        KeyUp();
      }
      return true;
    case vk::kRight:
    case vk::kAdd:
      if (hasChildren && !item->IsExpanded() && HasVisibleChildren(selected_)) {
        Expand(selected_, true);
      } else if (event.vk == vk::kRight) {
        KeyDown();
      }
      return true;
    case vk::kUp:
      KeyUp();
      return true;
    case vk::kDown:
      KeyDown();
      return true;
    case vk::kPageUp:
      KeyPageUp();
      return true;
    case vk::kPageDown:
      KeyPageDown();
      return true;
    case vk::kHome:
      KeyHome();
      return true;
    case vk::kEnd:
      KeyEnd();
      return true;
    default:
      return false;
  }
}

// Sees input before it is delivered. True swallows the message; false lets it go on, to
// message.target, which may have been changed here.
bool GWCPropertyList::PreTranslate(pw::InputMessage& message) {
  const GWCMessages& m = GWCMsg();
  pw::Window* control = GetInPlaceControl();
  const bool controlShown = control && control->IsVisible();
  if (message.kind == pw::InputMessage::Kind::Mouse) {
    // The wheel turns the open list and not the grid under it.
    if (message.mouse.action == pw::MouseAction::Wheel && IsDropDownOpen() && controlShown) message.target = control;
    return false;
  }
  pw::KeyEvent& key = message.key;
  const bool control_down = (key.modifiers & pw::modifier::kControl) != 0;
  if (key.action == pw::KeyAction::Down) {
    // The list can hold the focus while an editor is on show, so the clipboard keys are sent to
    // the editor as commands.
    if (control_down && controlShown && (key.vk == 'V' || key.vk == 'X' || key.vk == 'C')) {
      const int command = key.vk == 'V' ? gwcmsg::kEditPaste : key.vk == 'X' ? gwcmsg::kEditCut : gwcmsg::kEditCopy;
      control->Send(gwcmsg::kCommand, command, reinterpret_cast<std::intptr_t>(this));
      return true;
    }
    // These keys stay with the window that has the focus; for the list that means OnKey.
    switch (key.vk) {
      case vk::kDown:
      case vk::kUp:
      case vk::kRight:
      case vk::kLeft:
      case vk::kPageUp:
      case vk::kPageDown:
      case vk::kHome:
      case vk::kEnd:
      case vk::kEscape:
        return false;
      default:
        break;
    }
    // From here on it concerns keys typed on the row itself. Inside an editor they pass unchanged.
    if (!HasFocus()) return false;
    if (owner_ && owner_->HandlesKey(key.vk)) {
      message.target = owner_;
      return false;
    }
    if (!controlShown) return false;
    const bool shift = (key.modifiers & pw::modifier::kShift) != 0;
    if (auto* composite = dynamic_cast<GWCInPlaceComposite*>(control)) {
      // Return and F4 open a colour's picker or a choice's list from the
      // row; Tab stops at a row's button before it leaves the grid.
      if ((key.vk == vk::kReturn || key.vk == vk::kF1 + 3) && !key.alt && composite->OpenFromRow()) return true;
      if (key.vk == vk::kTab && !shift && composite->HasButtonStop()) {
        composite->SetFocus();
        return true;
      }
    }
    // The editor is asked whether it wants the key, and -1 declines it. Otherwise it gets both
    // focus and key, so typing on a row starts editing with the first character.
    if (control->Send(m.wantFocus, key.vk, 1) == -1) return false;
    if (key.vk == vk::kTab) {
      control->SetFocus();
      // Posted, so the step to the next or previous stop happens after the editor has received the
      // focus.
      control->Post(gwcmsg::kNextDlgCtl, shift ? 1 : 0, 0);
      return false;
    }
    message.target = control;
    control->SetFocus();
    return false;
  }
  if (key.action == pw::KeyAction::Char) {
    // Tab, Return and Escape as characters are swallowed, because their key-down has done the
    // work.
    return key.character == 9 || key.character == 13 || key.character == 27;
  }
  // Alt+Down opens the drop-down from the row; a control that cannot do that gets the key and the
  // focus instead.
  if (key.action == pw::KeyAction::SysDown && key.vk == vk::kDown && key.alt) {
    auto* composite = dynamic_cast<GWCInPlaceComposite*>(control);
    if (controlShown && HasFocus() && composite != nullptr && composite->OpenFromRow()) return true;
    if (controlShown) {
      message.target = control;
      control->SetFocus();
    }
    return false;
  }
  return false;
}

std::intptr_t GWCPropertyList::OnMessage(pw::MessageId id, std::intptr_t a, std::intptr_t b) {
  const GWCMessages& m = GWCMsg();
  if (id == m.inplaceLooseFocus) {
    auto* to = reinterpret_cast<pw::Window*>(a);
    // The focus stayed within the list, so the editor remains.
    if (to && (to == this || to->IsDescendantOf(this))) return 0;
    HideEditor();
    Repaint();
    return 0;
  }
  if (id == m.inplaceGainFocus) {
    auto* control = reinterpret_cast<pw::Window*>(a);
    // A post may arrive after the control went; only a live child counts.
    for (pw::Window* child : Children()) {
      if (child == control) {
        inPlace_ = control->Handle();
        control->Show(pw::ShowCommand::Show);
        Repaint();
        break;
      }
    }
    return 0;
  }
  // The two focus messages above work without an owner; the rest do not, including the key step
  // and commands below.
  if (!owner_) return 0;
  if (id == m.inplaceShow) {
    owner_->OnInPlaceShow(reinterpret_cast<pw::Window*>(a), selected_);
    return 0;
  }
  if (id == m.propertyButtonClicked) return a && owner_->OnPropertyButtonClicked(*ListIteratorOf(a)) ? 1 : 0;
  if (id == m.propertyButtonBkgClicked) {
    if (a) owner_->OnPropertyButtonBkgClicked(*ListIteratorOf(a));
    return 0;
  }
  if (id == m.propertyChanged) {
    if (!a) return 0;
    // Copied, so it holds through the calls below whatever the sender does with its own.
    const GWCDeepIterator it = *ListIteratorOf(a);
    // Children and parent are brought up to date before the owner hears of the change, so it reads
    // matching values.
    SyncCompositeValue(it);
    Repaint();
    owner_->OnPropertyChanged(it);
    return 0;
  }
  if (id == m.beginEdit) {
    if (a) owner_->OnPropertyBeginEdit(*ListIteratorOf(a));
    return 0;
  }
  if (id == m.propertyUpDown) {
    if (a) owner_->OnPropertyUpDown(*ListIteratorOf(a), static_cast<int>(b));
    return 0;
  }
  // The focus comes back from an editor to the row it belongs to.
  if (id == gwcmsg::kNextDlgCtl) {
    SetFocus();
    Repaint();
    return 0;
  }
  if (id == gwcmsg::kCommand) {
    pw::Window* control = GetInPlaceControl();
    // Commands sent to the list are passed to a visible editor, and without one they do nothing.
    return control && control->IsVisible() ? control->Send(id, a, b) : 0;
  }
  return 0;
}
