/*
 * Draws a menu as a scrollable tree and turns mouse and keyboard input into selections, moves,
 * insertions and removals. Relayout derives the rectangles from the model, the unfolded levels and
 * the scroll offsets, so it has to run before a hit test once one of these has changed. Edits go
 * through MenuTree, after which StructureChanged and SelectionChanged tell the listeners; these
 * may change the model, hence the checks after a signal. Painting compares the shapes last shown
 * with the present ones and repaints a kept picture where they differ.
 */
#include "app/MenuEditorView.h"

#include <algorithm>
#include <cstdlib>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/Surface.h"
#include "platform/ui/UiService.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"

namespace pw = platform::window;
namespace vk = platform::window::vk;
using pw::Point;
using pw::Rect;
using pw::ScrollBarKind;
using pw::ScrollCode;
using pw::Size;

namespace {

// Measured on each axis by itself: a move of (3, 3) is still a click, while (4, 0) starts a drag.
constexpr int kDragThreshold = 4;
// The auto-scroll timer moves by this step too: 5 units each 50 ms is about 100 units a second.
constexpr int kLineStep = 5;
constexpr int kPageStep = 50;
constexpr int kScrollMargin = 16;
constexpr std::chrono::milliseconds kAutoScrollInterval{50};
// The function keys have consecutive codes, so F2 is the one after F1.
constexpr int kF2 = vk::kF1 + 1;

const char kRemoveQuestion[] = "Remove selected element and all elements it contains?";
const char kRemoveCaption[] = "Remove";

}  // namespace

// RightDown compares what the menu returns with these ids and takes 0 as no choice, so none of
// them may be 0. Enabled states are set there as well, just before the menu is shown.
MenuEditorView::MenuEditorView() {
  contextMenu_.Append(kRotate, "Rotate Menu");
  contextMenu_.AppendSeparator();
  contextMenu_.Append(kInsert, "Insert Item");
  contextMenu_.Append(kRemove, "Remove Item");
  contextMenu_.AppendSeparator();
  contextMenu_.Append(kUndo, InfoOf(DesignerCommand::Undo).name);
  contextMenu_.Append(kRedo, InfoOf(DesignerCommand::Redo).name);
}

// The window goes while this object is whole: taking it down calls the focus
// and capture handlers.
MenuEditorView::~MenuEditorView() { Destroy(); }

// Switches to another model, or to none when model is null; the listener is then dropped too. A
// running drag is ended first, since its item id belongs to the old model. Neither pointer is
// deleted here, so both objects must outlive their use by the view.
void MenuEditorView::Attach(MenuModel* model, MenuTreeListener* listener) {
  if (mouseState_ == kDragging) StopDragging();
  mouseState_ = kIdle;
  model_ = model;
  listener_ = model ? listener : nullptr;
  offsetX_ = offsetY_ = 0;
  content_ = {};
  // Without a record of what was shown, the next comparison asks for a full paint and old shapes
  // are not matched against the new model's.
  shown_.reset();
  if (model_) {
    layout_.horizontal = model_->settings.orientation == 0;
    Relayout();
  }
  UpdateScrollBars();
  Invalidate();
}

Size MenuEditorView::Client() const { return ClientRect().GetSize(); }

// The whole window, scroll bars included: the shapes compared from paint to
// paint are the same whether a bar shows or not.
Rect MenuEditorView::ShapesArea() const { return Rect::OfSize(Bounds().GetSize()); }

// A new item takes the place of the current one among its siblings, so there must be a current
// item, and the root has no siblings to stand among.
bool MenuEditorView::CanInsert() const {
  return model_ != nullptr && state_.currentId != kRootId &&
         MenuTree::GetItem(state_.currentId, model_->items) != nullptr;
}

bool MenuEditorView::CanRemove() const {
  return model_ != nullptr && MenuTree::IsRemovable(state_.currentId, model_->items);
}

bool MenuEditorView::HasItems() const {
  if (model_ == nullptr) return false;
  const MenuItem* root = MenuTree::GetItem(kRootId, model_->items);
  return root != nullptr && MenuTree::HasRealChildren(*root, model_->items);
}

// ---- layout and scrolling ----------------------------------------------------

void MenuEditorView::Relayout() {
  // The offsets are part of the computed rectangles, so hit entries are in client coordinates and
  // go stale with each scroll. Pointers got from layout_.Find should not be kept across this call.
  if (model_ == nullptr) return;
  layout_.Compute(model_->items, state_.expanded, {offsetX_, offsetY_});
  content_ = layout_.ContentExtent();
}

// Brings the view in line with the model and the current item after either has changed. The item's
// ancestors are unfolded before the layout, so that it gets a rectangle, and the bars are settled
// before scrolling, because ScrollTo limits the position by the content and the room left.
void MenuEditorView::Refresh() {
  if (model_ != nullptr) {
    layout_.horizontal = model_->settings.orientation == 0;
    MenuTree::AddAncestorFolders(state_.currentId, model_->items, state_.expanded);
    Relayout();
    UpdateScrollBars();
    ScrollIntoView(state_.currentId);
  }
  // Painted with the next frame, after the input already queued: a held key
  // repeats edits without a paint for each.
  InvalidateChanges();
  TextCaretChanged(CaretChange::Reset);
}

// Gives the current item's rectangle in client coordinates. OnPaint also uses it to place the text
// being composed, so both follow the same item.
std::optional<platform::window::Rect> MenuEditorView::TextCaret() const {
  if (model_ == nullptr) return std::nullopt;
  for (const MenuTreeLayout::HitEntry& hit : layout_.HitList()) {
    if (hit.id == state_.currentId) return hit.rect;
  }
  // No item shown: the tree's corner.
  return platform::window::Rect{0, 0, 1, 1};
}

// Fits bars and offsets to the content. Showing a bar resizes the client area and can bring OnSize
// back in here, which the flag stops from recursing.
void MenuEditorView::UpdateScrollBars() {
  if (!IsCreated() || updatingScrollBars_) return;
  updatingScrollBars_ = true;
  // A bar that comes or goes changes the other direction's room: settle.
  for (int pass = 0; pass < 3; ++pass) {
    // With bars 16 thick, content of 310 by 195 in a 300 by 200 client needs the horizontal bar at
    // once. That leaves a height of 184, so the second pass adds the vertical bar, and the third
    // finds nothing more to change.
    const Size before = Client();
    ShowScrollBar(ScrollBarKind::Horizontal, content_.width > before.width);
    ShowScrollBar(ScrollBarKind::Vertical, content_.height > before.height);
    if (Client() == before) break;
  }
  const Size client = Client();
  const int oldX = offsetX_, oldY = offsetY_;
  for (ScrollBarKind bar : {ScrollBarKind::Horizontal, ScrollBarKind::Vertical}) {
    const bool across = bar == ScrollBarKind::Horizontal;
    const int content = across ? content_.width : content_.height;
    const int room = across ? client.width : client.height;
    int& offset = across ? offsetX_ : offsetY_;
    // Offsets are zero or negative, bar positions their opposite. With content 500, room 300 and
    // offset -250, the position is cut from 250 to 200 and the offset becomes -200, so no gap
    // opens after the content's end.
    const int position = std::clamp(-offset, 0, std::max(0, content - room));
    offset = -position;
    pw::ScrollInfo info;
    if (content > room) {
      info.mask = pw::scroll_info::kRange | pw::scroll_info::kPage | pw::scroll_info::kPosition |
                  pw::scroll_info::kDisableNoScroll;
      info.max = content;
      info.page = room;
      info.position = position;
    } else {
      info.mask = pw::scroll_info::kRange | pw::scroll_info::kPage | pw::scroll_info::kPosition;
    }
    SetScrollInfo(bar, info);
  }
  updatingScrollBars_ = false;
  // The limit moved the content, so the rectangles computed with the old offsets no longer hold.
  if (offsetX_ != oldX || offsetY_ != oldY) {
    Relayout();
    Invalidate();
  }
}

// Moves one direction to a position counted from the content's start and tells whether anything
// moved. Callers may pass positions out of range: a line up from 3 asks for -2 and gets 0, and
// Bottom passes the full content length and gets the last valid position.
bool MenuEditorView::ScrollTo(ScrollBarKind bar, int position) {
  const bool across = bar == ScrollBarKind::Horizontal;
  const int content = across ? content_.width : content_.height;
  const int room = across ? Client().width : Client().height;
  int& offset = across ? offsetX_ : offsetY_;
  position = std::clamp(position, 0, std::max(0, content - room));
  if (position == -offset) return false;
  offset = -position;
  SetScrollPosition(bar, position);
  Relayout();
  Invalidate();
  return true;
}

// Scrolls just far enough to show the item with a margin, and does nothing for an item without a
// rectangle, such as one in a folded level.
void MenuEditorView::ScrollIntoView(ItemId id) {
  const MenuTreeLayout::HitEntry* e = id != kNoItem ? layout_.Find(id) : nullptr;
  if (e == nullptr) return;
  // Copied, because the first ScrollTo recomputes the layout and the entry behind the pointer may
  // be gone by then. Both distances are worked out before either scroll for the same reason.
  const Rect r = e->rect;
  const Size client = Client();
  int dx = 0, dy = 0;
  if (r.left < 0) {
    dx = r.left - kScrollMargin;
  } else if (r.right > client.width) {
    // A right edge at 340 in a client 300 wide gives 40 + 16 = 56; from offset -20 the new
    // position is 76. For an item sticking out on both sides the left edge is tested first and
    // wins.
    dx = r.right - client.width + kScrollMargin;
  }
  if (r.top < 0) {
    dy = r.top - kScrollMargin;
  } else if (r.bottom > client.height) {
    dy = r.bottom - client.height + kScrollMargin;
  }
  if (dx != 0) ScrollTo(ScrollBarKind::Horizontal, -offsetX_ + dx);
  if (dy != 0) ScrollTo(ScrollBarKind::Vertical, -offsetY_ + dy);
}

// Turns a scroll code into a target position and leaves the limits to ScrollTo. The position
// argument counts for the two thumb codes alone; OnTimer passes 0 with its line steps.
void MenuEditorView::OnScroll(ScrollBarKind bar, ScrollCode code, int position) {
  if (model_ == nullptr) return;
  const bool across = bar == ScrollBarKind::Horizontal;
  int at = across ? -offsetX_ : -offsetY_;
  switch (code) {
    case ScrollCode::LineUp:
      at -= kLineStep;
      break;
    case ScrollCode::LineDown:
      at += kLineStep;
      break;
    case ScrollCode::PageUp:
      at -= kPageStep;
      break;
    case ScrollCode::PageDown:
      at += kPageStep;
      break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
      at = position;
      break;
    case ScrollCode::Top:
      at = 0;
      break;
    case ScrollCode::Bottom:
      at = across ? content_.width : content_.height;
      break;
    case ScrollCode::EndScroll:
      return;
  }
  ScrollTo(bar, at);
}

// ---- window events -------------------------------------------------------------

bool MenuEditorView::OnCreate() {
  // A scroll bar that comes or goes repaints only what it uncovers: the
  // picture is kept (OnPaint) and the shapes tell what else changed.
  ModifyStyle(0, pw::style::kDoubleClicks | pw::style::kKeepsPixels);
  UpdateScrollBars();
  return true;
}

void MenuEditorView::OnSize(Size client) {
  // What the kept picture does not cover paints, whoever resized the window.
  const int scale = std::max(1, ScaleFactor());
  if (!picture_.empty()) {
    // The picture is measured in pixels, the client area in window units. At scale 2 a picture 600
    // wide covers 300 units, so a client of 320 has the strip from 300 to 320 painted.
    const Size kept{picture_.width() / scale, picture_.height() / scale};
    if (client.width > kept.width) Invalidate(Rect{kept.width, 0, client.width, client.height});
    if (client.height > kept.height) Invalidate(Rect{0, kept.height, client.width, client.height});
  }
  // The resize came from a bar that UpdateScrollBars is showing or hiding; its own loop measures
  // the client again, and it lays out anew if an offset moves.
  if (updatingScrollBars_) return;
  Relayout();
  UpdateScrollBars();
}

// Reports the background as done. OnPaint fills its parts with the paper colour in the picture,
// and a separate erase on screen would flicker.
bool MenuEditorView::OnEraseBackground(pw::Canvas&) { return true; }

// Collects what is drawn over the plain tree: the current item's frame and, during a drag, the
// moving item and its drop target. InvalidateChanges and OnPaint both take it from here, so the
// shapes they compare are built alike.
MenuTreeLayout::Decorations MenuEditorView::CurrentDecorations() const {
  MenuTreeLayout::Decorations d;
  d.current = state_.currentId;
  d.frame = frameColour_;
  // A high-contrast theme turns both frames into its one grey: the
  // keyboard's frame is drawn in the theme's text colour instead.
  const platform::graphics::Palette* palette = platform::graphics::DesktopPalette();
  if (frameColour_ == kFocusedFrame && palette != nullptr &&
      palette->GetKind() == platform::graphics::Palette::Kind::HighContrast) {
    d.frame = kHighContrastFocusedFrame;
  }
  if (mouseState_ == kDragging && model_ != nullptr) {
    d.dragged = dragged_;
    d.draggedAt = lastPoint_ - grab_;
    d.drop = layout_.FindDropTarget(lastPoint_, model_->items);
  }
  return d;
}

// Gathers what can change the picture without changing a shape, such as the scale or the paper
// colour. A difference in one of these calls for a full repaint, since comparing shapes would not
// reveal it.
MenuEditorView::Look MenuEditorView::CurrentLook() const {
  Look look;
  look.client = Client();
  look.scale = ScaleFactor();
  look.paper = platform::graphics::DesktopColour(pw::SysColour(pw::SystemColour::Window).ToArgb());
  look.palette = platform::graphics::DesktopPalette();
  look.composing = !composition_.text.empty();
  return look;
}

// Asks for a repaint of just the places where the tree differs from what was last recorded as
// shown. It may be called after any change, even one that turns out to have altered nothing.
// Without a model there are no shapes to compare, so the whole window is repainted.
void MenuEditorView::InvalidateChanges() {
  if (!IsCreated()) return;
  if (model_ == nullptr) {
    Invalidate();
    return;
  }
  Relayout();
  const Look look = CurrentLook();
  std::vector<MenuTreeLayout::Shape> now = layout_.Shapes(model_->items, CurrentDecorations(), ShapesArea());
  // What an input method composes lies over the current item, as wide as
  // its text: it goes with the whole picture.
  if (!shown_ || !look.SameBesidesClient(shownLook_) || look.composing) {
    Invalidate();
  } else {
    for (const Rect& r : MenuTreeLayout::Differences(*shown_, now)) Invalidate(r);
  }
  // Recorded before the paint happens: the rectangles asked for above stay pending, so later calls
  // need add just what changes from here on.
  shown_ = std::move(now);
  shownLook_ = look;
}

// Redraws the requested parts in picture_ and copies them to the window. Afterwards it compares
// shapes, so that a change outside those parts gets a paint of its own.
void MenuEditorView::OnPaint(pw::Canvas& canvas, const Rect& dirty) {
  const Size client = Client();
  const int scale = canvas.Scale();
  const Rect whole = Rect::OfSize(client);
  if (client.width <= 0 || client.height <= 0 ||
      !platform::graphics::IsSaneSize(client.width * scale, client.height * scale) || dirty.Intersect(whole).IsEmpty()) {
    return;
  }
  const platform::graphics::Argb paper = platform::graphics::DesktopColour(pw::SysColour(pw::SystemColour::Window).ToArgb());
  if (picture_.width() != client.width * scale || picture_.height() != client.height * scale) {
    // What the old picture shows still stands where the client area kept
    // its place (a scroll bar came or went); a new scale paints all again.
    platform::graphics::Surface resized(client.width * scale, client.height * scale, paper);
    if (shown_ && shownLook_.scale == scale) {
      resized.Copy(picture_, 0, 0, std::min(picture_.width(), resized.width()),
                   std::min(picture_.height(), resized.height()), 0, 0);
    }
    picture_ = std::move(resized);
  }
  // Remembered because Relayout may change the extent. The scroll bars are adjusted at the very
  // end, as that can resize the client area and lay out again in the middle of drawing.
  const Size before = content_;
  MenuTreeLayout::Decorations d;
  if (model_ != nullptr) {
    Relayout();
    d = CurrentDecorations();
  }
  // Each part to paint is drawn again in the kept picture and shown; the
  // rest of the picture is as the last paints left it.
  std::vector<Rect> parts;
  for (const Rect& r : canvas.ClipRects()) {
    if (const Rect part = r.Intersect(whole); !part.IsEmpty()) parts.push_back(part);
  }
  for (const Rect& area : parts) {
    // Layout and canvas work in window units, the picture in pixels: at scale 2 an area from (10,
    // 20) to (60, 40) becomes (20, 40) to (120, 80).
    const Rect pixels{area.left * scale, area.top * scale, area.right * scale, area.bottom * scale};
    picture_.FillRect(pixels.left, pixels.top, pixels.Width(), pixels.Height(), paper);
    if (model_ != nullptr) layout_.Draw(picture_, model_->items, d, scale, area);
    canvas.DrawImagePart(picture_, pixels, area.TopLeft(), scale);
  }
  if (model_ != nullptr) {
    // A change that asked for no paint shows in the next one.
    const Look look = CurrentLook();
    std::vector<MenuTreeLayout::Shape> now = layout_.Shapes(model_->items, d, ShapesArea());
    // One part covering the whole client area has already drawn everything in its present look, so
    // a changed palette or scale needs no further paint.
    const bool painted = parts.size() == 1 && parts.front() == whole;
    if (!shown_ || !look.SameBesidesClient(shownLook_)) {
      if (!painted) Invalidate();
    } else {
      for (const Rect& reach : MenuTreeLayout::Differences(*shown_, now)) {
        // Shapes reach past the client area under a scroll bar.
        const Rect r = reach.Intersect(whole);
        if (r.IsEmpty()) continue;
        // A difference counts as painted when a single part covers it completely. One spread over
        // two parts is asked for again, which costs a repaint but leaves nothing stale.
        const bool inPart = std::any_of(parts.begin(), parts.end(), [&r](const Rect& p) { return r.Intersect(p) == r; });
        if (!inPart) Invalidate(r);
      }
    }
    shown_ = std::move(now);
    shownLook_ = look;
  }
  // Composed text goes straight to the canvas and stays out of picture_, so ending the composition
  // needs just a repaint from the picture to remove it.
  if (!composition_.text.empty() && HasFocus()) {
    if (const std::optional<Rect> item = TextCaret()) {
      // Inside the current item's frame, as wide as the text needs.
      const Size text = canvas.TextExtent(composition_.text);
      const Rect inner = item->Inflate(-2, -2);
      // The 8 extra units are a margin of 4 on either side of the text. An item with 56 units
      // inside and text 70 wide gets a box of 78, reaching past the item's right edge.
      const Rect box{inner.left, inner.top, inner.left + std::max(inner.Width(), text.width + 8), inner.bottom};
      const int y = box.top + (box.Height() - text.height) / 2;
      const pw::Colour ink = pw::SysColour(pw::SystemColour::WindowText);
      const pw::Colour paper = pw::SysColour(pw::SystemColour::Window);
      canvas.FillSolidRect(box, paper);
      canvas.SetTextColour(ink);
      canvas.SetBackgroundMode(pw::BackgroundMode::Transparent);
      canvas.TextOut({box.left + 4, y}, composition_.text);
      pw::PaintComposition(canvas, {box.left + 4, y}, composition_, ink, paper);
      // The method's cursor, where it says within the text.
      const std::string_view before = std::string_view(composition_.text).substr(0, static_cast<std::size_t>(composition_.cursor));
      const int x = box.left + 4 + (before.empty() ? 0 : canvas.TextExtent(before).width);
      canvas.FillSolidRect({x, y, x + 1, std::min(y + text.height, box.bottom)},
                           pw::CompositionCaretColour(composition_, ink, paper));
    }
  }
  if (content_ != before) UpdateScrollBars();
}

// An unchanged composition asks for no paint. A changed one repaints everything, since its box can
// be wider than the item and a shorter text must uncover what the longer one hid.
void MenuEditorView::OnComposition(const pw::Composition& composition) {
  if (composition == composition_) return;
  composition_ = composition;
  Invalidate();
}

// The frame's colour tells whether the keyboard works here, so it is painted at once and does not
// wait for queued input.
void MenuEditorView::OnSetFocus(pw::Window*) {
  frameColour_ = kFocusedFrame;
  Redraw(nullptr, pw::redraw::kInvalidate | pw::redraw::kUpdateNow);
}

void MenuEditorView::OnKillFocus(pw::Window*) {
  // Text still being composed is dropped with the focus.
  composition_ = pw::Composition();
  frameColour_ = kUnfocusedFrame;
  Redraw(nullptr, pw::redraw::kInvalidate | pw::redraw::kUpdateNow);
}

void MenuEditorView::OnCaptureChanged(pw::Window* gaining) {
  // The mouse was taken away in the middle of a drag: nothing is dropped.
  if (gaining != this && mouseState_ == kDragging) {
    StopDragging();
    InvalidateChanges();
  }
}

// Repeats a line step while the mouse is held outside the window during a drag. MouseMove picks
// the direction; a tick that comes after scrolling has ended just stops the timer.
void MenuEditorView::OnTimer(int id) {
  if (id != kAutoScrollTimer) return;
  switch (autoScroll_) {
    case kScrollRight:
      OnScroll(ScrollBarKind::Horizontal, ScrollCode::LineDown, 0);
      break;
    case kScrollLeft:
      OnScroll(ScrollBarKind::Horizontal, ScrollCode::LineUp, 0);
      break;
    case kScrollUp:
      OnScroll(ScrollBarKind::Vertical, ScrollCode::LineUp, 0);
      break;
    case kScrollDown:
      OnScroll(ScrollBarKind::Vertical, ScrollCode::LineDown, 0);
      break;
    case kNoScroll:
      KillTimer(kAutoScrollTimer);
      break;
  }
}

// ---- mouse -----------------------------------------------------------------------

bool MenuEditorView::OnMouse(const pw::MouseEvent& e) {
  if (model_ == nullptr) return false;
  switch (e.action) {
    case pw::MouseAction::Down:
      if (e.button == pw::MouseButton::Left) LeftDown(e.point);
      if (e.button == pw::MouseButton::Right) RightDown(e.point);
      return true;
    // With double clicks enabled, the second press of a quick pair comes as this action in place
    // of Down. The right button is therefore handled in both, or a fast second right click would
    // be lost.
    case pw::MouseAction::DoubleClick:
      if (e.button == pw::MouseButton::Left) DoubleClick(e.point);
      if (e.button == pw::MouseButton::Right) RightDown(e.point);
      return true;
    case pw::MouseAction::Move:
      MouseMove(e.point);
      return true;
    case pw::MouseAction::Up:
      if (e.button == pw::MouseButton::Left) LeftUp(e.point);
      return true;
    default:
      return false;
  }
}

// Needs a model. The view is refreshed before the signal goes out, so listeners find the new item
// current and laid out; they may change the model, so callers must check it again before going on.
void MenuEditorView::Select(ItemId id) {
  state_.Reset(id, *model_);
  Refresh();
  SelectionChanged();
}

void MenuEditorView::LeftDown(Point p) {
  SetFocus();
  if (model_ == nullptr) return;
  pressPoint_ = p;
  // The pressed place without the scroll offset: x 30 at offset -100 is content x 130. Escape uses
  // it to find the same place after auto-scrolling.
  pressContent_ = {p.x - offsetX_, p.y - offsetY_};
  mouseState_ = kPressed;
  Relayout();
  if (const ItemId id = layout_.HitTest(p); id != kNoItem) Select(id);
}

void MenuEditorView::DoubleClick(Point p) {
  Relayout();
  const ItemId id = layout_.HitTest(p);
  if (id == kNoItem) return;
  Select(id);
  // Zero stands for no typed character; Enter and F2 pass it as well.
  CharTyped(0);
}

// On empty space it folds the unfolded levels; on an item it selects that item and offers the
// menu. A right click during a drag is ignored, so the selection cannot change under the dragged
// item.
void MenuEditorView::RightDown(Point p) {
  if (mouseState_ == kDragging) return;
  Relayout();
  const ItemId id = layout_.HitTest(p);
  if (id == kNoItem) {
    state_.expanded.RemoveAll();
    InvalidateChanges();
    return;
  }
  Select(id);
  // Select has just signalled listeners, which may have detached the model.
  if (model_ == nullptr) return;
  contextMenu_.Enable(kInsert, CanInsert());
  contextMenu_.Enable(kRemove, CanRemove());
  contextMenu_.Enable(kUndo, commands_ != nullptr && commands_->IsEnabled(DesignerCommand::Undo));
  contextMenu_.Enable(kRedo, commands_ != nullptr && commands_->IsEnabled(DesignerCommand::Redo));
  const int command = contextMenu_.Track(*this, ClientToScreen(p));
  // Undo and Redo belong to commands_, which may be null; the other entries are carried out by
  // OnCommand. The command may also take the window down, so the focus is set just if it still
  // exists.
  if (command == kUndo || command == kRedo) {
    if (commands_ != nullptr) commands_->Run(command == kUndo ? DesignerCommand::Undo : DesignerCommand::Redo);
    if (IsCreated()) SetFocus();
  } else if (command != 0) {
    OnCommand(command);
  }
}

// While the button is pressed, waits for the threshold and then starts a drag; while dragging, it
// follows the mouse, shows by the cursor whether a drop is possible and controls the auto-scroll.
void MenuEditorView::MouseMove(Point p) {
  if (mouseState_ == kPressed) {
    if (std::abs(p.x - pressPoint_.x) < kDragThreshold && std::abs(p.y - pressPoint_.y) < kDragThreshold) return;
    // The content has not moved since the press: no scrolling happens
    // while the button is only held.
    Relayout();
    const ItemId id = layout_.HitTest(pressPoint_);
    if (id == kNoItem) return;
    StartDrag(id);
  }
  if (mouseState_ != kDragging) return;
  lastPoint_ = p;
  Relayout();
  const auto target = layout_.FindDropTarget(p, model_->items);
  System()->SetCursor(target && DropAllowed(*target) ? pw::CursorShape::SizeAll : pw::CursorShape::No);
  const Size client = Client();
  AutoScroll direction = kNoScroll;
  // The sides are tested before top and bottom, so past a corner the tree scrolls sideways. One
  // timer serves one direction at a time.
  if (p.x >= client.width) {
    direction = kScrollRight;
  } else if (p.x < 0) {
    direction = kScrollLeft;
  } else if (p.y >= client.height) {
    direction = kScrollDown;
  } else if (p.y < 0) {
    direction = kScrollUp;
  }
  if (direction == kNoScroll) {
    KillTimer(kAutoScrollTimer);
  } else if (direction != autoScroll_) {
    // Started only when the direction changes: moves outside the window
    // must not keep putting the next step off.
    SetTimer(kAutoScrollTimer, kAutoScrollInterval);
  }
  autoScroll_ = direction;
  Invalidate();
}

// Does nothing if the item has no rectangle, which leaves the state at pressed.
void MenuEditorView::StartDrag(ItemId id) {
  const MenuTreeLayout::HitEntry* e = layout_.Find(id);
  if (e == nullptr) return;
  // The distance from the item's corner to the mouse, kept so that the item does not jump. Pressed
  // at (50, 40) on an item at (40, 30) it is (10, 10), and with the mouse at (90, 70) the item is
  // drawn at (80, 60).
  grab_ = pressPoint_ - e->rect.TopLeft();
  dragged_ = id;
  lastPoint_ = pressPoint_;
  mouseState_ = kDragging;
  // Captured so that moves and the release still arrive when the mouse leaves the window;
  // auto-scroll depends on those moves.
  SetCapture();
  cursorBeforeDrag_ = System()->Cursor();
  System()->SetCursor(pw::CursorShape::SizeAll);
}

// May be called in any state; capture and cursor are given back just when a drag was running.
void MenuEditorView::StopDragging() {
  const bool dragging = mouseState_ == kDragging;
  // Idle before the capture is released: OnCaptureChanged, if the release calls it, then finds no
  // drag and does not come back here.
  mouseState_ = kIdle;
  dragged_ = kNoItem;
  KillTimer(kAutoScrollTimer);
  autoScroll_ = kNoScroll;
  if (!dragging) return;
  ReleaseCapture();
  if (IsCreated()) System()->SetCursor(cursorBeforeDrag_);
}

void MenuEditorView::LeftUp(Point p) {
  KillTimer(kAutoScrollTimer);
  autoScroll_ = kNoScroll;
  if (mouseState_ == kDragging) {
    Drop(p);
  }
  mouseState_ = kIdle;
}

// Decides the cursor during a drag. An item may not go into itself or its own subtree, which would
// cut that branch off from the root, and a placeholder may change places just within its own
// parent.
bool MenuEditorView::DropAllowed(const MenuTreeLayout::DropTarget& target) const {
  const MenuItem* item = MenuTree::GetItem(dragged_, model_->items);
  if (item == nullptr) return false;
  if (target.parent == dragged_ || MenuTree::IsInSubtreeOf(target.parent, dragged_, model_->items)) return false;
  return !item->IsPlaceholder() || target.parent == item->parent;
}

void MenuEditorView::Drop(Point p) {
  // Copied first, since StopDragging clears dragged_.
  const ItemId dragged = dragged_;
  StopDragging();
  if (model_ == nullptr || MenuTree::GetItem(dragged, model_->items) == nullptr) {
    InvalidateChanges();
    return;
  }
  Relayout();
  if (const auto target = layout_.FindDropTarget(p, model_->items)) {
    // A refused move is no error: the dragged item simply stays where it was and becomes the
    // current one below.
    if (MenuTree::MoveItem(true, dragged, target->parent, target->position, *model_, listener_)) {
      InvalidateChanges();
      StructureChanged();
      // Listeners have run, and the item may be gone along with the model; selecting it would then
      // dereference a null model or name a missing item.
      if (model_ == nullptr || MenuTree::GetItem(dragged, model_->items) == nullptr) return;
    }
  }
  state_.Reset(dragged, *model_);
  InvalidateChanges();
  SelectionChanged();
}

// ---- keys ----------------------------------------------------------------------

bool MenuEditorView::OnKey(const pw::KeyEvent& e) {
  if (model_ == nullptr) return false;
  if (e.action == pw::KeyAction::Char) {
    if (e.character == 9) {
      TabPressed();
    } else if (e.character == 13) {
      CharTyped(0);
    } else if (e.character >= 0x20 && e.character != 0x7F && (e.modifiers & pw::modifier::kControl) == 0) {
      // The character the keyboard or the input method gave, not the key:
      // "!" is no "1", and a composed or committed letter starts the caption.
      CharTyped(e.character);
    }
    return true;
  }
  if (e.action != pw::KeyAction::Down) return false;
  const bool handled = KeyDown(e);
  // Runs even for unhandled keys, and copes with a model that a command has detached.
  InvalidateChanges();
  return handled;
}

bool MenuEditorView::KeyDown(const pw::KeyEvent& e) {
  // Shortcuts are looked up before the plain keys, so a combination bound to one of these three
  // commands wins. Other commands fall through to the switch below, and a key nobody claims there
  // is reported as unhandled.
  if (const std::optional<DesignerCommand> command = CommandForKey(e)) {
    switch (*command) {
      case DesignerCommand::InsertItem:
        OnCommand(kInsert);
        return true;
      case DesignerCommand::RemoveItem:
        OnCommand(kRemove);
        return true;
      case DesignerCommand::RotateMenu:
        OnCommand(kRotate);
        return true;
      default:
        break;
    }
  }
  switch (e.vk) {
    case vk::kReturn:
    case vk::kTab:
      return true;  // as characters
    case kF2:
      CharTyped(0);
      return true;
    case vk::kLeft:
    case vk::kRight:
    case vk::kUp:
    case vk::kDown:
      if ((e.modifiers & pw::modifier::kControl) != 0) {
        MoveByKey(e.vk);
      } else {
        Navigate(e.vk);
      }
      return true;
    case vk::kEscape:
      if (mouseState_ == kDragging) {
        // Cancelling puts the item down where it was picked up. The offsets are added back because
        // the tree may have scrolled meanwhile: content x 130 at offset -40 is client x 90.
        Drop({pressContent_.x + offsetX_, pressContent_.y + offsetY_});
        mouseState_ = kIdle;
      }
      return true;
    default:
      break;
  }
  // Typed characters come as characters (OnKey); Backspace gives none.
  if (e.vk != vk::kBack) return false;
  // With Control held, Backspace is taken but does nothing.
  if ((e.modifiers & pw::modifier::kControl) == 0) CharTyped(8);
  return true;
}

// Selects a neighbour in the direction the arrow points on screen. In a horizontal menu the top
// level runs left to right and opens downwards; elsewhere siblings stand one under another, with
// children to the right and the parent to the left.
void MenuEditorView::Navigate(int key) {
  const ItemMap& items = model_->items;
  const ItemId current = state_.currentId;
  const MenuItem* item = MenuTree::GetItem(current, items);
  if (item == nullptr || current == kRootId) return;
  const bool inRow = layout_.horizontal && item->parent == kRootId;
  ItemId target = kNoItem;
  switch (key) {
    case vk::kLeft:
      target = inRow ? MenuTree::GetPrevSibling(current, items) : item->parent;
      break;
    case vk::kRight:
      target = inRow ? MenuTree::GetNextSibling(current, items) : MenuTree::GetChild(current, 0, items);
      break;
    case vk::kUp:
      if (!inRow) {
        target = MenuTree::GetPrevSibling(current, items);
        // Up from the first entry below a horizontal bar goes back to the bar item that holds it;
        // deeper levels stop at their first entry.
        if (target == kNoItem && layout_.horizontal && MenuTree::IsTopLevel(item->parent, items)) target = item->parent;
      }
      break;
    case vk::kDown:
      target = inRow ? MenuTree::GetChild(current, 0, items) : MenuTree::GetNextSibling(current, items);
      break;
    default:
      break;
  }
  // Left from the top level of a vertical menu arrives at the root, which cannot be selected, so
  // the selection stays.
  if (target == kNoItem || target == kRootId || MenuTree::GetItem(target, items) == nullptr) return;
  Select(target);
}

// Moves the current item with Control and an arrow: back or forward among its siblings, in under
// the previous sibling, or out beside its parent. The arrows for back, forward and in turn with
// the layout, as in Navigate.
void MenuEditorView::MoveByKey(int key) {
  const ItemMap& items = model_->items;
  const ItemId current = state_.currentId;
  const MenuItem* item = MenuTree::GetItem(current, items);
  // The empty slot closes its level and stays where it is.
  if (item == nullptr || current == kRootId || item->IsPlaceholder()) return;
  const MenuItem* parent = MenuTree::GetItem(item->parent, items);
  if (parent == nullptr) return;
  const int at = parent->children.IndexOf(current);
  const bool inRow = layout_.horizontal && item->parent == kRootId;
  const int back = inRow ? vk::kLeft : vk::kUp;
  const int forward = inRow ? vk::kRight : vk::kDown;
  const int in = inRow ? vk::kDown : vk::kRight;
  ItemId to = kNoItem;
  int position = 0;
  if (key == back) {
    if (MenuTree::GetPrevSibling(current, items) == kNoItem) return;
    to = item->parent;
    position = at - 1;
  } else if (key == forward) {
    // Never past the slot that closes the level.
    const ItemId next = MenuTree::GetNextSibling(current, items);
    if (next == kNoItem || MenuTree::IsPlaceholder(next, items)) return;
    to = item->parent;
    // Positions are gaps counted with the item still in its old place. For B in A, B, C, slot the
    // index is 1: gap 2 is the one just after B, and gap 3, after C, is the first that moves it.
    // Going back needs just at - 1.
    position = at + 2;
  } else if (key == in) {
    const ItemId before = MenuTree::GetPrevSibling(current, items);
    const MenuItem* into = MenuTree::GetItem(before, items);
    // A first item has no previous sibling to go into, and a placeholder takes no children this
    // way.
    if (into == nullptr || into->IsPlaceholder()) return;
    const auto& kids = into->children;
    const bool closed = !kids.empty() && MenuTree::IsPlaceholder(kids.back(), items);
    to = before;
    // The item goes in last but ahead of the closing slot: with two entries and a slot the
    // position is 2, and with no children it is 0.
    position = static_cast<int>(kids.size()) - (closed ? 1 : 0);
  } else if (!inRow && key == vk::kLeft) {
    const MenuItem* grand = MenuTree::GetItem(parent->parent, items);
    // A top-level item is already as far out as it can go.
    if (item->parent == kRootId || grand == nullptr) return;
    to = parent->parent;
    // Directly after the old parent: a parent at index 2 gives position 3.
    position = grand->children.IndexOf(item->parent) + 1;
  } else {
    return;
  }
  if (!MenuTree::MoveItem(true, current, to, position, *model_, listener_)) return;
  InvalidateChanges();
  StructureChanged();
  // The move and the listeners may have changed the item map, so the item is looked up again by
  // id; the pointers taken above must not be used from here on.
  if (model_ == nullptr || MenuTree::GetItem(current, model_->items) == nullptr) return;
  Select(current);
}

// ---- commands --------------------------------------------------------------------

void MenuEditorView::OnCommand(int command) {
  if (model_ == nullptr) return;
  switch (command) {
    case kRotate:
      RotateRequested();
      break;
    case kInsert:
      InsertItem();
      break;
    case kRemove:
      RemoveItem();
      break;
    default:
      return;
  }
  SetFocus();
}

// Puts an empty item in the current one's place and selects it: with the current item at index 2,
// the new one gets index 2 and the old one moves to 3.
void MenuEditorView::InsertItem() {
  if (!CanInsert()) return;
  const ItemId current = state_.currentId;
  const ItemId parent = MenuTree::GetParentId(current, model_->items);
  const int position = MenuTree::IndexInParent(current, model_->items);
  const ItemId id = MenuTree::InsertPlaceholder(true, 0, parent, position, *model_, listener_);
  if (id == kNoItem) return;
  StructureChanged();
  if (model_ == nullptr || MenuTree::GetItem(id, model_->items) == nullptr) return;
  state_.Reset(id, *model_);
  Refresh();
  SelectionChanged();
}

// Asks before removing, except for a placeholder. Afterwards the selection passes to the next
// sibling, or to the previous one if there is none.
void MenuEditorView::RemoveItem() {
  if (!CanRemove()) return;
  const ItemId current = state_.currentId;
  if (!MenuTree::IsPlaceholder(current, model_->items)) {
    platform::ui::MessageBox box;
    box.text = kRemoveQuestion;
    box.caption = kRemoveCaption;
    box.buttons = platform::ui::Buttons::YesNo;
    box.icon = platform::ui::Icon::Warning;
    box.defaultAnswer = platform::ui::Answer::Yes;
    if (platform::ui::Show(box) != platform::ui::Answer::Yes) return;
    // The question ran a loop of its own: the tree may have changed.
    if (model_ == nullptr || state_.currentId != current || !CanRemove()) return;
  }
  // The neighbour is found before the removal, since afterwards the removed id no longer leads to
  // its siblings.
  ItemId next = MenuTree::GetNextSibling(current, model_->items);
  if (next == kNoItem) next = MenuTree::GetPrevSibling(current, model_->items);
  if (!MenuTree::RemoveItem(true, current, *model_, listener_)) return;
  StructureChanged();
  // The removal or a listener may have taken the neighbour too, so it is looked up again before it
  // is selected.
  if (next == kNoItem || model_ == nullptr || MenuTree::GetItem(next, model_->items) == nullptr) return;
  state_.Reset(next, *model_);
  Refresh();
  SelectionChanged();
}
