// The registered messages the grid's windows exchange, numbered once per
// process from their names, and the few fixed message numbers of the grid.
#pragma once

#include <string>

#include "platform/window/Message.h"

struct GWCMessages {
  using Id = platform::window::MessageId;
  Id propertyChanged;           // iterator*, 0 / -1 / the chosen index
  Id propertyButtonClicked;     // iterator*; answer: 1 when the value changed
  Id propertyButtonBkgClicked;  // iterator*
  Id inplaceLooseFocus;         // the window receiving the focus
  Id inplaceGainFocus;          // the control (posted)
  Id inplaceShow;               // the shown control
  Id requestListBox;            // iterator*; answer: GWCListBox*
  Id hotLinkClicked;            // iterator*
  Id selectedItemDeleted;
  Id forbidClickThrough;  // packed client point; answer: non-zero forbids
  Id updateValue;
  Id propertyUpDown;        // iterator*, step
  Id beginEdit;             // iterator*
  Id feelListSetHeight;     // rows
  Id wantFocus;             // key, 0 or 1; answer: -1 refuses
  Id notifyParentArrowKey;  // key; answer: non-zero drops it
};

// Registered on first use.
const GWCMessages& GWCMsg();

namespace gwcmsg {
using Id = platform::window::MessageId;
// Moves the focus to the next (0) or previous (1) control.
constexpr Id kNextDlgCtl = 0x28;
// A command of the Edit menu; the first argument is the command id.
constexpr Id kCommand = 0x111;
constexpr int kEditCopy = 0xE122;
constexpr int kEditCut = 0xE123;
constexpr int kEditPaste = 0xE125;

// A point packed as x in the low and y in the high 16 bits, and back (both
// signed).
inline long Pack(int x, int y) {
  return static_cast<long>((static_cast<unsigned>(y & 0xFFFF) << 16) | static_cast<unsigned>(x & 0xFFFF));
}
inline int LowWord(long v) { return static_cast<short>(v & 0xFFFF); }
inline int HighWord(long v) { return static_cast<short>((v >> 16) & 0xFFFF); }
}  // namespace gwcmsg
