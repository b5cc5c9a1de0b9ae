/*
 * Gives each pointer shape its name as a string literal, so the returned pointer stays valid for
 * the whole run and must not be freed.
 */
#include "platform/window/Cursor.h"

namespace platform::window {

const char* CursorName(CursorShape shape) {
  switch (shape) {
    case CursorShape::Arrow:
      return "default";
    case CursorShape::IBeam:
      return "text";
    case CursorShape::Wait:
      return "wait";
    case CursorShape::Cross:
      return "crosshair";
    case CursorShape::Hand:
      return "pointer";
    case CursorShape::SizeWE:
      return "ew-resize";
    case CursorShape::SizeNS:
      return "ns-resize";
    case CursorShape::SizeAll:
      return "move";
    case CursorShape::SizeNWSE:
      return "nwse-resize";
    case CursorShape::SizeNESW:
      return "nesw-resize";
    case CursorShape::No:
      return "not-allowed";
    case CursorShape::ColumnResize:
      return "col-resize";
    case CursorShape::RowResize:
      return "row-resize";
    case CursorShape::None:
      return "none";
  }
  // Reached only by a value that is no enumerator, such as one cast from an integer. The switch
  // has no default label, which lets a compiler warn about a new shape without a case.
  return "default";
}

}  // namespace platform::window
