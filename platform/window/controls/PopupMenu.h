// A pop-up menu: a column of command entries and separators shown at a
// screen point in a window that never becomes active. Track runs the loop
// until the user picks an entry or dismisses the menu.
//
// While the menu is open it holds the capture and the keyboard focus, so
// every click and key reaches it: a release over an enabled entry picks it
// (either button), a press outside dismisses it, Up, Down, Home and End move
// the highlight, Enter picks the highlighted entry and Esc dismisses. A
// release picks nothing until the pointer has left the point the menu opened
// at or a button was pressed in it, so the button that opened it can be let
// go.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/Geometry.h"
#include "platform/window/WindowHandle.h"

namespace platform::window {
class Window;
}

namespace platform::window::controls {

class PopupMenu {
 public:
  PopupMenu();
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // `command` is not 0; `text` is UTF-8 ('&' marks nothing and is
  // not shown).
  void Append(int command, std::string text);
  void AppendSeparator();
  // Every entry with that command.
  void Enable(int command, bool enabled);
  bool IsEnabled(int command) const;
  std::size_t size() const { return entries_.size(); }

  // Shows the menu with its top-left corner at `screen` (moved to the other
  // side of the point, then into the work area, where it would not fit),
  // owned by the top-level window of `owner`, and runs the loop until it
  // closes. Returns the command picked, or 0 when the menu was dismissed,
  // could not be shown, or the loop was asked to quit.
  int Track(Window& owner, Point screen);

  // The open menu's window (tests); null while the menu is closed.
  Window* MenuWindow() const;
  // Where entry `index` lies in the menu window's client area.
  Rect EntryRect(std::size_t index) const;

 private:
  class View;
  friend class View;

  struct Entry {
    int command = 0;  // 0: a separator
    std::string text;
    bool enabled = true;
  };

  bool IsSelectable(int index) const;
  int EntryAt(Point client) const;
  void Measure();
  Size ClientSize() const;
  void Close(int command);
  void MoveHighlight(int step, bool fromEnd);

  std::vector<Entry> entries_;
  std::vector<Rect> rects_;  // of each entry, once measured
  int width_ = 0;
  std::unique_ptr<View> view_;
  bool open_ = false;
  int result_ = 0;
  int highlight_ = -1;
  bool armed_ = false;  // a release may pick
  Point openedAt_;
  WindowHandle previousFocus_;
};

}  // namespace platform::window::controls
