// Messages between windows beyond the built-in events: the program's own
// numbers from kUser and kApp, and registered messages, whose numbers come
// from their names at run time and are the same for every window.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::window {

using MessageId = std::uint32_t;

namespace message {
constexpr MessageId kClose = 0x0010;  // a polite request to close; OnClose
// An edit control's clipboard commands: cut, copy and paste the selection,
// clear it.
constexpr MessageId kCut = 0x0300;
constexpr MessageId kCopy = 0x0301;
constexpr MessageId kPaste = 0x0302;
constexpr MessageId kClear = 0x0303;
constexpr MessageId kUser = 0x0400;   // private numbers of a window class from here
constexpr MessageId kApp = 0x8000;    // private numbers of the program from here
constexpr MessageId kFirstRegistered = 0xC000;
constexpr MessageId kLastRegistered = 0xFFFF;
}  // namespace message

// The number of the message called `name`: the same for every spelling of
// the name in any letter case, for the whole process, from kFirstRegistered
// on. 0 for an empty name or when the numbers have run out. Any thread.
MessageId RegisterMessage(std::string_view name);

}  // namespace platform::window
