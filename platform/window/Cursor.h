// Mouse pointer shapes, by what they mean rather than by picture.
#pragma once

namespace platform::window {

enum class CursorShape {
  Arrow,
  IBeam,
  Wait,
  Cross,
  Hand,
  SizeWE,
  SizeNS,
  SizeAll,
  SizeNWSE,
  SizeNESW,
  No,
  ColumnResize,  // dragging a column edge sideways
  RowResize,     // dragging a row edge up or down
  None,          // no pointer shown
};

// The shape's name in the cursor themes of the desktop ("default",
// "col-resize", ...).
const char* CursorName(CursorShape shape);

}  // namespace platform::window
