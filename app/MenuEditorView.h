// The structure tree: the owner-drawn window on which the user builds the
// menu. It shows the item tree the way the menu opens, keeps the current item
// and the open levels, and lets the user select, insert, remove, rotate, move
// items by drag and drop, move between items with the arrow keys and start
// typing a caption. Every edit goes through the item-tree operations, each
// recording its own undo entry; the signals tell the rest of the window.
//
// Until a model is attached the window draws nothing of a menu and ignores
// its input.
#pragma once

#include <boost/signals2/signal.hpp>
#include <optional>
#include <vector>

#include "app/Commands.h"
#include "app/MenuTreeLayout.h"
#include "document/MenuViewState.h"
#include "platform/window/Accessible.h"
#include "platform/window/Window.h"
#include "platform/window/controls/PopupMenu.h"

class MenuModel;
class MenuTreeListener;

class MenuEditorView : public platform::window::Window, private platform::window::AccessibleSource {
 public:
  // The commands of the context menu, the keys and the main window's
  // buttons; undo and redo are the window's (SetCommands).
  enum Command { kRotate = 1, kInsert = 2, kRemove = 3, kUndo = 4, kRedo = 5 };

  // The auto-scroll timer while an item is dragged beyond the window.
  static constexpr int kAutoScrollTimer = 1124;

  MenuEditorView();
  ~MenuEditorView() override;

  // The tree works on `model` (not owned) and reports its edits to
  // `listener` (may be null); null detaches.
  void Attach(MenuModel* model, MenuTreeListener* listener);
  // Where the context menu's Undo and Redo run (not owned; null: they are
  // greyed out).
  void SetCommands(const CommandScope* commands) { commands_ = commands; }
  void Detach() { Attach(nullptr, nullptr); }
  MenuModel* AttachedModel() const { return model_; }
  MenuViewState& ViewState() { return state_; }
  const MenuViewState& ViewState() const { return state_; }
  const MenuTreeLayout& Layout() const { return layout_; }
  // How far the content is scrolled (both not negative).
  platform::window::Point ScrollPosition() const { return {-offsetX_, -offsetY_}; }

  // Takes the orientation from the model, opens the levels that lead to the
  // current item, scrolls it into view and paints with the next frame.
  void Refresh();
  void Rotate() { OnCommand(kRotate); }
  void Insert() { OnCommand(kInsert); }
  void Remove() { OnCommand(kRemove); }
  bool CanInsert() const;
  bool CanRemove() const;
  // True when the menu has an item below the root that is not a placeholder.
  bool HasItems() const;

  // Screen readers: a tree whose items are the shown items, named by their
  // captions, the current one selected, open ones expanded.
  platform::window::AccessibleSource* Accessibility() override { return this; }

  // The Tab character was typed on the tree.
  boost::signals2::signal<void()> TabPressed;
  // The rotate command ran.
  boost::signals2::signal<void()> RotateRequested;
  // The current item was set by the user or by an edit of the tree.
  boost::signals2::signal<void()> SelectionChanged;
  // A caption edit is to start: 0 for Enter, F2 and a double click, else the
  // character typed (what the keyboard or the input method gave, 8 for
  // Backspace).
  boost::signals2::signal<void(char32_t)> CharTyped;
  // An item was inserted, removed or moved.
  boost::signals2::signal<void()> StructureChanged;

  // Typing on the tree starts the current item's caption: an input method
  // composes at that item.
  std::optional<platform::window::Rect> TextCaret() const override;
  // What an input method composes shows over the current item until it is
  // committed, which starts the caption.
  void OnComposition(const platform::window::Composition& composition) override;

 protected:
  bool OnCreate() override;
  bool OnEraseBackground(platform::window::Canvas& canvas) override;
  void OnPaint(platform::window::Canvas& canvas, const platform::window::Rect& dirty) override;
  void OnSize(platform::window::Size client) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnSetFocus(platform::window::Window* other) override;
  void OnKillFocus(platform::window::Window* other) override;
  platform::window::Composition composition_;
  void OnCaptureChanged(platform::window::Window* gaining) override;
  void OnTimer(int id) override;
  void OnScroll(platform::window::ScrollBarKind bar, platform::window::ScrollCode code, int position) override;

 private:
  enum MouseState { kIdle = 0, kPressed = 1, kDragging = 2 };
  enum AutoScroll { kNoScroll = 0, kScrollRight = 1, kScrollLeft = 2, kScrollUp = 3, kScrollDown = 4 };

  platform::window::AccessibleNode AccessibleSelf() override;
  std::vector<platform::window::AccessibleNode> AccessibleNodes() override;
  bool AccessibleActivate(std::uintptr_t key) override;
  bool AccessibleFocus(std::uintptr_t key) override;

  void OnCommand(int command);
  void InsertItem();
  void RemoveItem();
  void Select(ItemId id);
  void Navigate(int key);
  // Ctrl with an arrow: the current item moves the way the arrow goes
  // (before or after its neighbour, into the level of the item before it,
  // or out after its parent), as a drag could move it.
  void MoveByKey(int key);
  void LeftDown(platform::window::Point p);
  void MouseMove(platform::window::Point p);
  void LeftUp(platform::window::Point p);
  void DoubleClick(platform::window::Point p);
  void RightDown(platform::window::Point p);
  bool KeyDown(const platform::window::KeyEvent& event);
  void StartDrag(ItemId id);
  // Ends a drag as a drop at `p` (client coordinates).
  void Drop(platform::window::Point p);
  void StopDragging();
  bool DropAllowed(const MenuTreeLayout::DropTarget& target) const;
  void Relayout();
  // Asks for a paint of what changed since the last paint or request: the
  // shapes of the picture that differ, or all of it when the picture as a
  // whole changed.
  void InvalidateChanges();
  MenuTreeLayout::Decorations CurrentDecorations() const;
  // What, besides its shapes, the whole picture is drawn with.
  struct Look {
    platform::window::Size client;
    int scale = 1;
    MenuTreeLayout::Argb paper = 0;
    const void* palette = nullptr;
    bool composing = false;
    // A new client size alone changes no pixel of the picture that stays.
    bool SameBesidesClient(const Look& o) const {
      return scale == o.scale && paper == o.paper && palette == o.palette && composing == o.composing;
    }
  };
  Look CurrentLook() const;
  void UpdateScrollBars();
  // Moves to `position` (clamped) along the bar; true when it changed.
  bool ScrollTo(platform::window::ScrollBarKind bar, int position);
  void ScrollIntoView(ItemId id);
  platform::window::Size Client() const;
  platform::window::Rect ShapesArea() const;

  platform::window::controls::PopupMenu contextMenu_;
  const CommandScope* commands_ = nullptr;
  MenuModel* model_ = nullptr;
  MenuTreeListener* listener_ = nullptr;
  MenuViewState state_;
  MenuTreeLayout layout_;
  // The picture of the client area, kept from paint to paint so that a
  // paint draws only its part again.
  platform::graphics::Surface picture_;
  // What the window shows, or will once the paints asked for are done;
  // nothing before the first paint.
  std::optional<std::vector<MenuTreeLayout::Shape>> shown_;
  Look shownLook_;
  // The content's top-left corner in the client area: the scroll positions,
  // negated.
  int offsetX_ = 0;
  int offsetY_ = 0;
  platform::window::Size content_;
  bool updatingScrollBars_ = false;

  MouseState mouseState_ = kIdle;
  platform::window::Point pressPoint_;  // client coordinates
  platform::window::Point pressContent_;  // the same in content coordinates
  platform::window::Point grab_;  // the press point within the dragged box
  ItemId dragged_ = kNoItem;
  platform::window::Point lastPoint_;
  platform::window::CursorShape cursorBeforeDrag_ = platform::window::CursorShape::Arrow;
  AutoScroll autoScroll_ = kNoScroll;

  MenuTreeLayout::Argb frameColour_ = kUnfocusedFrame;
  static constexpr MenuTreeLayout::Argb kFocusedFrame = 0xFFFF8000;
  static constexpr MenuTreeLayout::Argb kUnfocusedFrame = 0xFFA0A0A0;
  // Black: a high-contrast palette shows it as the theme's text.
  static constexpr MenuTreeLayout::Argb kHighContrastFocusedFrame = 0xFF000000;
};
